#include "lzh/MemberName.h"

#include "text/CodePage932.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstring>

namespace sorenta::lzh {

namespace {

bool IsLosslessCp932(std::string_view text, const std::string& utf8)
{
    return Utf8ToCp932(utf8) == text;
}

}  // namespace

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string StoredNameToUtf8(std::string_view storedName)
{
    if (IsAscii(storedName))
        return std::string(storedName);  // the same in both
    std::string converted = Cp932ToUtf8(storedName);
    if (IsLosslessCp932(storedName, converted))
        return converted;
    if (IsValidUtf8(storedName))
        return std::string(storedName);
    return converted;
}

std::optional<std::string> ExtractionName(std::string_view storedName)
{
    if (storedName.find('\0') != std::string_view::npos)
        return std::nullopt;
    // "/" never occurs inside a code page 932 character; a backslash does, as its second byte.
    std::size_t segmentStart = storedName.rfind('/');
    segmentStart = segmentStart == std::string_view::npos ? 0 : segmentStart + 1;
    for (std::size_t i = segmentStart; i < storedName.size(); ++i) {
        const auto byte = static_cast<unsigned char>(storedName[i]);
        if (IsCp932LeadByte(byte) && i + 1 < storedName.size()) {
            ++i;
            continue;
        }
        if (byte == '\\')
            segmentStart = i + 1;
    }
    const std::string_view segment = storedName.substr(segmentStart);
    if (segment.empty() || segment == "." || segment == "..")
        return std::nullopt;
    std::string name = StoredNameToUtf8(segment);
    // A UTF-8 reading of the bytes may see separators that the code page 932 reading did not.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

namespace {

std::size_t ReadLittleEndian(const std::uint8_t* at, std::size_t width)
{
    std::size_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | at[i];
    return value;
}

// Hands each extension (its type and data) whose first size field (width bytes) is at sizeAt to
// visit: each extension is its type, its data and the size field of the next, and the size counts
// all three. Stops at a size that does not fit the header.
template <typename Visit>
void ForEachExtension(const std::uint8_t* raw, std::size_t size, std::size_t sizeAt, std::size_t width, Visit visit)
{
    if (sizeAt + width > size)
        return;
    std::size_t next = ReadLittleEndian(raw + sizeAt, width);
    std::size_t at = sizeAt + width;
    while (next >= 1 + width && next <= size && at + next <= size) {
        const std::size_t dataLength = next - 1 - width;
        visit(raw[at], std::string_view(reinterpret_cast<const char*>(raw + at + 1), dataLength));
        sizeAt = at + 1 + dataLength;
        at += next;
        next = ReadLittleEndian(raw + sizeAt, width);
    }
}

// Where the extensions of a header start (the offset of the first size field) and the width of
// their size fields; nothing for level 0, which has none.
std::optional<std::pair<std::size_t, std::size_t>> ExtensionStart(const std::uint8_t* raw, std::size_t size)
{
    switch (raw[20]) {
    case 1: {
        // The extensions follow the base header, whose last two bytes announce the first.
        const std::size_t baseLength = static_cast<std::size_t>(raw[0]) + 2;
        if (baseLength < 4 || baseLength > size)
            return std::nullopt;
        return std::pair<std::size_t, std::size_t>{baseLength - 2, 2};
    }
    case 2:
        return std::pair<std::size_t, std::size_t>{24, 2};  // after the fixed 24 bytes
    case 3:
        return std::pair<std::size_t, std::size_t>{28, 4};  // after the fixed 28, sizes of 4 bytes
    default:
        return std::nullopt;
    }
}

constexpr std::uint8_t kFileNameExtension = 0x01;
constexpr std::uint8_t kFolderExtension = 0x02;

// The name field of a level-0 or level-1 base header.
std::optional<std::string_view> BaseName(const std::uint8_t* raw, std::size_t size)
{
    if (raw[20] > 1)
        return std::nullopt;
    const std::size_t nameLength = raw[21];
    if (22 + nameLength > size)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(raw + 22), nameLength);
}

}  // namespace

bool RawHeaderNameHasNul(const std::uint8_t* raw, std::size_t size)
{
    if (size < 22)
        return false;
    if (const auto base = BaseName(raw, size); base && base->find('\0') != std::string_view::npos)
        return true;
    bool nul = false;
    if (const auto start = ExtensionStart(raw, size))
        ForEachExtension(raw, size, start->first, start->second, [&](std::uint8_t type, std::string_view data) {
            if ((type == kFileNameExtension || type == kFolderExtension) && data.find('\0') != std::string_view::npos)
                nul = true;
        });
    return nul;
}

std::optional<std::string> RawHeaderStoredName(const std::uint8_t* raw, std::size_t size)
{
    if (size < 22)
        return std::nullopt;
    std::optional<std::string> fileName;
    std::string folder;
    if (const auto base = BaseName(raw, size))
        fileName = std::string(*base);
    if (const auto start = ExtensionStart(raw, size))
        ForEachExtension(raw, size, start->first, start->second, [&](std::uint8_t type, std::string_view data) {
            if (type == kFileNameExtension) {
                // A file name extension names no folder: a "/" in it is an ordinary character.
                fileName = std::string(data);
                std::replace(fileName->begin(), fileName->end(), '/', '_');
            } else if (type == kFolderExtension) {
                folder.assign(data);
                std::replace(folder.begin(), folder.end(), '\xff', '/');
                if (!folder.empty() && folder.back() != '/')
                    folder.push_back('/');
            }
        });
    if (!fileName)
        return std::nullopt;
    return folder + *fileName;
}

}  // namespace sorenta::lzh
