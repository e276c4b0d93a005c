#include "text/CodePage932.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace sorenta {

namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char byte)
{
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    if (byte >= 0xE0)
        return byte <= 0xEF ? 3 : 1;
    if (byte >= 0xC2)
        return 2;
    return 1;
}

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

    // Converts text; skipLength tells how many input bytes one unconvertible character takes.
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
            std::size_t skip = skipLength(static_cast<unsigned char>(*in));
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
    return converter.Run(utf8, Utf8SequenceLength);
}

namespace {

std::string ConvertCp932(std::string_view cp932, bool* lossy)
{
    Converter converter("UTF-8", "CP932");
    return converter.Run(cp932, [](unsigned char byte) -> std::size_t { return IsCp932LeadByte(byte) ? 2 : 1; }, lossy);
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
    return converter.Run(utf16, [](unsigned char) -> std::size_t { return 2; });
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

}  // namespace sorenta
