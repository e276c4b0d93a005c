#pragma once

#include <array>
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

// The code points of code page 932, for readers that go through text a character at a time: `Double`
// of a lead byte and trail byte, `Single` of any other byte; U+FFFD where the code page has none.
class Cp932Table {
public:
    // The one table of the program, built from the code page converter on first use.
    static const Cp932Table& Instance();

    char32_t Single(unsigned char byte) const { return single_[byte]; }
    char32_t Double(unsigned char lead, unsigned char trail) const { return double_[(lead << 8) | trail]; }

private:
    Cp932Table();
    std::array<char32_t, 256> single_{};
    std::array<char32_t, 65536> double_{};
};

// The longest prefix of cp932 text that has at most maxBytes bytes and does not split a character.
std::string_view Cp932Prefix(std::string_view cp932, std::size_t maxBytes);

}  // namespace sorenta
