/*
 * Checks which series marks a programme yields from its mark images and from bracketed marks in
 * its title. Each case fills a fresh Programme and compares the complete list, order included.
 */
#include "programmes/SeriesMarks.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

TEST(SeriesMarksTest, MarkImagesAndBracketedTitleMarks)
{
    // The result has a fixed order and no duplicates: 終, 新 comes back as 新, 終, and 初 given by both
    // title and image appears once.
    struct Case {
        std::string title;
        std::vector<std::string> marks;
        std::vector<std::string> expected;
    } cases[] = {
        {"ドラマ", {"字幕", "新"}, {"新"}},
        {"ドラマ", {"終", "再"}, {"終"}},
        {"ドラマ", {"【初】"}, {"初"}},
        {"ドラマ", {"終", "新"}, {"新", "終"}},
        {"[新]月曜ドラマ", {}, {"新"}},
        {"刑事物語（終）", {"字幕"}, {"終"}},
        {"アニメ【初】", {"初"}, {"初"}},
        // Words that only hold the letters are no marks.
        {"新春スペシャル", {}, {}},
        {"最終ニュース", {"新聞"}, {}},
        {"ドラマ", {"再", "生"}, {}},
    };
    for (const Case& c : cases) {
        Programme programme;
        programme.title = c.title;
        programme.marks = c.marks;
        EXPECT_EQ(SeriesMarks(programme), c.expected) << c.title;
    }
}

}  // namespace
}  // namespace sorenta
