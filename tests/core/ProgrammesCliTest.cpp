/*
 * Runs the programmes command in process against a temporary home folder and compares exit status
 * and output exactly. Pages for two regions and two days are stored first, together with one page
 * that has no listing. One table of cases then goes through the filters, the JSON format and the
 * argument errors.
 */
#include "model/ListingStore.h"
#include "text/CodePage932.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// The status is 0 when programmes are printed, 1 when nothing matches and 2 when the arguments are
// wrong.
struct ProgrammesCliCase {
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

TEST(ProgrammesCli, PrintsTheStoredProgrammesByStartRegionAndChannel)
{
    TempFolder home;
    // Stores a page with the same two channels for whichever region and day is asked, so that rows
    // from different regions differ by region number and channel id, not by channel name.
    const auto store = [&](RegionIndex region, const Date& date, const std::string& rows) {
        WriteFileBytes(HtmlFolder(home.path()) / LocalPageName(0, region, date),
                       Utf8ToCp932("<table><tr><td>時</td><td><img src=\"../image/a.gif\" alt=\"Ａ局\"></td>"
                                   "<td><img src=\"../image/b.gif\" alt=\"Ｂ局\"></td></tr>" + rows + "</table>"));
    };
    store(8, {2026, 12, 20},
          "<tr><td><A NAME=\"L5\">5</td><td>5:00 <a href=\"/p/1.html\">朝</a><img alt=\"字幕\"><img alt=\"生\"></td><td>5:30 体操</td></tr>"
          "<tr><td><A NAME=\"L25\">25</td><td>1:00 深夜\t便</td><td>↓</td></tr>");
    store(47, {2026, 12, 20}, "<tr><td><A NAME=\"L5\">5</td><td>5:00 沖縄の朝</td><td>5:00 \"引用\"</td></tr>");
    store(8, {2026, 12, 21}, "<tr><td><A NAME=\"L5\">5</td><td>5:10 翌朝</td><td>↓</td></tr>");
    // A page without a table adds nothing to the unfiltered run and does not make it fail. Asked
    // for alone, region 9 gives status 1.
    WriteFileBytes(HtmlFolder(home.path()) / LocalPageName(0, 9, {2026, 12, 20}), "<p>no listing</p>");

    // The stop is the start of the channel's next programme, here 1:00 in row 25. The marks are
    // the alt texts of the cell's images, joined by a comma.
    const std::string a = "2026/12/20\t2026/12/20 05:00\t2026/12/21 01:00\t8\tＡ局\t朝\t字幕,生\t0820261220.htm#L5\n";
    // With no later programme on the channel, the stop is 5:00 on the next day.
    const std::string okinawaA = "2026/12/20\t2026/12/20 05:00\t2026/12/21 05:00\t47\tＡ局\t沖縄の朝\t\t4720261220.htm#L5\n";
    const std::string okinawaB = "2026/12/20\t2026/12/20 05:00\t2026/12/21 05:00\t47\tＢ局\t\"引用\"\t\t4720261220.htm#L5\n";
    const std::string b = "2026/12/20\t2026/12/20 05:30\t2026/12/21 05:00\t8\tＢ局\t体操\t\t0820261220.htm#L5\n";
    // Starts on 12/21 but keeps broadcast date 12/20. The stop of 5:10 comes from the next day's
    // page, and the tab in the title becomes a space, as tabs separate the columns.
    const std::string late = "2026/12/20\t2026/12/21 01:00\t2026/12/21 05:10\t8\tＡ局\t深夜 便\t\t0820261220.htm#L25\n";
    const std::string next = "2026/12/21\t2026/12/21 05:10\t2026/12/22 05:00\t8\tＡ局\t翌朝\t\t0820261221.htm#L5\n";
    // The date filters go by broadcast date: --from 2026/12/21 leaves out the 1:00 programme of
    // that morning, and --to 2026/12/20 keeps it. A channel may be given by name, which matches in
    // both regions, or by id, which picks one. JSON without a match still prints an empty array.
    const ProgrammesCliCase cases[] = {
        {{"programmes"}, 0, a + okinawaA + okinawaB + b + late + next},
        {{"programmes", "--region", "8", "--region", "47", "--to", "2026/12/20"}, 0, a + okinawaA + okinawaB + b + late},
        {{"programmes", "--from", "2026/12/21"}, 0, next},
        {{"programmes", "--channel", "Ｂ局"}, 0, okinawaB + b},
        {{"programmes", "--channel", "b.tokyo"}, 0, b},
        {{"programmes", "--channel", "b.nawa", "--format", "json"}, 0,
         "[\n{\"broadcastDate\":\"2026/12/20\",\"start\":\"2026/12/20 05:00\",\"stop\":\"2026/12/21 05:00\",\"region\":47,"
         "\"channel\":\"Ｂ局\",\"channelId\":\"b.nawa\",\"title\":\"\\\"引用\\\"\",\"description\":\"\",\"marks\":[],"
         "\"detailAddress\":\"\",\"page\":\"4720261220.htm\",\"anchor\":\"L5\"}\n]\n"},
        {{"programmes", "--region", "9"}, 1, ""},
        {{"programmes", "--channel", "Ｃ局", "--format", "json"}, 1, "[]\n"},
        {{"programmes", "--region", "48"}, 2, ""},
        {{"programmes", "--from", "2026/12/21", "--to", "2026/12/20"}, 2, ""},
        {{"programmes", "--format", "xml"}, 2, ""},
        {{"programmes", "--format"}, 2, ""},
        {{"programmes", "extra"}, 2, ""},
    };
    for (const ProgrammesCliCase& c : cases) {
        std::vector<std::string> arguments{"--home", home.path().string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = RunCliInProcess(arguments);
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.status, c.status) << shown << result.err;
        EXPECT_EQ(result.out, c.out) << shown;
        // A run that fails or finds nothing must also say something on the error stream, whatever
        // it prints as output.
        if (c.status != 0) {
            EXPECT_FALSE(result.err.empty()) << shown;
        }
    }
}

}  // namespace
}  // namespace sorenta
