/*
 * Checks the conversions between UTF-8, code points and code page 932, and the helpers that
 * compare and trim ASCII text. A table of byte sequences drives decoding, validation and, for
 * valid rows, encoding back. The code page tests then compare the table's ready-made UTF-8 with
 * the encoder's result for every single byte and every pair with a lead byte.
 */
#include "text/AsciiText.h"
#include "text/CodePage932.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace sorenta {
namespace {

// One row gives the input bytes, what they decode to, and whether they are valid as a whole.
// Broken input still decodes, so both results are checked for each row.
struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u32string decoded;  // U+FFFD for each broken sequence
    bool valid;
};

// The number of U+FFFD follows how far a sequence could have been valid. E3 81 is a proper
// beginning, so cut short it is one break; E0 may not be followed by 80, so E0 80 AF breaks at
// each of its three bytes.
const Utf8Case kUtf8Cases[] = {
    {"ASCII", "abc", U"abc", true},
    {"two, three and four bytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x93\xBA", U"é\u3042\U0001F4FA", true},
    {"the last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
    {"the highest of three bytes beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000", true},
    {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", false},
    {"an overlong of two bytes", "\xC1\xBF", U"\uFFFD\uFFFD", false},
    {"an overlong slash in three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
    {"an overlong in four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"a high surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
    {"a low surrogate", "a\xED\xBF\xBFz", U"a\uFFFD\uFFFD\uFFFDz", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"lead bytes beyond F4", "\xF5\x80\xFF", U"\uFFFD\uFFFD\uFFFD", false},
    {"a stray continuation byte", "a\x80z", U"a\uFFFDz", false},
    {"a sequence cut short by ASCII is one break, the ASCII stays", "\xE3\x81" "A", U"\uFFFDA", false},
    {"a sequence cut short at the end", "x\xF0\x9F\x93", U"x\uFFFD", false},
    {"a lead byte followed by a lead byte", "\xC3\xE3\x81\x82", U"\uFFFD\u3042", false},
    {"a NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3), true},
    {"empty", "", U"", true},
};

TEST(Utf8, DecodesCharactersAndRejectsEveryFormThatIsNone)
{
    for (const Utf8Case& c : kUtf8Cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded) << c.what;
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
        // Only valid input can come back unchanged: a broken byte has become U+FFFD, which encodes
        // as EF BF BD.
        if (c.valid) {
            EXPECT_EQ(EncodeUtf8(c.decoded), c.bytes) << c.what;
        }
    }
}

TEST(Utf8, EncodesOnlyCharacters)
{
    // These are the borders between encoded lengths: one byte up to 7F, two up to 7FF, three up to
    // FFFF, and four from 10000.
    EXPECT_EQ(EncodeUtf8(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000"), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80");
    // A surrogate or a value beyond the last code point is no character: U+FFFD stands for it.
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, U'a', 0x110000}), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
    // A step takes only the first character, so the length of 3 is where the next step would
    // start.
    const Utf8Step step = DecodeUtf8Step("\xE3\x81\x82rest");
    EXPECT_TRUE(step.valid);
    EXPECT_EQ(step.length, 3u);
    EXPECT_EQ(step.character, U'\u3042');
}

TEST(Utf8, TheCodePageLayerKeepsTheTextAfterBytesThatAreNoUtf8)
{
    // One "?" for each broken sequence or character the code page lacks; nothing after it is lost.
    EXPECT_EQ(Utf8ToCp932("\xE3\x81" "AB"), "?AB");
    EXPECT_EQ(Utf8ToCp932("a\xED\xA0\x80z"), "a???z");
    // The four bytes are one valid character that the code page lacks, so they give one "?",
    // unlike the three broken bytes above.
    EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x93\xBA!"), "?!");
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932("番組")), "番組");
    const Cp932Table& table = Cp932Table::Instance();
    EXPECT_EQ(table.Double(0x94, 0xD4), U'番');
    EXPECT_EQ(table.Single('A'), U'A');
    EXPECT_EQ(table.Single(0xB1), U'\uFF71');  // half-width katakana a
    EXPECT_EQ(table.Single(0x80), kReplacementCharacter);
    // The append functions add to what the string already holds, so the three calls build one
    // text. The last pair gives a single U+FFFD for its two bytes.
    std::string utf8;
    table.AppendDoubleUtf8(utf8, 0x94, 0xD4);
    table.AppendSingleUtf8(utf8, 0xB1);
    table.AppendDoubleUtf8(utf8, 0x81, 0x7F);  // no trail byte
    EXPECT_EQ(utf8, "番ｱ\uFFFD");

    // The UTF-8 of every code is that of its character.
    std::string firstMismatch;
    // Only the first mismatch is kept, so a systematic error gives one short message. A pair is
    // reported as a decimal number: 94 D4 appears as 38100.
    const auto check = [&](unsigned code, char32_t character, const std::string& written) {
        if (firstMismatch.empty() && written != EncodeUtf8(std::u32string(1, character)))
            firstMismatch = std::to_string(code);
    };
    // The counter is wider than a byte, because an unsigned char could never reach 0x100 and the
    // loop would not end.
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        std::string written;
        table.AppendSingleUtf8(written, static_cast<unsigned char>(byte));
        check(byte, table.Single(static_cast<unsigned char>(byte)), written);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
            continue;
        // All 256 second bytes are tried, including those that form no pair, so both lookups must
        // agree on the replacement character as well.
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            std::string written;
            table.AppendDoubleUtf8(written, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            check((lead << 8) | trail, table.Double(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)), written);
        }
    }
    EXPECT_EQ(firstMismatch, "");
}

TEST(AsciiText, FoldsOnlyAsciiLettersAndTrimsOnlyBlanks)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("TrUe", "true"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("true ", "true"));
    // Bytes from 0x80 up are compared as they are: "\xC3\x89" is no "\xC3\xA9".
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
    EXPECT_TRUE(StartsWithIgnoringAsciiCase("Image.GIF", "image"));
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("img", "image"));
    // Compared as plain bytes, "B" (0x42) would come before "a" (0x61); folding the case puts
    // "apple" first.
    EXPECT_TRUE(LessIgnoringAsciiCase("apple", "Banana"));
    EXPECT_FALSE(LessIgnoringAsciiCase("B", "a"));
    // "Z" is read as "z" (0x7A), which sorts after "[" (0x5B).
    EXPECT_TRUE(LessIgnoringAsciiCase("[", "Z"));
    EXPECT_EQ(AsciiLower(U'Q'), U'q');
    EXPECT_EQ(TrimAsciiBlanks(" \t key = value\t "), "key = value");
    // Only spaces and tabs count as blanks, so line ends stay.
    EXPECT_EQ(TrimAsciiBlanks("\r\nline\n"), "\r\nline\n");
    EXPECT_EQ(TrimAsciiBlanks(" \t "), "");
}

}  // namespace
}  // namespace sorenta
