/*
 * Runs the command-line tool's search inside the test process against a temporary home folder and
 * checks its exit status, output and messages. Small listing pages are stored first, in CP932 and
 * under the names the store uses, so the search reads them as it would read imported pages. The
 * table then runs one command line after another on that same unchanged store; status 0 means
 * hits, 1 none, 2 a usage error.
 */
#include "model/ListingStore.h"
#include "text/CodePage932.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

struct SearchCliCase {
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

TEST(SearchCli, PrintsOneLineAHitAndExitsLikeGrep)
{
    TempFolder home;
    const auto store = [&](RegionIndex region, const Date& date, const std::string& utf8) {
        WriteFileBytes(HtmlFolder(home.path()) / LocalPageName(0, region, date), Utf8ToCp932(utf8));
    };
    // Letters differ in width and case between the three pages, so one search text has to find
    // them all; the 映画 row must stay out of the results.
    store(8, {2026, 12, 20}, "<tr><td><A NAME=\"L5\">5</td><td>ＮＨＫニュース</td></tr><tr><td><A NAME=\"L21\">21</td><td>映画</td></tr>");
    store(47, {2026, 12, 20}, "<tr><td><A NAME=\"L6\">6</td><td>NHKニュース &amp; 天気</td></tr>");
    store(8, {2026, 12, 21}, "<tr><td><A NAME=\"L9\">9</td><td>nhkニュース</td></tr>");

    // Hits come in date order and show the title as stored, full-width letters included, with
    // &amp; decoded to &.
    const std::string all = "2026/12/20 05 東京 ＮＨＫニュース\n"
                            "2026/12/20 06 沖縄 NHKニュース & 天気\n"
                            "2026/12/21 09 東京 nhkニュース\n";
    // Range ends are inclusive, regions run from 1 to 47, and after "--" the word --from is search
    // text, which simply finds nothing.
    const SearchCliCase cases[] = {
        {{"search", "nhkニュース"}, 0, all},
        {{"search", "  ｎｈｋニュース "}, 0, all},
        {{"search", "nhk", "--region", "47"}, 0, "2026/12/20 06 沖縄 NHKニュース & 天気\n"},
        {{"search", "--from", "2026/12/21", "nhk"}, 0, "2026/12/21 09 東京 nhkニュース\n"},
        {{"search", "nhk", "--to", "2026/12/20", "--region", "8"}, 0, "2026/12/20 05 東京 ＮＨＫニュース\n"},
        {{"search", "--", "--from"}, 1, ""},
        {{"search", "ドラマ"}, 1, ""},
        {{"search", "nhk", "--region", "48"}, 2, ""},
        {{"search", "nhk", "--region", "0"}, 2, ""},
        {{"search", "nhk", "--from", "2026/13/01"}, 2, ""},
        {{"search", "nhk", "--from", "2026/12/21", "--to", "2026/12/20"}, 2, ""},
        {{"search", "nhk", "--colour"}, 2, ""},
        {{"search", "nhk", "--region"}, 2, ""},
        {{"search", "nhk", "ニュース"}, 2, ""},
        {{"search", " 　"}, 2, ""},
        {{"search"}, 2, ""},
    };
    for (const SearchCliCase& c : cases) {
        // The home option stands before the command, so the arguments of the case follow it
        // unchanged.
        std::vector<std::string> arguments{"--home", home.path().string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = RunCliInProcess(arguments);
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.status, c.status) << shown << result.err;
        EXPECT_EQ(result.out, c.out) << shown;
        // A usage error must say something on the error stream while standard output stays empty.
        if (c.status == 2) {
            EXPECT_FALSE(result.err.empty()) << shown;
        }
    }
    // Text that is no UTF-8 is a usage error, said in Japanese.
    const ProcessResult invalid = RunCliInProcess({"--home", home.path().string(), "search", "nhk\xff"});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_NE(invalid.err.find("UTF-8 の文字になっていません"), std::string::npos) << invalid.err;
    // An option the command does not know is named as such, also where it stands last.
    const ProcessResult unknown = RunCliInProcess({"--home", home.path().string(), "search", "nhk", "--colour"});
    EXPECT_EQ(unknown.err, "getsorenta-cli: search: 不明なオプションです: --colour\n");
}

}  // namespace
}  // namespace sorenta
