#include "text/DownloadName.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace sorenta {
namespace {

// The Latin-1 reading of bytes, as UTF-8: what the browser offers for a raw header it cannot read.
std::string AsLatin1(std::string_view bytes)
{
    std::string out;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            out += byte;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string Repeat(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(DownloadNameTest, HostileAndMisreadNames)
{
    struct Case {
        std::string offered;
        std::string saved;
    };
    const Case cases[] = {
        {"11132000-3.tvpi", "11132000-3.tvpi"},
        {".bash_login", "bash_login"},
        {"..", "download"},
        {" . .profile", "profile"},
        {"", "download"},
        {"a/../../b\\c.tvpi", "a_.._.._b_c.tvpi"},
        {"line\nfeed\r\x01\x7f.tvpi", "line_feed___.tvpi"},
        {"tab\tand trailing space.tvpi   ", "tab_and trailing space.tvpi"},
        // After U+202E the text shows from right to left: this name would show as "progexe.tvpi".
        {"prog\u202Eipvt.exe", "prog_ipvt.exe"},
        {"\u0085next\u2028line", "_next_line"},
        {"ニュース 7.tvpi", "ニュース 7.tvpi"},
        // Code page 932 bytes read as Latin-1 are read again; half-width katakana alike.
        {AsLatin1("\x83\x6a\x83\x85\x81\x5b\x83\x58.tvpi"), "ニュース.tvpi"},
        {AsLatin1("\xb1\xb2\xb3.tvpi"), "ｱｲｳ.tvpi"},
        {AsLatin1(".\x82\xa0.tvpi"), "あ.tvpi"},
        // Latin-1 text that is no code page 932 stays as it is.
        {"café.txt", "café.txt"},
        {"Größe.txt", "Größe.txt"},
        // Broken UTF-8 shows the replacement character.
        {"a\xff" "b.tvpi", "a\uFFFD" "b.tvpi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFileName(c.offered, 246), c.saved) << c.offered;
}

TEST(DownloadNameTest, LongNamesAreCutAtACharacterKeepingTheExtension)
{
    struct Case {
        std::string offered;
        std::size_t maxBytes;
        std::string saved;
    };
    const Case cases[] = {
        {Repeat("a", 245) + ".tvpi", 246, Repeat("a", 241) + ".tvpi"},
        {Repeat("あ", 83) + ".tvpi", 246, Repeat("あ", 80) + ".tvpi"},  // 249 bytes; the stem keeps whole characters
        {Repeat("あ", 90), 100, Repeat("あ", 33)},
        // An extension too long to be one is cut with the rest.
        {"a." + Repeat("x", 300), 20, "a." + Repeat("x", 18)},
        {Repeat("a", 10) + ".tvpi", 246, Repeat("a", 10) + ".tvpi"},
    };
    for (const Case& c : cases) {
        const std::string saved = DownloadFileName(c.offered, c.maxBytes);
        EXPECT_EQ(saved, c.saved) << c.offered.size();
        EXPECT_LE(saved.size(), c.maxBytes);
        EXPECT_TRUE(IsValidUtf8(saved));
    }
}

TEST(DownloadNameTest, NumberedNamesStayWithinTheLimit)
{
    EXPECT_EQ(NumberedFileName("11132000-3.tvpi", 1, 246), "11132000-3 (1).tvpi");
    EXPECT_EQ(NumberedFileName("README", 12, 246), "README (12)");
    const std::string numbered = NumberedFileName(Repeat("あ", 80) + ".tvpi", 3, 246);
    EXPECT_EQ(numbered, Repeat("あ", 79) + " (3).tvpi");
    EXPECT_LE(numbered.size(), 246u);
}

}  // namespace
}  // namespace sorenta
