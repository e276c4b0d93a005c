#include "text/DownloadName.h"

#include "text/CodePage932.h"
#include "text/Utf8.h"

#include <algorithm>
#include <optional>

namespace sorenta {

namespace {

// An extension longer than this is part of the name: it may be cut.
constexpr std::size_t kLongestKeptExtension = 16;

// The bytes of a name that was read as Latin-1, read as code page 932 when they are that text.
// Characters of the user-defined area mean the bytes were something else.
std::optional<std::u32string> AsCodePage932(const std::u32string& latin1)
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
    std::u32string decoded = DecodeUtf8(*utf8);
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
    std::u32string codes = DecodeUtf8(offered);
    if (auto recovered = AsCodePage932(codes))
        codes = std::move(*recovered);
    for (char32_t& c : codes)
        if (IsControlOrDirection(c) || c == U'/' || c == U'\\')
            c = U'_';
    const auto first = std::find_if(codes.begin(), codes.end(), [](char32_t c) { return c != U'.' && !IsSpace(c); });
    codes.erase(codes.begin(), first);
    while (!codes.empty() && IsSpace(codes.back()))
        codes.pop_back();
    const std::string name = codes.empty() ? std::string("download") : EncodeUtf8(codes);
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
