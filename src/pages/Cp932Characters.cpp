#include "pages/Cp932Characters.h"

#include "text/CodePage932.h"

#include <vector>

namespace sorenta {

namespace {

constexpr std::uint32_t kReplacement = 0x03BDBFEF;  // U+FFFD: EF BF BD, three bytes

std::uint32_t Pack(std::string_view utf8)
{
    std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
    return packed;
}

// Length of the UTF-8 sequence that a byte opens.
std::size_t SequenceLength(unsigned char byte)
{
    return byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
}

}  // namespace

const Cp932Characters& Cp932Characters::Instance()
{
    static const Cp932Characters table;
    return table;
}

// Every single byte and every lead/trail pair goes through the code page converter once, each
// followed by a line feed, so that the output splits back into one piece per code.
Cp932Characters::Cp932Characters()
{
    single_.fill(kReplacement);
    double_.fill(kReplacement);
    std::string codes;
    std::vector<unsigned> order;
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        if (IsCp932LeadByte(static_cast<unsigned char>(byte)) || byte == '\n')
            continue;
        codes.push_back(static_cast<char>(byte));
        codes.push_back('\n');
        order.push_back(byte);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail)))
                continue;
            codes.push_back(static_cast<char>(lead));
            codes.push_back(static_cast<char>(trail));
            codes.push_back('\n');
            order.push_back((lead << 8) | trail);
        }
    }
    const std::string decoded = Cp932ToUtf8(codes);
    std::size_t next = 0;
    for (const unsigned code : order) {
        const std::size_t end = decoded.find('\n', next);
        if (end == std::string::npos)
            break;
        const std::string_view piece(decoded.data() + next, end - next);
        next = end + 1;
        // One code gives one character; "?" (the converter's mark for a code it cannot read) stays
        // the replacement character unless the code is the question mark itself.
        const bool one = !piece.empty() && SequenceLength(static_cast<unsigned char>(piece[0])) == piece.size()
            && piece.size() <= 3;
        if (!one || (piece == "?" && code != '?'))
            continue;
        if (code < 0x100)
            single_[code] = Pack(piece);
        else
            double_[static_cast<std::size_t>((((code >> 8) & 0x7F) << 8) | (code & 0xFF))] = Pack(piece);
    }
    single_['\n'] = Pack("\n");
    // A zero byte is no character of a page.
    single_[0] = kReplacement;
}

}  // namespace sorenta
