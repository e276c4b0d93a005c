#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorenta {

// The matching rules of the listing search. Both the query and the page text are folded to one form
// in which equal characters are equal code points: ASCII letters in lower case; full-width letters and
// digits as their ASCII forms; half-width katakana (with their voiced and semi-voiced marks composed)
// as full-width katakana; every blank, line break, ideographic space and no-break space as one space.
// Hiragana and katakana stay distinct.

// The folded form of one character, without the composition of voiced marks.
char32_t FoldCharacter(char32_t character);

// True for the characters that the folded form writes as a blank.
bool IsFoldedBlank(char32_t character);

// A half-width katakana followed by a half-width voiced (U+FF9E) or semi-voiced (U+FF9F) mark, both
// already folded: the composed full-width katakana, or 0 when the pair does not compose.
char32_t ComposeVoicedMark(char32_t foldedKana, char32_t mark);

// The query in folded form: blanks at both ends removed, runs of blanks inside as one space.
// Empty when nothing but blanks was given. Invalid UTF-8 bytes become U+FFFD.
std::u32string FoldQuery(std::string_view utf8);

// UTF-8 conversions of single code points.
void AppendUtf8(std::string& out, char32_t character);
std::u32string DecodeUtf8(std::string_view utf8);

// The code points of code page 932: `Decode` of a lead byte and trail byte, of single bytes by itself.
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

}  // namespace sorenta
