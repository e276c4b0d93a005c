/*
 * Turns stored text into true, false or no answer, trying the two words first and a decimal number
 * last. The number is scanned character by character and its value never computed, so its length
 * or exponent cannot overflow anything.
 */
#include "model/TextToTruth.h"

#include "text/AsciiText.h"

namespace sorenta {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: optional sign, digits with an optional fraction, optional exponent.
// Gives whether it is non-zero, or nothing when the text is not such a number.
std::optional<bool> NumberIsNonZero(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    bool anyDigit = false;
    bool nonZero = false;
    while (at < text.size() && IsDigit(text[at])) {
        anyDigit = true;
        // One digit other than 0 before the exponent decides: "-0.50" is true, "0.00" is false.
        nonZero = nonZero || text[at] != '0';
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at])) {
            anyDigit = true;
            nonZero = nonZero || text[at] != '0';
            ++at;
        }
    }
    // Refuses "", "+" and "."; ".5" and "5." pass.
    if (!anyDigit)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        bool exponentDigit = false;
        // Exponent digits leave nonZero alone, as no power of ten changes whether a number is
        // zero: "0e5" is false, "1e-999" true.
        while (at < text.size() && IsDigit(text[at])) {
            exponentDigit = true;
            ++at;
        }
        if (!exponentDigit)
            return std::nullopt;
    }
    // Leftover characters, as in "12a", spoil the whole text.
    if (at != text.size())
        return std::nullopt;
    return nonZero;
}

}  // namespace

std::optional<bool> TextToTruth(std::string_view text)
{
    const std::string_view trimmed = TrimAsciiBlanks(text);
    if (EqualsIgnoringAsciiCase(trimmed, "true"))
        return true;
    if (EqualsIgnoringAsciiCase(trimmed, "false"))
        return false;
    return NumberIsNonZero(trimmed);
}

}  // namespace sorenta
