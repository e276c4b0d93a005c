/*
 * Decodes, checks and encodes UTF-8, with no state kept between calls. DecodeUtf8Step judges one
 * sequence, and the two readers walk the text by the length it returns: IsValidUtf8 gives up at
 * the first broken sequence, while DecodeUtf8 puts U+FFFD there and goes on. EncodeUtf8 goes the
 * other way, through AppendUtf8.
 */
#include "text/Utf8.h"

namespace sorenta {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Step DecodeUtf8Step(std::string_view text)
{
    // The one case with length 0. The loops below call with at least one byte left, so they move
    // forward at each step.
    if (text.empty())
        return {kReplacementCharacter, 0, false};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1, true};
    // The lead byte gives the length and the range its first continuation byte must lie in, which
    // rules out overlong forms (E0, F0), surrogates (ED) and values beyond U+10FFFF (F4) at once.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {kReplacementCharacter, 1, false};  // a continuation byte, C0, C1 or F5..FF
    }
    // k counts the bytes accepted so far, so a failure takes those and leaves the byte that did
    // not fit: E2 82 41 gives U+FFFD with length 2, and the next step reads 41 as "A".
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= text.size())
            return {kReplacementCharacter, k, false};
        const auto next = static_cast<unsigned char>(text[k]);
        const bool fits = k == 1 ? next >= low && next <= high : IsContinuation(next);
        if (!fits)
            return {kReplacementCharacter, k, false};
        // Each continuation byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, true};
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // A shortcut for ASCII that gives the same answer as a full step.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = DecodeUtf8Step(text.substr(at));
        if (!step.valid)
            return false;
        at += step.length;
    }
    return true;
}

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    // A step takes at least one byte, so there are never more characters than bytes.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8Step(text.substr(at));
        out.push_back(step.character);
        at += step.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Replaced before the length is chosen, so such a value is written as the three bytes of
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9, for example, becomes C3 A9: the upper bits give 3, the lower six 0x29.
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

std::string EncodeUtf8(std::u32string_view characters)
{
    std::string out;
    out.reserve(characters.size());
    for (const char32_t c : characters)
        AppendUtf8(out, c);
    return out;
}

}  // namespace sorenta
