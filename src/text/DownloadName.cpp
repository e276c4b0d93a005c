#include "text/DownloadName.h"

#include "text/CodePage932.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sorenta {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// An extension longer than this is part of the name: it may be cut.
constexpr std::size_t kLongestKeptExtension = 16;

std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        bool valid = length > 0 && pos + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[pos + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++pos;
            continue;
        }
        out.push_back(code);
        pos += length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The bytes of a name that was read as Latin-1, read as code page 932 when they are that text.
// Characters of the user-defined area mean the bytes were something else.
std::optional<std::vector<char32_t>> AsCodePage932(const std::vector<char32_t>& latin1)
{
    const bool bytes = std::all_of(latin1.begin(), latin1.end(), [](char32_t c) { return c <= 0xFF; });
    const bool high = std::any_of(latin1.begin(), latin1.end(), [](char32_t c) { return c >= 0x80; });
    if (!bytes || !high)
        return std::nullopt;
    std::string raw;
    for (const char32_t c : latin1)
        raw += static_cast<char>(c);
    const std::optional<std::string> utf8 = Cp932ToUtf8Exactly(raw);
    if (!utf8)
        return std::nullopt;
    std::vector<char32_t> decoded = DecodeUtf8(*utf8);
    if (std::any_of(decoded.begin(), decoded.end(), [](char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }))
        return std::nullopt;
    return decoded;
}

bool IsControlOrDirection(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool IsSpace(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000; }

std::string Encode(const std::vector<char32_t>& codes)
{
    std::string out;
    for (const char32_t c : codes)
        AppendUtf8(out, c);
    return out;
}

// The longest prefix of UTF-8 text with at most maxBytes bytes that ends on a character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Where a kept extension begins (its dot), or npos.
std::size_t ExtensionStart(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kLongestKeptExtension + 1)
        return std::string_view::npos;
    return dot;
}

// The stem cut so that stem and tail take at most maxBytes; the tail whole if it alone is too long.
std::string FitWithTail(std::string_view stem, std::string_view tail, std::size_t maxBytes)
{
    if (tail.size() >= maxBytes)
        return std::string(Utf8Prefix(std::string(stem) + std::string(tail), maxBytes));
    return std::string(Utf8Prefix(stem, maxBytes - tail.size())) + std::string(tail);
}

}  // namespace

std::string DownloadFileName(std::string_view offered, std::size_t maxBytes)
{
    std::vector<char32_t> codes = DecodeUtf8(offered);
    if (auto recovered = AsCodePage932(codes))
        codes = std::move(*recovered);
    for (char32_t& c : codes)
        if (IsControlOrDirection(c) || c == U'/' || c == U'\\')
            c = U'_';
    const auto first = std::find_if(codes.begin(), codes.end(), [](char32_t c) { return c != U'.' && !IsSpace(c); });
    codes.erase(codes.begin(), first);
    while (!codes.empty() && IsSpace(codes.back()))
        codes.pop_back();
    const std::string name = codes.empty() ? std::string("download") : Encode(codes);
    if (name.size() <= maxBytes)
        return name;
    const std::size_t dot = ExtensionStart(name);
    if (dot == std::string::npos)
        return std::string(Utf8Prefix(name, maxBytes));
    return FitWithTail(std::string_view(name).substr(0, dot), std::string_view(name).substr(dot), maxBytes);
}

std::string NumberedFileName(std::string_view name, int number, std::size_t maxBytes)
{
    const std::size_t dot = ExtensionStart(name);
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    return FitWithTail(stem, " (" + std::to_string(number) + ")" + std::string(extension), maxBytes);
}

}  // namespace sorenta
