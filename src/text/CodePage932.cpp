#include "text/CodePage932.h"

#include "text/Utf8.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace sorenta {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; skipLength(rest) tells how many input bytes one unconvertible character takes.
    template <typename SkipLength>
    std::string Run(std::string_view input, SkipLength skipLength, bool* lossy = nullptr)
    {
        std::string output;
        output.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end): one "?" for the character.
            std::size_t skip = skipLength(std::string_view(in, inLeft));
            if (skip > inLeft)
                skip = inLeft;
            in += skip;
            inLeft -= skip;
            output.push_back('?');
            if (lossy != nullptr)
                *lossy = true;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::string Utf8ToCp932(std::string_view utf8)
{
    Converter converter("CP932", "UTF-8");
    // A character the code page lacks is skipped whole; bytes that are no UTF-8 only as far as the
    // broken sequence goes, so the text after them stays.
    return converter.Run(utf8, [](std::string_view rest) { return DecodeUtf8Step(rest).length; });
}

namespace {

std::string ConvertCp932(std::string_view cp932, bool* lossy)
{
    Converter converter("UTF-8", "CP932");
    return converter.Run(
        cp932, [](std::string_view rest) -> std::size_t { return IsCp932LeadByte(static_cast<unsigned char>(rest[0])) ? 2 : 1; },
        lossy);
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return ConvertCp932(cp932, nullptr); }

std::optional<std::string> Cp932ToUtf8Exactly(std::string_view cp932)
{
    bool lossy = false;
    std::string utf8 = ConvertCp932(cp932, &lossy);
    if (lossy)
        return std::nullopt;
    return utf8;
}

std::string Utf16ToUtf8(std::string_view utf16, Utf16Order order)
{
    Converter converter("UTF-8", order == Utf16Order::LittleEndian ? "UTF-16LE" : "UTF-16BE");
    // A unit that cannot be converted (a lone surrogate) is skipped whole.
    return converter.Run(utf16, [](std::string_view) -> std::size_t { return 2; });
}

std::string_view Cp932Prefix(std::string_view cp932, std::size_t maxBytes)
{
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t length = IsCp932LeadByte(static_cast<unsigned char>(cp932[pos])) ? 2 : 1;
        if (pos + length > maxBytes || pos + length > cp932.size())
            break;
        pos += length;
    }
    return cp932.substr(0, pos);
}

const Cp932Table& Cp932Table::Instance()
{
    static const Cp932Table table;
    return table;
}

// Every single byte and every lead/trail pair goes through the code page converter once, each
// followed by a line feed so that the output splits back into one piece per code.
Cp932Table::Cp932Table()
{
    single_.fill(kReplacementCharacter);
    double_.fill(kReplacementCharacter);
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
            if (!IsCp932TrailByte(static_cast<unsigned char>(trail)))
                continue;
            codes.push_back(static_cast<char>(lead));
            codes.push_back(static_cast<char>(trail));
            codes.push_back('\n');
            order.push_back((lead << 8) | trail);
        }
    }
    const std::u32string decoded = DecodeUtf8(Cp932ToUtf8(codes));
    std::size_t next = 0;
    for (const unsigned code : order) {
        const std::size_t end = decoded.find(U'\n', next);
        if (end == std::u32string::npos)
            break;
        // One code gives one character; "?" (the converter's mark for a code it cannot read) stays
        // the replacement character unless the code is the question mark itself.
        const bool one = end == next + 1;
        const char32_t c = one ? decoded[next] : kReplacementCharacter;
        const bool unreadable = c == U'?' && code != '?';
        (code < 0x100 ? single_[code] : double_[code]) = unreadable ? kReplacementCharacter : c;
        next = end + 1;
    }
    single_['\n'] = U'\n';

    // Every character of the code page has at most three bytes of UTF-8.
    const auto pack = [](char32_t c) {
        std::string utf8;
        AppendUtf8(utf8, c);
        std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
        for (std::size_t i = 0; i < utf8.size(); ++i)
            packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
        return packed;
    };
    for (unsigned byte = 0; byte < 0x100; ++byte)
        singleUtf8_[byte] = pack(single_[byte]);
    doubleUtf8_.fill(pack(kReplacementCharacter));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        if (IsCp932LeadByte(static_cast<unsigned char>(lead)))
            for (unsigned trail = 0; trail < 0x100; ++trail)
                doubleUtf8_[((lead & 0x7F) << 8) | trail] = pack(double_[(lead << 8) | trail]);
}

}  // namespace sorenta
