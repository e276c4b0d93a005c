#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta {

// Conversions between the program's UTF-8 text and code page 932 (the settings file's encoding).
// Characters that the target cannot hold become "?".
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
// Nothing when some of the bytes are not code page 932 text.
std::optional<std::string> Cp932ToUtf8Exactly(std::string_view cp932);

enum class Utf16Order { LittleEndian, BigEndian };

// UTF-16 text (without its byte-order mark) as UTF-8; a lone surrogate or odd last byte becomes "?".
std::string Utf16ToUtf8(std::string_view utf16, Utf16Order order);

// True for a byte that opens a two-byte character of code page 932.
constexpr bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The longest prefix of cp932 text that has at most maxBytes bytes and does not split a character.
std::string_view Cp932Prefix(std::string_view cp932, std::size_t maxBytes);

}  // namespace sorenta
