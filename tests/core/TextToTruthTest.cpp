/*
 * Checks how a settings text is read as a truth value: the words in any case, numbers by whether
 * they are zero, and nothing for other text.
 */
#include "model/TextToTruth.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

TEST(TextToTruth, WordsNumbersAndRefusals)
{
    struct Case {
        const char* text;
        std::optional<bool> expected;
    };
    // Blanks around the text are ignored, but the rest must be used up entirely. "0E5" is a number
    // equal to zero and so false, while "1x" and "1e" give no value.
    const Case cases[] = {
        {"True", true},     {"TRUE", true},       {"true", true},    {"tRuE", true},   {" True ", true},
        {"False", false},   {"FALSE", false},     {"false", false},  {"0", false},     {"1", true},
        {"5", true},        {"-1", true},         {"+2", true},      {"000", false},   {"0.0", false},
        {"0.5", true},      {".5", true},         {"1e3", true},     {"0E5", false},   {" 7\t", true},
        {"", std::nullopt}, {"yes", std::nullopt}, {"Tru", std::nullopt}, {"Truee", std::nullopt},
        {"1x", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},  {"1e", std::nullopt},
        {"True1", std::nullopt}, {"東京", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToTruth(c.text), c.expected);
    }
}

}  // namespace
}  // namespace sorenta
