/*
 * Runs the calendar command inside the test process, with a fixed clock, string streams and a
 * small store of programmes in place of the real one. RunIcal gathers status, output and errors.
 * The first test checks which programmes a search finds and which arguments are refused, and the
 * second checks the written file in detail. Calendars are mostly read back through
 * ReadCalendarBack, so the checks rest on what a calendar reader sees rather than on the raw text.
 */
#include "app/cli/ProgrammeSource.h"
#include "support/ReadCalendar.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sorenta {
namespace {

// Every programme lasts half an hour from the full hour, on its own broadcast date. The channel id
// carries the region, as in "sakura.8", and comes back in the UIDs checked below.
Programme Make(RegionIndex region, Date day, int hour, std::string title, std::string description = {})
{
    Programme programme;
    programme.region = region;
    programme.broadcastDate = day;
    programme.channel = "さくらテレビ";
    programme.channelId = "sakura." + std::to_string(region);
    programme.start = {day, hour, 0};
    programme.stop = {day, hour, 30};
    programme.title = std::move(title);
    programme.description = std::move(description);
    return programme;
}

constexpr Date kDay{2026, 12, 21};
constexpr Date kNext{2026, 12, 22};

// Hands over the programmes of the regions and dates asked for.
struct FakeStore {
    // "nhk" stands in the title of the first programme, in wide capitals, and only in the
    // description of the third, so one search covers both fields as well as the folding of width
    // and case.
    std::vector<Programme> programmes{
        Make(8, kDay, 7, "ＮＨＫニュース"),
        Make(8, kDay, 9, "ﾄﾞﾗﾏ劇場", "主演：山田"),
        Make(47, kDay, 9, "音楽番組", "ゲスト：nhk 合唱団"),
        Make(47, kNext, 20, "ドラマ, 特別編; 後編"),
        Make(8, kNext, 21, "どらま"),
    };
    std::vector<RegionIndex> regions;
    // Filters by region and date only; matching the words is left to the command under test. Both
    // dates are inclusive, and a missing one leaves that side open.
    cli::StoredProgrammesSummary operator()(const std::vector<RegionIndex>& asked, const std::optional<Date>& from,
                                            const std::optional<Date>& to,
                                            const std::function<void(const Programme&)>& onProgramme)
    {
        regions = asked;
        for (const Programme& programme : programmes) {
            if (std::find(asked.begin(), asked.end(), programme.region) != asked.end()
                && (!from || *from <= programme.broadcastDate) && (!to || programme.broadcastDate <= *to))
                onProgramme(programme);
        }
        return {};
    }
};

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

CommandRun RunIcal(const TempFolder& home, const std::vector<std::string>& arguments)
{
    std::istringstream in;
    std::ostringstream out, err;
    // 12:00 in Japan; the machine's zone may be any, so the stamp is not checked.
    const FixedClock clock({kDay, 12, 0});
    const cli::SteadyRunTimer timer;
    cli::CliContext context{home.path(), SettingsFile(home / "iniSRT_V.ini"), clock, timer, in, out, err};
    FakeStore store;
    CommandRun run;
    // Bad arguments arrive as an exception, which becomes status 2 here. The tests can then
    // compare three outcomes: 0 for found, 1 for nothing found, 2 for wrong usage.
    try {
        run.status = cli::RunIcalFrom(context, arguments, std::ref(store));
    } catch (const cli::UsageError& error) {
        run.status = 2;
        err << error.what();
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The summaries of the events of a calendar, read back by the calendar library.
std::string Summaries(const TempFolder& home, const std::string& calendar)
{
    WriteFileBytes(home / "read.ics", calendar);
    const ProcessResult read = ReadCalendarBack(home / "read.ics");
    EXPECT_EQ(read.status, 0) << read.err;
    std::string summaries;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        // Each line holds fields parted by "|", the UID first and the summary second. From
        // "20261221T0900-8-sakura.8@getsorenta|ﾄﾞﾗﾏ劇場|2026-…" this keeps "ﾄﾞﾗﾏ劇場". A summary
        // containing "|" would be cut short.
        const std::size_t first = line.find('|');
        summaries += line.substr(first + 1, line.find('|', first + 1) - first - 1) + "\n";
    }
    return summaries;
}

TEST(IcalCli, FindsTheProgrammesAsTheSearchMatches)
{
    TempFolder home;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string summaries;
    };
    // After "--" the word "--from" is a search text like any other, so it finds nothing and gives
    // 1 instead of 2. Blanks around the text are dropped, the wide one included, so a text of
    // blanks alone counts as missing. A first date later than the last is wrong usage, not an
    // empty result.
    const Case cases[] = {
        // Letter case and width fold; katakana of both widths match, hiragana stays apart.
        {{"nhk"}, 0, "ＮＨＫニュース\n音楽番組\n"},
        {{"ドラマ"}, 0, "ﾄﾞﾗﾏ劇場\nドラマ, 特別編; 後編\n"},
        {{"どらま"}, 0, "どらま\n"},
        {{"山田"}, 0, "ﾄﾞﾗﾏ劇場\n"},
        {{"ドラマ", "--region", "47"}, 0, "ドラマ, 特別編; 後編\n"},
        {{"--from", "2026/12/22", "ドラマ"}, 0, "ドラマ, 特別編; 後編\n"},
        {{"ドラマ", "--to", "2026/12/21"}, 0, "ﾄﾞﾗﾏ劇場\n"},
        {{"  ｎｈｋニュース "}, 0, "ＮＨＫニュース\n"},
        {{"映画"}, 1, ""},
        {{"--", "--from"}, 1, ""},
        {{"nhk", "--alarm", "-1"}, 2, ""},
        {{"nhk", "--alarm", "ten"}, 2, ""},
        {{"nhk", "--colour"}, 2, ""},
        {{"nhk", "--region"}, 2, ""},
        {{"nhk", "--region", "0"}, 2, ""},
        {{"nhk", "--from", "2026/12/22", "--to", "2026/12/21"}, 2, ""},
        {{"nhk", "ドラマ"}, 2, ""},
        {{" 　"}, 2, ""},
        {{}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        const CommandRun run = RunIcal(home, c.arguments);
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        if (c.status == 0)
            EXPECT_EQ(Summaries(home, run.out), c.summaries) << shown;
        else
            EXPECT_EQ(run.out, "") << shown;
        if (c.status != 0) {
            EXPECT_FALSE(run.err.empty()) << shown;
        }
    }
}

TEST(IcalCli, WritesTheFileWithTimesUidsAndTheAlarm)
{
    TempFolder home;
    const std::filesystem::path file = home / "calendar" / "dramas.ics";
    std::filesystem::create_directories(file.parent_path());
    // The earlier file has to be replaced as a whole, and the listing below shows that nothing
    // else stays in the folder.
    WriteFileBytes(file, "an earlier file");
    const CommandRun run = RunIcal(home, {"ドラマ", "--alarm", "10", "--output", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
    EXPECT_EQ(SortedFolderEntries(file.parent_path()), std::vector<std::string>{"dramas.ics"});
    const ProcessResult read = ReadCalendarBack(file);
    ASSERT_EQ(read.status, 0) << read.err;
    // The UID is made of start, region and channel id. Times come back in UTC, nine hours behind
    // Japan: 09:00 becomes 00:00 and 20:00 becomes 11:00. The alarm "-1 day, 23:50:00" is a day
    // back and 23 hours 50 minutes forward, which is ten minutes before the start.
    EXPECT_EQ(read.out, "20261221T0900-8-sakura.8@getsorenta|ﾄﾞﾗﾏ劇場|2026-12-21T00:00:00+00:00|2026-12-21T00:30:00+00:00"
                        "|主演：山田|さくらテレビ (東京)|-1 day, 23:50:00 DISPLAY\n"
                        "20261222T2000-47-sakura.47@getsorenta|ドラマ, 特別編; 後編|2026-12-22T11:00:00+00:00"
                        "|2026-12-22T11:30:00+00:00||さくらテレビ (沖縄)|-1 day, 23:50:00 DISPLAY\n");
    // The same programmes give the same UIDs; without --alarm there is none; nothing found leaves the file.
    const CommandRun again = RunIcal(home, {"ドラマ"});
    EXPECT_EQ(again.out.find("VALARM"), std::string::npos);
    EXPECT_NE(again.out.find("UID:20261222T2000-47-sakura.47@getsorenta\r\n"), std::string::npos);
    // Taken before the search that finds nothing, so the comparison shows that status 1 leaves the
    // existing calendar alone and does not write an empty one.
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(RunIcal(home, {"映画", "--output", file.string()}).status, 1);
    EXPECT_EQ(ReadFileBytes(file), written);
}

}  // namespace
}  // namespace sorenta
