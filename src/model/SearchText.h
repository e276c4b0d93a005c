#pragma once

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
// Empty when nothing but blanks was given. Bytes that are no UTF-8 become U+FFFD (a caller that
// takes text from outside refuses them first, see IsValidUtf8).
std::u32string FoldQuery(std::string_view utf8);

}  // namespace sorenta
