#include "platform/lzh/MemberName.h"

#include "platform/CodePage932.h"

#include <cstring>

namespace sorenta::lzh {

namespace {

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                            : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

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

// Walks the extensions whose first size field (width bytes) is at sizeAt: each extension is its type,
// its data and the size field of the next, and the size counts all three.
bool ExtensionNamesHoldNul(const std::uint8_t* raw, std::size_t size, std::size_t sizeAt, std::size_t width)
{
    if (sizeAt + width > size)
        return false;
    std::size_t next = ReadLittleEndian(raw + sizeAt, width);
    std::size_t at = sizeAt + width;
    while (next >= 1 + width && next <= size && at + next <= size) {
        const std::uint8_t type = raw[at];
        const std::size_t dataLength = next - 1 - width;
        if ((type == 0x01 || type == 0x02) && std::memchr(raw + at + 1, 0, dataLength) != nullptr)
            return true;
        sizeAt = at + 1 + dataLength;
        at += next;
        next = ReadLittleEndian(raw + sizeAt, width);
    }
    return false;
}

}  // namespace

bool RawHeaderNameHasNul(const std::uint8_t* raw, std::size_t size)
{
    if (size < 22)
        return false;
    const int level = raw[20];
    if (level == 0 || level == 1) {
        const std::size_t nameLength = raw[21];
        if (22 + nameLength > size)
            return false;
        if (std::memchr(raw + 22, 0, nameLength) != nullptr)
            return true;
        // Level 1: the extensions follow the base header, whose last two bytes announce the first.
        const std::size_t baseLength = static_cast<std::size_t>(raw[0]) + 2;
        return level == 1 && baseLength >= 4 && ExtensionNamesHoldNul(raw, size, baseLength - 2, 2);
    }
    // Level 2: the extensions follow the fixed 24 bytes; level 3: the fixed 28, with sizes of 4 bytes.
    if (level == 2)
        return ExtensionNamesHoldNul(raw, size, 24, 2);
    if (level == 3)
        return ExtensionNamesHoldNul(raw, size, 28, 4);
    return false;
}

}  // namespace sorenta::lzh
