/*
 * Brings text into the one form in which the search compares it. FoldQuery decodes the UTF-8,
 * folds each character by itself, and then uses the character before it to join voiced marks and
 * collapse blanks.
 */
#include "model/SearchText.h"

#include "text/AsciiText.h"
#include "text/Utf8.h"

#include <iterator>

namespace sorenta {

namespace {

// U+FF61..U+FF9F, the half-width katakana block, in its full-width forms.
constexpr char32_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
// One entry for each of the 63 code points; a shorter table would let FoldCharacter index past its
// end.
static_assert(std::size(kFullWidthKana) == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kHalfWidthVoiced = 0xFF9E;
constexpr char32_t kHalfWidthSemiVoiced = 0xFF9F;

}  // namespace

char32_t FoldCharacter(char32_t c)
{
    if (c < 0x80)
        return (c == '\t' || c == '\n' || c == '\r' || c == '\f') ? U' ' : AsciiLower(c);
    if (c == 0x3000 || c == 0xA0)
        return U' ';
    // Full-width forms keep the ASCII order, so an offset is enough: U+FF13 becomes 3, and U+FF21
    // becomes a small a directly.
    if (c >= 0xFF10 && c <= 0xFF19)
        return c - 0xFF10 + U'0';
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c - 0xFF21 + U'a';
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0xFF41 + U'a';
    if (c >= 0xFF61 && c <= 0xFF9F)
        return kFullWidthKana[c - 0xFF61];
    return c;
}

bool IsFoldedBlank(char32_t c) { return c == U' '; }

char32_t ComposeVoicedMark(char32_t kana, char32_t mark)
{
    // The five kana of the ha row stand in threes, plain, voiced, semi-voiced: U+30CF, U+30D0,
    // U+30D1. Hence plus 1 or plus 2, and only these take the semi-voiced mark.
    const bool hOrV = kana == 0x30CF || kana == 0x30D2 || kana == 0x30D5 || kana == 0x30D8 || kana == 0x30DB;
    if (mark == kHalfWidthSemiVoiced)
        return hOrV ? kana + 2 : 0;
    if (mark != kHalfWidthVoiced)
        return 0;
    if (hOrV)
        return kana + 1;
    // カ..ト: the voiced form follows each; ッ (U+30C3) sits between チ and ツ.
    if (kana >= 0x30AB && kana <= 0x30C1)
        return (kana - 0x30AB) % 2 == 0 ? kana + 1 : 0;
    // After the small tsu the plain forms fall on even code points, so the parity test above no
    // longer fits.
    if (kana == 0x30C4 || kana == 0x30C6 || kana == 0x30C8)
        return kana + 1;
    if (kana == 0x30A6)
        return 0x30F4;  // ヴ
    if (kana == 0x30EF)
        return 0x30F7;  // ヷ
    if (kana == 0x30F2)
        return 0x30FA;  // ヺ
    return 0;
}

std::u32string FoldQuery(std::string_view utf8)
{
    std::u32string folded;
    for (const char32_t raw : DecodeUtf8(utf8)) {
        const char32_t c = FoldCharacter(raw);
        // The raw character is tested because folding has already turned the mark into U+309B or
        // U+309C. A mark that does not compose falls through and is kept in that form.
        if (!folded.empty() && (raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced)) {
            if (const char32_t composed = ComposeVoicedMark(folded.back(), raw)) {
                folded.back() = composed;
                continue;
            }
        }
        // Skips leading and repeated blanks, so at most one can remain at the end, which the
        // single pop_back below removes.
        if (IsFoldedBlank(c) && (folded.empty() || IsFoldedBlank(folded.back())))
            continue;
        folded.push_back(c);
    }
    if (!folded.empty() && IsFoldedBlank(folded.back()))
        folded.pop_back();
    return folded;
}

}  // namespace sorenta
