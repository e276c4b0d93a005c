/*
 * Checks how a place on a stored listing page, either a pointer position or a search hit, is
 * resolved to the programme there. The fixture writes a small page into a temporary folder and
 * parses it back, and the tests feed cell numbers and text to the lookups and compare titles. The
 * last test covers which page names are accepted, and how the following day's page changes a stop
 * time.
 */
#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "programmes/ProgrammeSpot.h"
#include "store/StoreSearch.h"
#include "support/TempFolder.h"
#include "text/CodePage932.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// Cells 0..2 head the channels; row 5 is cells 3..5, row 6 cells 6..8.
const std::string kPage =
    "<html><body><table><tr><td>時</td><td><img src=\"../image/aa.gif\" alt=\"Ａテレビ\"></td><td>B 放送</td></tr>\n"
    "<tr><td><a name=\"L5\">5</a>時</td><td>5:00 朝の　ニュース<br>天気<br>5:30 体操</td><td>5:00 ショップ</td></tr>\n"
    "<tr><td><a name=\"L6\">6</a>時</td><td>6:00 ドラマ</td><td>↓</td></tr></table>"
    "<table><tr><td><a name=\"L25\">25</a>時</td><td>1:05 深夜便</td><td>↓</td></tr></table></body></html>";

// Maps a lookup that finds nothing to "-", so that the case table can state a missing programme as
// an ordinary expected title.
std::string TitleAt(const std::vector<Programme>& programmes, const PageSpot& spot)
{
    const Programme* programme = ProgrammeAtSpot(programmes, spot);
    return programme == nullptr ? "-" : programme->title;
}

class ProgrammeSpotTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on five
    // parsed programmes: two from cell 4 and one each from cells 5, 7 and 10.
    void SetUp() override
    {
        // The page is stored as code page 932 bytes, although the literal here is UTF-8. Its name
        // carries region 13 and the date 2026/12/21.
        WriteFileBytes(HtmlFolder(folder_.path()) / "1320261221.htm", Utf8ToCp932(kPage));
        const std::optional<ProgrammePage> page = ReadStoredPageProgrammes(folder_.path(), settings_, "1320261221.htm");
        ASSERT_TRUE(page);
        programmes_ = page->programmes;
        ASSERT_EQ(programmes_.size(), 5u);
    }

    TempFolder folder_;
    // Built from folder_, so it must stay declared after it: members are initialised in
    // declaration order.
    SettingsFile settings_{folder_ / "iniSRT_V.ini"};
    std::vector<Programme> programmes_;
};

TEST_F(ProgrammeSpotTest, TheClickedCellAndTheClockBeforeThePointerNameTheProgramme)
{
    // Each spot holds a cell number, the cell's whole text and the part of that text before the
    // pointer. In cell 4, a part that ends before 5:30 gives the news, and one that reaches past
    // 5:30 gives 体操. The shown text has plain spaces where the stored title has a wide one, and
    // the two still match.
    const struct {
        PageSpot spot;
        std::string title;
    } cases[] = {
        {{4, "5:00 朝の ニュース 天気 5:30 体操", "5:00 朝の ニュ"}, "朝の　ニュース"},
        {{4, "5:00 朝の ニュース 天気 5:30 体操", "5:00 朝の ニュース 天気"}, "朝の　ニュース"},
        {{4, "5:00 朝の ニュース 天気 5:30 体操", "5:00 朝の ニュース 天気 5:30 体"}, "体操"},
        {{4, "5:00 朝の ニュース 天気 5:30 体操", ""}, "朝の　ニュース"},  // above the first clock time
        // A time that the programme's text names starts nothing.
        {{4, "5:00 朝の ニュース 天気 5:30 体操", "5:00 朝の ニュース 天気 5:30 体操 7:00に再"}, "体操"},
        {{5, "5:00 ショップ", "5:00 ショ"}, "ショップ"},
        {{10, "1:05 深夜便", "1:0"}, "深夜便"},  // on the clock time itself
        {{10, "1:05 深夜便", "1:05 深"}, "深夜便"},
        {{8, "↓", "↓"}, "-"},       // a cell that starts no programme
        {{3, "5 時", "5"}, "-"},    // the hour's cell
        {{-1, "", ""}, "-"},        // no cell
        // The browser counted the cells otherwise: the clock time and the title shown find it.
        {{40, "6:00 ドラマ", "6:00 ド"}, "ドラマ"},
        {{4, "5:00 別の番組", "5:00 別"}, "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleAt(programmes_, c.spot), c.title) << c.spot.cell << " " << c.spot.textBefore;
    // Cell numbers run on into the second table, where cell 10 is the first channel's. Its row is
    // hour 25 of the page for 12/21, so 1:05 falls on 12/22.
    const Programme* late = ProgrammeAtSpot(programmes_, {10, "1:05 深夜便", "1:05"});
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->start.date, (Date{2026, 12, 22}));
    EXPECT_EQ(late->channel, "Ａテレビ");
}

TEST_F(ProgrammeSpotTest, SearchHitsLieInTheProgrammeOfTheirCell)
{
    // 天気 stands only in the text below the news title, yet it leads to the news. 放送 is first found
    // in a channel's heading cell, which holds no programme.
    const struct {
        std::string query;
        std::string title;  // "-" for none
    } cases[] = {
        {"体操", "体操"}, {"天気", "朝の　ニュース"}, {"ショップ", "ショップ"}, {"ドラマ", "ドラマ"}, {"深夜", "深夜便"},
        {"↓", "-"}, {"放送", "-"},
    };
    for (const auto& c : cases) {
        const std::vector<PageHit> hits = SearchPageText(Utf8ToCp932(kPage), FoldQuery(c.query));
        // Guards hits[0] below: a query without hits would otherwise index an empty vector.
        ASSERT_FALSE(hits.empty()) << c.query;
        const Programme* programme = ProgrammeOfHit(programmes_, hits[0].cell, hits[0].matchText);
        EXPECT_EQ(programme == nullptr ? "-" : programme->title, c.title) << c.query;
    }
    EXPECT_EQ(ProgrammeOfHit(programmes_, 4, "5:"), nullptr);  // in the cell, in neither programme's text
}

TEST_F(ProgrammeSpotTest, OnlyStoredPagesOfTheFolderAreRead)
{
    // Refused in turn: a path leading out of the folder, region 48, day 32, a different extension
    // and an empty name.
    for (const std::string name : {"../1320261221.htm", "4820261221.htm", "1320261232.htm", "1320261221.html", ""})
        EXPECT_FALSE(ReadStoredPageProgrammes(folder_.path(), settings_, name)) << name;
    EXPECT_FALSE(ReadStoredPageProgrammes(folder_.path(), settings_, "1320261222.htm"));  // not stored
    // The next stored day gives the last programme's stop.
    WriteFileBytes(HtmlFolder(folder_.path()) / "1320261222.htm",
                   Utf8ToCp932("<table><tr><td>時</td><td><img src=\"../image/aa.gif\" alt=\"Ａテレビ\"></td><td>B 放送</td></tr>"
                               "<tr><td>5</td><td>5:20 朝</td><td>5:00 b</td></tr></table>"));
    const std::optional<ProgrammePage> page = ReadStoredPageProgrammes(folder_.path(), settings_, "1320261221.htm");
    ASSERT_TRUE(page);
    const Programme* late = ProgrammeAtSpot(page->programmes, {10, "1:05 深夜便", "1:05"});
    ASSERT_NE(late, nullptr);
    // The stop is 5:20, from the same channel's column on the next page, and not the 5:00 of the
    // other channel.
    EXPECT_EQ(late->stop.hour, 5);
    EXPECT_EQ(late->stop.minute, 20);
}

}  // namespace
}  // namespace sorenta
