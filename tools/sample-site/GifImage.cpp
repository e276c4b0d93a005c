#include "GifImage.h"

#include "Random.h"

#include <cstdint>
#include <vector>

namespace sorenta::site {

namespace {

void PutWord(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Packs codes of a fixed width into bytes, least significant bit first, as GIF wants.
class BitWriter {
public:
    void Put(unsigned code, int width)
    {
        accumulator_ |= static_cast<std::uint32_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            bytes_.push_back(static_cast<char>(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
    }
    std::string Finish()
    {
        if (bits_ > 0)
            bytes_.push_back(static_cast<char>(accumulator_ & 0xFF));
        return bytes_;
    }

private:
    std::string bytes_;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
};

// The pixels as LZW data without compression: every pixel is a literal code, and a clear code
// comes often enough that the decoder's table never grows to the next code width. Simple, and
// always decodable; the pictures are tiny.
std::string LiteralLzw(const std::vector<std::uint8_t>& pixels, int minimumCodeSize)
{
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;
    const int width = minimumCodeSize + 1;
    // After a clear the first literal adds no entry and each later one adds one; the width grows
    // when the table reaches 2^width, so stay below it.
    const std::size_t literalsPerClear = (1u << width) - clear - 2;
    BitWriter writer;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % literalsPerClear == 0)
            writer.Put(clear, width);
        writer.Put(pixels[i], width);
    }
    writer.Put(end, width);
    return writer.Finish();
}

}  // namespace

std::string MakeGif(int width, int height, unsigned fill, unsigned ink)
{
    constexpr int kMinimumCodeSize = 2;  // a four-colour table: background, fill, ink, white
    std::string out = "GIF89a";
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(static_cast<char>(0x80 | 0x01));  // global colour table of 2^(1+1) entries
    out.push_back(0);                               // background colour index
    out.push_back(0);                               // no aspect ratio
    const unsigned colours[4] = {0xFFFFFF, fill, ink, 0xFFFFFF};
    for (unsigned colour : colours) {
        out.push_back(static_cast<char>((colour >> 16) & 0xFF));
        out.push_back(static_cast<char>((colour >> 8) & 0xFF));
        out.push_back(static_cast<char>(colour & 0xFF));
    }
    out.push_back(',');  // image descriptor
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(0);  // no local colour table, not interlaced

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool stripe = y >= height / 3 && y < height - height / 3 && x >= width / 5 && x < width - width / 5;
            pixels[static_cast<std::size_t>(y * width + x)] = border ? 2 : stripe ? 3 : 1;
        }
    }
    out.push_back(static_cast<char>(kMinimumCodeSize));
    const std::string data = LiteralLzw(pixels, kMinimumCodeSize);
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - pos);
        out.push_back(static_cast<char>(length));
        out.append(data, pos, length);
    }
    out.push_back(0);    // block terminator
    out.push_back(';');  // trailer
    return out;
}

std::string GifForPath(std::string_view path)
{
    Random random(path);
    const unsigned fill = static_cast<unsigned>(random.Next() & 0x7F7F7F) + 0x404040;
    const unsigned ink = static_cast<unsigned>(random.Next() & 0x3F3F3F);
    if (path.starts_with("/images/ch/"))
        return MakeGif(60, 20, fill, ink);
    if (path == "/images/weather/hare.gif")
        return MakeGif(40, 30, 0xFFCC33, 0xCC6600);
    if (path == "/images/weather/kumori.gif")
        return MakeGif(40, 30, 0xBBBBBB, 0x666666);
    if (path == "/images/weather/ame.gif")
        return MakeGif(40, 30, 0x6699FF, 0x003399);
    if (path == "/images/weather/yuki.gif")
        return MakeGif(40, 30, 0xEEF4FF, 0x6699CC);
    if (path == "/images/logo.gif")
        return MakeGif(200, 40, 0x3366CC, 0xFFCC00);
    if (path == "/images/banner.gif")
        return MakeGif(234, 60, fill, ink);
    return MakeGif(14, 14, fill, ink);
}

}  // namespace sorenta::site
