/*
 * Checks the text search over stored listing pages at two levels: SearchPageText on one page held
 * in memory, and SearchStore on a folder of page files under a temporary home. Most single-page
 * tests go through Search, which encodes the page and folds the query. Those that need raw bytes,
 * a stop flag or a step count call SearchPageText themselves. The folder tests store pages through
 * the fixture, run a request and compare the hits in the order the callback received them, sharing
 * the fixture's cancel flag between the test and the search. The last test covers ReadStableFile,
 * which also serves here as the page reader of the failure test.
 */
#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "text/CodePage932.h"
#include "files/StableFileRead.h"
#include "store/StoreSearch.h"
#include "text/Utf8.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace sorenta {
namespace {

// Pages are written here in UTF-8 and stored as code page 932, as the import leaves them.
std::vector<PageHit> Search(const std::string& utf8Page, const std::string& query)
{
    // SearchPageText takes the page unfolded but expects a query that FoldQuery has already been
    // through. Hits can therefore show the page's own spelling: the query "nhk" yields the cell
    // text "Morning NHK".
    return SearchPageText(Utf8ToCp932(utf8Page), FoldQuery(query));
}

// Keeps order and duplicates, so a comparison with the result also checks how many hits there were
// and in which order they came.
std::vector<std::string> CellTexts(const std::vector<PageHit>& hits)
{
    std::vector<std::string> texts;
    for (const PageHit& hit : hits)
        texts.push_back(hit.cellText);
    return texts;
}

// One row of the table below. Page and query are UTF-8, the cells are listed in page order, and an
// empty list means that the query must find nothing.
struct MatchCase {
    const char* what;
    const char* page;
    const char* query;
    std::vector<std::string> cells;  // the cell texts of the hits
};

class MatchingRules : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchingRules, FindsExactlyTheCellsWhoseTextHoldsTheQuery)
{
    // The whole list is compared, so a hit too many fails the row just as a missing one does.
    const MatchCase& c = GetParam();
    EXPECT_EQ(CellTexts(Search(c.page, c.query)), c.cells) << c.what;
}

// Matching works on folded text, while the expected cells show what a hit displays: tags gone,
// references decoded, runs of blanks made one, but letters and kana as wide as the page wrote
// them. Folding composes before it compares: ｶﾞ is two half-width characters but becomes the
// single ガ, so the query カ finds only the second cell of its row. In the last row あいあい matches
// from the second character and then meets あ instead of う. The real match starts at the fourth
// character, inside the failed attempt, and is lost if the matcher skips what it has already read.
const MatchCase kMatchCases[] = {
    {"ASCII letter case", "<td>Morning NHK</td><td>other</td>", "nhk", {"Morning NHK"}},
    {"full-width letters in the page", "<td>ＮＨＫスペシャル</td>", "NHK", {"ＮＨＫスペシャル"}},
    {"full-width query, lower-case page", "<td>nhk</td>", "ＮＨＫ", {"nhk"}},
    {"full-width digits", "<td>第１２話</td>", "第12話", {"第１２話"}},
    {"half-width katakana in the page", "<td>ｶﾀｶﾅ劇場</td>", "カタカナ", {"ｶﾀｶﾅ劇場"}},
    {"half-width voiced marks compose", "<td>機動戦士ｶﾞﾝﾀﾞﾑ</td><td>ﾊﾟﾝ</td>", "ガンダム", {"機動戦士ｶﾞﾝﾀﾞﾑ"}},
    {"semi-voiced, half-width query", "<td>パン工房</td>", "ﾊﾟﾝ", {"パン工房"}},
    {"a composed voiced kana is not its plain kana", "<td>ｶﾞ</td><td>カ</td>", "カ", {"カ"}},
    {"hiragana and katakana stay distinct", "<td>かたかな</td><td>カタカナ</td>", "カタカナ", {"カタカナ"}},
    {"inline tags join the text", "<td><b>NH</b><font color=\"red\">K</font></td>", "nhk", {"NHK"}},
    {"a line break tag separates words", "<td>NH<br>K</td>", "nhk", {}},
    {"cells do not join", "<tr><td>NH</td><td>K</td></tr>", "nhk", {}},
    {"named references", "<td>Tom &amp; Jerry &lt;再&gt;</td>", "tom & jerry <再>", {"Tom & Jerry <再>"}},
    {"numeric references", "<td>&#x30CB;&#12517;ース</td>", "ニュース", {"ニュース"}},
    {"an unknown reference is text", "<td>&bogus; &#; &</td>", "&bogus;", {"&bogus; &#; &"}},
    {"a match in an attribute does not count", "<td><img alt=\"秘密の番組\" title='秘密'>公開</td>", "秘密", {}},
    {"a match in a comment does not count", "<td><!-- 秘密の番組 -->公開</td>", "秘密", {}},
    {"title and style are not text", "<title>秘密</title><style>秘密{}</style><td>公開</td>", "秘密", {}},
    {"\">\" inside a quoted attribute", "<td><a title=\"a>秘密\">公開</a></td>", "秘密", {}},
    {"a match across a line break inside a cell", "<td>朝の\r\n   ニュース</td>", "朝の ニュース", {"朝の ニュース"}},
    {"blanks of the query collapse and are trimmed", "<td>Good  Morning\tTV</td>", "　 good morning   tv ", {"Good Morning TV"}},
    {"ideographic space equals a blank", "<td>朝　ドラ</td>", "朝 ドラ", {"朝 ドラ"}},
    {"several matches in one cell are one hit", "<td>ニュース ニュース</td><td>ニュース</td>", "ニュース", {"ニュース ニュース", "ニュース"}},
    {"a lone \"<\" is text", "<td>1 < 2</td>", "1 < 2", {"1 < 2"}},
    {"text outside any cell is a cell of its own", "<p>前文</p><table><tr><td>表</td></tr></table>", "前文", {"前文"}},
    {"every named reference of HTML", "<td>caf&eacute; &hearts; &NotEqualTilde;</td>", "café ♥ \u2242\u0338", {"café ♥ \u2242\u0338"}},
    {"a reference at the query's first character", "<td>&Eacute;clair</td>", "Éclair", {"Éclair"}},
    {"noscript and textarea are not text", "<td><noscript>秘密</noscript><textarea>秘密</textarea>公開</td>", "秘密", {}},
    {"a query longer than the cell", "<td>ニュース</td>", "ニュース速報", {}},
    {"a query that repeats itself", "<td>ああいあいあいう</td>", "あいあいう", {"ああいあいあいう"}},
};

// The rows become tests named by their index alone, which is why the assertion prints the row's
// own description.
INSTANTIATE_TEST_SUITE_P(StoreSearch, MatchingRules, ::testing::ValuesIn(kMatchCases));

// The hour and anchor of a hit come from the last hour anchor before the cell's first match. If
// there is none before it, the first one in the page is taken, and a page without anchors gives
// hour 5 and an empty anchor.
TEST(StoreSearch, HourIsTheNearestAnchorBeforeTheMatch)
{
    // Four cells hold the query: one above every anchor, one after L5, one after L6 that has L7
    // between its two matches, and one after L12.
    const std::string page = "<tr><td>番組 channel row</td></tr>"
                             "<tr><td align=\"center\"><A NAME=\"L5\">5<br>時</td><td>早朝番組</td></tr>"
                             "<tr><td align=\"center\"><A NAME=\"L6\">6<br>時</td><td>番組A <a name=\"L7\"></a>番組B</td></tr>"
                             "<tr><td align=\"center\"><a name=L12>12<br>時</td><td>昼の番組</td></tr>";
    const std::vector<PageHit> hits = Search(page, "番組");
    ASSERT_EQ(hits.size(), 4u);
    // Above the first anchor: the page's first hour row.
    EXPECT_EQ(hits[0].hour, 5);
    EXPECT_EQ(hits[0].anchor, "L5");
    EXPECT_EQ(hits[1].hour, 5);
    // The first match of a cell decides; an anchor after it inside the cell does not.
    EXPECT_EQ(hits[2].hour, 6);
    EXPECT_EQ(hits[2].anchor, "L6");
    // This anchor is written in lower case and without quotes, and has two digits; it must be read
    // like the quoted ones.
    EXPECT_EQ(hits[3].hour, 12);
    EXPECT_EQ(hits[3].anchor, "L12");

    // The same cell as hits[2], but now its first match is 番組B, which stands after L7, so the hour
    // is 7 instead of 6.
    const std::vector<PageHit> afterAnchorInCell = Search(page, "番組b");
    ASSERT_EQ(afterAnchorInCell.size(), 1u);
    EXPECT_EQ(afterAnchorInCell[0].hour, 7);

    // The hour comes from the rows before when the match's row has its anchor only after it, and a
    // row written inside a comment counts for nothing.
    const std::string sixOClock = "<tr><td><A NAME=\"L6\">6</td><td>x</td></tr>";
    // The third entry is the counterpart of the other two: its L7 stands in the cell before the
    // match, so it replaces the 6 of the row above. The first element spells out the pair type
    // because the braced ones after it cannot supply it.
    for (const auto& [rows, hour] : {std::pair<std::string, int>{sixOClock + "<tr><td>番組C</td><td><a name=\"L9\"></a></td></tr>", 6},
                                     {sixOClock + "<!-- <tr><td><a name=\"L8\"></a></td> --><td>番組D</td>", 6},
                                     {sixOClock + "<tr><td><a name=\"L7\"></a></td><td>番組E</td></tr>", 7}}) {
        const std::vector<PageHit> found = Search(rows, "番組");
        ASSERT_EQ(found.size(), 1u) << rows;
        EXPECT_EQ(found[0].hour, hour) << rows;
    }

    // Hour 5 alone does not tell this fallback from a real L5; the empty anchor does.
    const std::vector<PageHit> noAnchors = Search("<td>番組</td>", "番組");
    ASSERT_EQ(noAnchors.size(), 1u);
    EXPECT_EQ(noAnchors[0].hour, 5);
    EXPECT_EQ(noAnchors[0].anchor, "");
}

TEST(StoreSearch, AHitKnowsItsCellAndTheTextThatMatched)
{
    // Cells are numbered from 0 through the whole page, th and td alike, without starting again at
    // a new row: the first row has cells 0 to 2, the second 3 and 4.
    const std::string page = "<table><tr><th>局</th><td><A NAME=\"L5\">5</td><td>朝の<b>ﾆｭｰｽ</b>\n  天気</td></tr>"
                             "<tr><td>夜の\nニュース</td><td>ニュース</td></tr></table>";
    const std::vector<PageHit> hits = Search(page, "ニュース 天気");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].cell, 2);  // the third of th and td
    // The matched text keeps the page's half-width kana, while the line break and the two blanks
    // after it are shown as one blank, although the match runs across the end of the b element.
    EXPECT_EQ(hits[0].matchText, "ﾆｭｰｽ 天気");
    // A half-width query finds both spellings: the half-width word in cell 2 and the full-width
    // ones in cells 3 and 4.
    const std::vector<PageHit> news = Search(page, "ﾆｭｰｽ");
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[1].cell, 3);
    EXPECT_EQ(news[1].matchText, "ニュース");
    EXPECT_EQ(news[2].cell, 4);
    // Text outside any th or td has no cell number and reports -1.
    EXPECT_EQ(Search("<p>前文の番組</p>", "番組")[0].cell, -1);
}

// The search's work on pages made of one piece of markup again and again, as the count of the bytes
// read and characters compared: about twice the work for twice the page, whatever the markup.
TEST(StoreSearch, WorkGrowsWithThePageSizeAloneWhateverItsMarkup)
{
    // The pieces leave a tag, comment, script or quoted attribute open, repeat references without
    // a semicolon, or nearly match a long query that fails at its last character. A search that
    // looked ahead to the end of the page, or started its comparison over, for each piece would
    // need work that grows with the square of the page.
    const std::pair<const char*, const char*> pieces[] = {
        {"a<b ", "a"},
        {"a<!-- ", "a"},
        {"<script>a<b ", "a"},
        {"<a href=\"a ", "a"},
        {"<a title='a>", "a"},
        {"<td>a", "a"},
        {"&amp", "&a"},
        {"&#x61", "a"},
        {"ｶﾞ", "ガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガガb"},
        {"aa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"},
        {"</td ", "d"},
    };
    for (const auto& [piece, query] : pieces) {
        // Index 0 is the page of 20000 pieces, index 1 the one of 40000.
        std::size_t steps[2] = {};
        std::size_t bytes[2] = {};
        for (int k = 0; k < 2; ++k) {
            std::string page;
            for (int i = 0; i < (k + 1) * 20000; ++i)
                page += piece;
            // The size is taken after the conversion, because the search reads code page 932
            // bytes: ｶﾞ takes six bytes in UTF-8 but two here.
            page = Utf8ToCp932(page);
            bytes[k] = page.size();
            // No stop flag is given, so the page is searched to its end. Steps are counted instead
            // of time, which keeps the result independent of the machine's load.
            SearchPageText(page, FoldQuery(query), nullptr, &steps[k]);
        }
        // Without this a counter that stayed at zero would satisfy both limits below.
        EXPECT_GT(steps[0], 0u) << piece;
        EXPECT_LE(steps[0], 4 * bytes[0]) << piece;
        // Allows a tenth of the first run on top of the doubling: 100000 steps may become 210000
        // at most, while quadratic work would come to about 400000.
        EXPECT_LE(steps[1], 2 * steps[0] + steps[0] / 10) << piece;
    }
}

TEST(StoreSearch, AStopTakesEffectWithinThePage)
{
    std::string page;
    for (int i = 0; i < 50000; ++i)
        page += "<td>番組</td>";
    page = Utf8ToCp932(page);
    // The full run gives the step count against which the stopped one is measured.
    std::size_t whole = 0;
    EXPECT_EQ(SearchPageText(page, FoldQuery("番組"), nullptr, &whole).size(), 50000u);
    // The flag is set before the search begins, so the steps taken show how far it reads before it
    // looks at the flag.
    const std::atomic<bool> stop{true};
    std::size_t stopped = 0;
    // A few hits are allowed, since the flag need not be looked at for each cell; what counts is
    // that the search ends long before the 50000th.
    EXPECT_LT(SearchPageText(page, FoldQuery("番組"), &stop, &stopped).size(), 1000u);
    EXPECT_LT(stopped, whole / 20);
}

TEST(StoreSearch, CellTextIsCutForOneLine)
{
    // Thirty times 番組 and one blank make about 90 characters once the blanks have collapsed, more
    // than a hit line holds.
    std::string longCell = "<td>";
    for (int i = 0; i < 30; ++i)
        longCell += "番組\n ";
    longCell += "</td>";
    const std::vector<PageHit> hits = Search(longCell, "番組");
    ASSERT_EQ(hits.size(), 1u);
    // Decoded first, because the limit counts characters and each of these kanji takes three bytes
    // in UTF-8.
    EXPECT_EQ(DecodeUtf8(hits[0].cellText).size(), kHitTextLength);  // 59 characters and "…"
    EXPECT_TRUE(hits[0].cellText.ends_with("…"));
    EXPECT_EQ(hits[0].cellText.find("  "), std::string::npos);

    // A match far into a long cell: the line shows it, with "…" for what is left out on both sides.
    std::string farCell = "<td>";
    // Forty pieces of five characters put 200 characters before the match, so a line cut from the
    // start of the cell would not show it.
    for (int i = 0; i < 40; ++i)
        farCell += "前の番組 ";
    farCell += "ｶﾞﾝﾀﾞﾑ特集";
    for (int i = 0; i < 40; ++i)
        farCell += " 次の番組";
    farCell += "</td>";
    const std::vector<PageHit> far = Search(farCell, "ガンダム");
    ASSERT_EQ(far.size(), 1u);
    EXPECT_TRUE(far[0].cellText.starts_with("…")) << far[0].cellText;
    EXPECT_TRUE(far[0].cellText.ends_with("…")) << far[0].cellText;
    // The word stays in the page's half-width form although the query was full-width.
    EXPECT_NE(far[0].cellText.find("ｶﾞﾝﾀﾞﾑ特集"), std::string::npos) << far[0].cellText;
    // A line cut on both sides may be up to four characters longer than one cut only at its end.
    EXPECT_LE(DecodeUtf8(far[0].cellText).size(), kHitTextLength + 4);
}

// The bytes go straight to SearchPageText, since Search would first convert them from UTF-8, which
// they are not.
TEST(StoreSearch, BytesThatAreNoCharacterNeverCrash)
{
    // A lead byte at the end, a lead byte before "<", stray bytes, an unclosed tag and comment.
    const std::string page = std::string("<td>\x82<b>\xFF\x80") + "NHK</td><td>\x81" + "<td>NHK<!-- <a name=\"L9";
    const std::vector<PageHit> hits = SearchPageText(page, FoldQuery("nhk"));
    // Both NHK cells are still found: stray bytes do not take the text beside them along, and the
    // unclosed comment does not hide what stands before it.
    ASSERT_EQ(hits.size(), 2u);
    // A query of blanks alone folds to nothing, and an empty query must find no cell rather than
    // every one.
    EXPECT_EQ(FoldQuery(" \t　"), U"");
    EXPECT_TRUE(SearchPageText(page, FoldQuery("  ")).empty());
}

// Gives each test its own home folder and a cancel flag that starts out false.
class StoreSearchFolder : public ::testing::Test {
protected:
    // Takes the file name as it is, for names that LocalPageName would not produce, such as
    // "drama.htm".
    void Store(const std::string& name, const std::string& utf8Page)
    {
        WriteFileBytes(HtmlFolder(home.path()) / name, Utf8ToCp932(utf8Page));
    }
    void Store(RegionIndex region, const Date& date, const std::string& utf8Page)
    {
        // The name carries region and date, from which the search reads them back: region 8 on
        // 2026/12/31 is stored as "0820261231.htm".
        Store(LocalPageName(0, region, date), utf8Page);
    }

    // Collects the hits in the order they are handed on. The fixture's cancel flag goes along, so
    // a test that has set it must clear it before the next Run.
    std::vector<SearchHit> Run(const StoreSearchRequest& request, StoreSearchSummary* summary = nullptr)
    {
        std::vector<SearchHit> hits;
        const StoreSearchSummary result =
            SearchStore(HtmlFolder(home.path()), request, [&](const SearchHit& hit) { hits.push_back(hit); }, cancel);
        if (summary != nullptr)
            *summary = result;
        return hits;
    }

    // Puts the hour's anchor in the cell before the text, so a match in the row gets that row's
    // hour: Row(21, ...) gives hour 21 and anchor "L21".
    static std::string Row(int hour, const std::string& cell)
    {
        return "<tr><td align=\"center\"><A NAME=\"L" + std::to_string(hour) + "\">" + std::to_string(hour) + "<br>時</td><td>"
            + cell + "</td></tr>";
    }

    TempFolder home;
    std::atomic<bool> cancel{false};
};

// Writes date, hour and region first, the same order in which the hits are sorted, so the expected
// lines can be checked by eye.
std::vector<std::string> Lines(const std::vector<SearchHit>& hits)
{
    std::vector<std::string> lines;
    for (const SearchHit& hit : hits)
        lines.push_back(hit.date.ToText() + " " + std::to_string(hit.hour) + " " + std::to_string(hit.region) + " "
                        + hit.cellText + " " + hit.pageName + "#" + hit.anchor);
    return lines;
}

TEST_F(StoreSearchFolder, HitsComeInDateHourRegionOrderAndUndatedNamesAreSkipped)
{
    const Date first{2026, 12, 31};
    const Date second{2027, 1, 1};
    Store(25, first, Row(5, "大阪 ドラマ朝") + Row(21, "大阪 ドラマ夜"));
    // The 21 o'clock row stands before the 9 o'clock one, so hits left in page order would fail
    // the comparison.
    Store(8, first, Row(21, "東京 ドラマ夜") + Row(9, "東京 ドラマ"));
    Store(1, second, Row(6, "北海道 ドラマ"));
    Store("0820261332.htm", Row(5, "ドラマ"));   // no such date
    Store("0020261231.htm", Row(5, "ドラマ"));   // no region
    Store("10820261231.htm", Row(5, "ドラマ"));  // another kind
    Store("drama.htm", Row(5, "ドラマ"));
    StoreSearchSummary summary;
    // Region 0 means every region, and an empty date leaves that end of the range open. At 21
    // o'clock region 8 comes before 25, while region 1 comes last because its date is later.
    EXPECT_EQ(Lines(Run({"ドラマ", 0, {}, {}}, &summary)),
              (std::vector<std::string>{
                  "2026/12/31 5 25 大阪 ドラマ朝 2520261231.htm#L5",
                  "2026/12/31 9 8 東京 ドラマ 0820261231.htm#L9",
                  "2026/12/31 21 8 東京 ドラマ夜 0820261231.htm#L21",
                  "2026/12/31 21 25 大阪 ドラマ夜 2520261231.htm#L21",
                  "2027/01/01 6 1 北海道 ドラマ 0120270101.htm#L6",
              }));
    // The four files with other names also hold the word, yet they count neither as pages searched
    // nor as hits.
    EXPECT_EQ(summary.pagesSearched, 3u);
    EXPECT_EQ(summary.hits, 5u);

    EXPECT_EQ(Lines(Run({"ドラマ夜", 25, {}, {}})),
              (std::vector<std::string>{"2026/12/31 21 25 大阪 ドラマ夜 2520261231.htm#L21"}));
    // Both ends of the range are inclusive: the same day as first and last date still finds that
    // day's page.
    EXPECT_EQ(Lines(Run({"ドラマ", 0, second, second})),
              (std::vector<std::string>{"2027/01/01 6 1 北海道 ドラマ 0120270101.htm#L6"}));
    EXPECT_TRUE(Run({"ドラマ", 0, {}, Date{2026, 12, 30}}).empty());
    EXPECT_TRUE(Run({"映画", 0, {}, {}}).empty());
}

TEST_F(StoreSearchFolder, CancelStopsTheSearchAndAMissingFolderFindsNothing)
{
    for (int day = 1; day <= 5; ++day)
        Store(8, Date{2026, 12, day}, Row(5, "ドラマ"));
    std::vector<SearchHit> hits;
    // The callback sets the flag at the first hit. Four later dates hold one hit each, so a search
    // that missed the flag would deliver more.
    const StoreSearchSummary summary = SearchStore(
        HtmlFolder(home.path()), {"ドラマ", 0, {}, {}},
        [&](const SearchHit& hit) {
            hits.push_back(hit);
            cancel = true;
        },
        cancel);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(summary.cancelled);

    // The flag is still set from the search before, and Run passes the same one on.
    cancel = false;
    EXPECT_TRUE(Run({"ドラマ", 0, {}, {}}).size() == 5u);
    std::vector<SearchHit> none;
    // A folder that does not exist is no error: the search returns normally with nothing searched.
    const StoreSearchSummary missing =
        SearchStore(home / "no-such-folder", {"ドラマ", 0, {}, {}}, [&](const SearchHit& hit) { none.push_back(hit); }, cancel);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(missing.pagesSearched, 0u);
}

TEST_F(StoreSearchFolder, TheHitsHeldForOneDateHaveABoundAndThoseLeftOutAreCounted)
{
    // A crafted page of a million bytes that is nothing but matching cells.
    std::string page;
    for (int i = 0; i < 200000; ++i)
        page += "<td>x";
    Store(8, Date{2026, 12, 1}, page);
    // A single hit on the following date shows whether the full first date takes room away from
    // it.
    Store(9, Date{2026, 12, 2}, Row(5, "x"));
    StoreSearchSummary summary;
    const std::vector<SearchHit> hits = Run({"x", 0, {}, {}}, &summary);
    EXPECT_GT(summary.hitsLeftOut, 0u);
    // Each match is either handed on or counted as left out: 200000 on the first date and one on
    // the second.
    EXPECT_EQ(hits.size() + summary.hitsLeftOut, 200001u);
    // Counts the structs alone, not the memory their strings hold elsewhere.
    EXPECT_LT(hits.size() * sizeof(SearchHit), kMaxHeldHitBytes);
    // The next date has room again.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().region, 9);
}

// What a worker throws while it reads or searches a page ends the search on the caller's thread, once
// the workers have stopped: the hits of the dates before have been handed on, none of that date or later.
TEST_F(StoreSearchFolder, APageThatFailsOnAWorkerFailsTheSearch)
{
    for (int day = 1; day <= 3; ++day)
        for (const RegionIndex region : {RegionIndex{8}, RegionIndex{13}, RegionIndex{25}})
            Store(region, Date{2026, 12, day}, Row(5, "ドラマ"));
    // The failing page is the middle region of the middle date, so there are good pages of the
    // same date on both sides of it.
    const std::string failing = LocalPageName(0, 13, Date{2026, 12, 2});
    std::vector<SearchHit> hits;
    try {
        // The last argument replaces the way pages are read. It throws for the one page and reads
        // the others as usual, up to 1 MiB each.
        SearchStore(
            HtmlFolder(home.path()), {"ドラマ", 0, {}, {}}, [&](const SearchHit& hit) { hits.push_back(hit); }, cancel,
            [&](const std::filesystem::path& page, std::string& bytes) {
                if (page.filename() == failing)
                    throw std::runtime_error("no memory for " + failing);
                return ReadStableFile(page, 1 << 20, bytes);
            });
        FAIL() << "the search did not fail";
    } catch (const std::runtime_error& error) {
        // The exception must arrive with its type and message intact, not as a general failure.
        EXPECT_EQ(error.what(), "no memory for " + failing);
    }
    // Three hits are the three regions of the first date. Regions 8 and 25 of the failing date are
    // withheld even if they had already been searched.
    ASSERT_EQ(hits.size(), 3u);
    for (const SearchHit& hit : hits)
        EXPECT_EQ(hit.date, (Date{2026, 12, 1}));
}

TEST_F(StoreSearchFolder, TextThatIsNoUtf8FindsNothing)
{
    // The three bytes are U+FFFD, which decoders commonly put in place of a bad byte. A query
    // whose \xff was replaced in that way must not find a page through it.
    Store(8, Date{2026, 12, 1}, Row(5, "x\xef\xbf\xbd"));
    EXPECT_TRUE(Run({"x\xff", 0, {}, {}}).empty());
    // Shows that the page itself can be found, so the empty result above is due to the query.
    EXPECT_EQ(Run({"x", 0, {}, {}}).size(), 1u);
}

TEST(StableFileRead, ReadsWholeFilesAndRefusesTooLargeOrMissingOnes)
{
    TempFolder folder;
    WriteFileBytes(folder / "page.htm", "0123456789");
    // Earlier content must be replaced on success and cleared on refusal, never left for the
    // caller to take as the page.
    std::string bytes = "old";
    EXPECT_TRUE(ReadStableFile(folder / "page.htm", 10, bytes));
    EXPECT_EQ(bytes, "0123456789");
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
    EXPECT_FALSE(ReadStableFile(folder / "page.htm", 9, bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(ReadStableFile(folder / "gone.htm", 100, bytes));
    EXPECT_FALSE(ReadStableFile(folder.path(), 100, bytes));
}

}  // namespace
}  // namespace sorenta
