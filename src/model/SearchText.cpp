#include "model/SearchText.h"

#include "text/CodePage932.h"

#include <iterator>
#include <vector>

namespace sorenta {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// U+FF61..U+FF9F, the half-width katakana block, in its full-width forms.
constexpr char32_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
static_assert(std::size(kFullWidthKana) == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kHalfWidthVoiced = 0xFF9E;
constexpr char32_t kHalfWidthSemiVoiced = 0xFF9F;

}  // namespace

char32_t FoldCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : (c == '\t' || c == '\n' || c == '\r' || c == '\f') ? U' ' : c;
    if (c == 0x3000 || c == 0xA0)
        return U' ';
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

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (lead >= 0xF5)
            length = 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        const char32_t minimum = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        out.push_back(valid ? c : kReplacement);
        i += valid ? length : 1;
    }
    return out;
}

std::u32string FoldQuery(std::string_view utf8)
{
    std::u32string folded;
    for (const char32_t raw : DecodeUtf8(utf8)) {
        const char32_t c = FoldCharacter(raw);
        if (!folded.empty() && (raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced)) {
            if (const char32_t composed = ComposeVoicedMark(folded.back(), raw)) {
                folded.back() = composed;
                continue;
            }
        }
        if (IsFoldedBlank(c) && (folded.empty() || IsFoldedBlank(folded.back())))
            continue;
        folded.push_back(c);
    }
    if (!folded.empty() && IsFoldedBlank(folded.back()))
        folded.pop_back();
    return folded;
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
            if (trail == 0x7F)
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
        const char32_t c = one ? decoded[next] : kReplacement;
        const bool unreadable = c == U'?' && code != '?';
        (code < 0x100 ? single_[code] : double_[code]) = unreadable ? kReplacement : c;
        next = end + 1;
    }
    single_['\n'] = U'\n';
}

}  // namespace sorenta
