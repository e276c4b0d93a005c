#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// True for a byte that may follow a lead byte.
constexpr bool IsCp932TrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// The characters of code page 932, for readers that go through text a character at a time: `Double`
// of a lead byte and trail byte, `Single` of any other byte; U+FFFD where the code page has none.
// Each also comes as its UTF-8 bytes, made once, for readers that write UTF-8 as they go.
class Cp932Table {
public:
    // The one table of the program, built from the code page converter on first use.
    static const Cp932Table& Instance();

    char32_t Single(unsigned char byte) const { return single_[byte]; }
    char32_t Double(unsigned char lead, unsigned char trail) const { return double_[(lead << 8) | trail]; }

    void AppendSingleUtf8(std::string& out, unsigned char byte) const { AppendPacked(out, singleUtf8_[byte]); }
    // lead is a lead byte (IsCp932LeadByte).
    void AppendDoubleUtf8(std::string& out, unsigned char lead, unsigned char trail) const
    {
        AppendPacked(out, doubleUtf8_[static_cast<std::size_t>(((lead & 0x7F) << 8) | trail)]);
    }

    // The same UTF-8 packed: its bytes from the low byte up, their number in the top byte.
    std::uint32_t PackedSingleUtf8(unsigned char byte) const { return singleUtf8_[byte]; }
    std::uint32_t PackedDoubleUtf8(unsigned char lead, unsigned char trail) const
    {
        return doubleUtf8_[static_cast<std::size_t>(((lead & 0x7F) << 8) | trail)];
    }

private:
    Cp932Table();
    // The UTF-8 bytes packed from the low byte up, their number in the top byte.
    static void AppendPacked(std::string& out, std::uint32_t packed)
    {
        const char bytes[3] = {static_cast<char>(packed & 0xFF), static_cast<char>((packed >> 8) & 0xFF),
                               static_cast<char>((packed >> 16) & 0xFF)};
        out.append(bytes, packed >> 24);
    }

    std::array<char32_t, 256> single_{};
    std::array<char32_t, 65536> double_{};
    std::array<std::uint32_t, 256> singleUtf8_{};
    // The lead bytes (0x81..0x9F, 0xE0..0xFC) without their top bit, then the trail byte: half the
    // size of the code points' table, so more of it stays in the cache.
    std::array<std::uint32_t, 128 * 256> doubleUtf8_{};
};

// The longest prefix of cp932 text that has at most maxBytes bytes and does not split a character.
std::string_view Cp932Prefix(std::string_view cp932, std::size_t maxBytes);

}  // namespace sorenta
