#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sorenta {

// The UTF-8 of every character of code page 932, looked up by its bytes, for readers that decode
// pages a character at a time. Codes the code page does not define give U+FFFD.
class Cp932Characters {
public:
    // The one table, built from the code page converter on first use.
    static const Cp932Characters& Instance();

    void AppendSingle(std::string& out, unsigned char byte) const { Append(out, single_[byte]); }
    void AppendDouble(std::string& out, unsigned char lead, unsigned char trail) const
    {
        Append(out, double_[static_cast<std::size_t>(((lead & 0x7F) << 8) | trail)]);
    }

    // True for a byte that may follow a lead byte.
    static constexpr bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

private:
    Cp932Characters();
    // The UTF-8 bytes packed from the low byte up, the length in the top byte.
    static void Append(std::string& out, std::uint32_t packed)
    {
        const char bytes[3] = {static_cast<char>(packed & 0xFF), static_cast<char>((packed >> 8) & 0xFF),
                               static_cast<char>((packed >> 16) & 0xFF)};
        out.append(bytes, packed >> 24);
    }

    std::array<std::uint32_t, 256> single_{};
    // Lead bytes 0x81..0x9F and 0xE0..0xFC, their top bit dropped, then the trail byte.
    std::array<std::uint32_t, 128 * 256> double_{};
};

}  // namespace sorenta
