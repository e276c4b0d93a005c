/*
 * Runs the xmltv command inside the test process and checks its exit status, both output streams
 * and the files it leaves. The first three tests hand RunXmltvFrom a FakeStore, which notes the
 * regions and dates it is asked for and feeds invented programmes back through a callback, so
 * argument handling and output can be checked without stored pages. The last test goes through
 * RunCli instead, on a store that the sample-site program generates first. Written listings are
 * also given to outside validators, so those tests need xmltv-util and xmllint installed.
 */
#include "app/cli/ProgrammeSource.h"
#include "app/cli/RunCli.h"
#include "model/SettingsKeys.h"
#include "support/ReadCalendar.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sorenta {
namespace {

// A store of its own: for every region and date asked for, two channels of three programmes from 5:00,
// the last one running over midnight. It notes what it was asked for.
struct FakeStore {
    std::vector<RegionIndex> regions;
    std::optional<Date> from;
    std::optional<Date> to;
    bool empty = false;

    cli::StoredProgrammesSummary operator()(const std::vector<RegionIndex>& asked, const std::optional<Date>& first,
                                            const std::optional<Date>& last,
                                            const std::function<void(const Programme&)>& onProgramme)
    {
        // The request is noted before the early return below, so a test can check what was asked
        // even when no programme comes back.
        regions = asked;
        from = first;
        to = last;
        cli::StoredProgrammesSummary summary;
        // Without both dates there is no range to walk, so the summary goes back as constructed
        // and onProgramme is not called.
        if (empty || !first || !last)
            return summary;
        for (RegionIndex region : asked) {
            // The last day is included: 12/22 to 12/23 gives two rounds, and a last day before the
            // first gives none.
            for (Date day = *first; day <= *last; day = day.AddDays(1)) {
                // A page stands for one region on one day, whatever the number of channels: two
                // regions over two days count four.
                ++summary.pagesRead;
                for (const char* channel : {"sakura", "kodama"}) {
                    const std::pair<DateTime, std::string> starts[] = {
                        {{day, 5, 0}, "朝のニュース"}, {{day, 12, 0}, "昼の & 番組"}, {{day, 23, 30}, "深夜映画"}};
                    for (std::size_t i = 0; i < std::size(starts); ++i) {
                        Programme programme;
                        programme.region = region;
                        programme.broadcastDate = day;
                        programme.channel = std::string(channel) + "テレビ";
                        // The region is part of the id, as in "sakura.8" and "sakura.47", so the
                        // same station in two regions makes two channels.
                        programme.channelId = std::string(channel) + "." + std::to_string(region);
                        programme.start = starts[i].first;
                        // A programme ends where the next begins, 5:00 to 12:00 to 23:30, and the
                        // last one runs to 5:00 of the following day, which leaves no gap between
                        // days.
                        programme.stop = i + 1 < std::size(starts) ? starts[i + 1].first : DateTime{day.AddDays(1), 5, 0};
                        programme.title = starts[i].second;
                        programme.marks = {"字幕", "生"};
                        onProgramme(programme);
                    }
                }
            }
        }
        return summary;
    }
};

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A UsageError becomes status 2 with its message on the error stream, and other exceptions pass
// through to the test. The settings are looked up in home, so what a test wrote there beforehand
// takes part in the run.
CommandRun RunXmltv(const TempFolder& home, const std::vector<std::string>& arguments, const DateTime& now, FakeStore& store)
{
    std::istringstream in;
    std::ostringstream out, err;
    const FixedClock clock(now);
    const cli::SteadyRunTimer timer;
    cli::CliContext context{home.path(), SettingsFile(home / "iniSRT_V.ini"), clock, timer, in, out, err};
    CommandRun run;
    try {
        // std::ref keeps the notes in the caller's store; a copied FakeStore would take them with
        // it and leave the caller's fields empty.
        run.status = cli::RunXmltvFrom(context, arguments, std::ref(store));
    } catch (const cli::UsageError& error) {
        run.status = 2;
        err << error.what();
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Returns an empty string when both validators accept the file. A DTD that cannot be found is
// returned as a complaint too, so a machine without the package fails the test instead of passing
// it unchecked.
std::string XmltvComplaints(const std::filesystem::path& file)
{
    const ProcessResult dtd = RunExecutable("sh", {"-c", "dpkg -L xmltv-util | grep '/xmltv.dtd$' | head -1"});
    // Keeps the first line without its newline. Empty output gives an empty path, which is the
    // sign of failure here because the pipeline's status is not looked at.
    const std::string path = dtd.out.substr(0, dtd.out.find('\n'));
    if (path.empty())
        return "xmltv-util's DTD not found";
    std::string complaints;
    const ProcessResult tools = RunExecutable("tv_validate_file", {"--dtd-file", path, file.string()});
    if (tools.status != 0)
        complaints += tools.out + tools.err;
    // --dtdvalid names the DTD to check against, so the relative name in the document's DOCTYPE
    // need not resolve from the output folder.
    const ProcessResult lint = RunExecutable("xmllint", {"--noout", "--dtdvalid", path, file.string()});
    if (lint.status != 0)
        complaints += lint.out + lint.err;
    return complaints;
}

constexpr Date kToday{2026, 12, 21};

// With no --region, the chosen region 8 and the marked regions 13 and 47 are joined in ascending
// order, although 47 is marked before 13.
TEST(XmltvCli, AsksForTheDaysAndRegionsAGrabberIsGiven)
{
    TempFolder home;
    const SettingsFile settings(home / "iniSRT_V.ini");
    ASSERT_TRUE(WriteSetting(settings, SettingKey::ChosenRegion, 8));
    ASSERT_TRUE(WriteRegionMarked(settings, 47, true));
    ASSERT_TRUE(WriteRegionMarked(settings, 13, true));

    struct Case {
        std::vector<std::string> arguments;
        DateTime now;
        std::vector<RegionIndex> regions;
        Date from;
        Date to;
    };
    // Without --days the range is eight broadcast days, 12/21 to 12/28. The offset moves the start
    // from the current broadcast day: at 0:30 on 1/1 that day is still 12/31, so offset -1 gives
    // 12/30. Regions given as 47, 1, 47 replace those from the settings and arrive sorted, with
    // the duplicate gone.
    const Case cases[] = {
        {{}, {kToday, 10, 0}, {8, 13, 47}, kToday, {2026, 12, 28}},
        // Before 5:00 the broadcast day is still yesterday's.
        {{"--quiet"}, {kToday, 4, 59}, {8, 13, 47}, {2026, 12, 20}, {2026, 12, 27}},
        {{"--days", "2", "--offset", "1"}, {kToday, 5, 0}, {8, 13, 47}, {2026, 12, 22}, {2026, 12, 23}},
        {{"--offset", "-1", "--days", "1"}, {{2027, 1, 1}, 0, 30}, {8, 13, 47}, {2026, 12, 30}, {2026, 12, 30}},
        {{"--region", "47", "--region", "1", "--region", "47"}, {kToday, 12, 0}, {1, 47}, kToday, {2026, 12, 28}},
        // What programs that run grabbers pass along.
        {{"--config-file", "/nonexistent/grabber.conf", "--debug", "--days", "1"}, {kToday, 12, 0}, {8, 13, 47}, kToday,
         kToday},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        FakeStore store;
        const CommandRun run = RunXmltv(home, c.arguments, c.now, store);
        EXPECT_EQ(run.status, 0) << shown << run.err;
        EXPECT_EQ(store.regions, c.regions) << shown;
        EXPECT_EQ(store.from, c.from) << shown;
        EXPECT_EQ(store.to, c.to) << shown;
        // Turns 2026/12/21 into 20261221. Removing the first separator shifts the rest left, so
        // the second one, at index 7 in the full text, is then at index 6.
        EXPECT_NE(run.out.find("<programme start=\"" + std::string(c.from.ToText()).replace(4, 1, "").replace(6, 1, "")
                               + "050000 +0900\""),
                  std::string::npos)
            << shown;
        // The error stream must be empty exactly when --quiet was given; the other rows have to
        // report something there.
        const bool quiet = std::find(c.arguments.begin(), c.arguments.end(), "--quiet") != c.arguments.end();
        EXPECT_EQ(run.err.empty(), quiet) << shown << run.err;
    }
}

TEST(XmltvCli, AnswersTheGrabberQuestionsAndRefusesWhatItDoesNotKnow)
{
    TempFolder home;
    WriteSetting(SettingsFile(home / "iniSRT_V.ini"), SettingKey::ChosenRegion, 8);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    // Regions 0 and 48 lie just outside the range whose ends, 1 and 47, the test above accepts. A
    // question is answered even after other options, as in the row with --days 3.
    const Case cases[] = {
        {{"--capabilities"}, 0, "baseline\n"},
        {{"--days", "3", "--capabilities"}, 0, "baseline\n"},
        {{"--version"}, 0, "getsorenta-cli xmltv (GetSorenta 0.1)\n"},
        {{"--description"}, 0, "Japan: terrestrial listings from the pages GetSorenta stored\n"},
        {{"--ahdmegkeja"}, 2, ""},
        {{"-d"}, 2, ""},
        {{"listings.xml"}, 2, ""},
        {{"--days"}, 2, ""},
        {{"--days", "0"}, 2, ""},
        {{"--days", "x"}, 2, ""},
        {{"--offset", "1.5"}, 2, ""},
        {{"--region", "48"}, 2, ""},
        {{"--region", "0"}, 2, ""},
        {{"--output", ""}, 2, ""},
    };
    for (const Case& c : cases) {
        // A new store for each row, so the check that regions is empty shows that this row's
        // answer or refusal came before any reading of the store.
        FakeStore store;
        const CommandRun run = RunXmltv(home, c.arguments, {kToday, 12, 0}, store);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        EXPECT_EQ(run.out, c.out) << c.arguments[0];
        EXPECT_TRUE(store.regions.empty()) << c.arguments[0];
        if (c.status == 2) {
            EXPECT_FALSE(run.err.empty());
        }
    }
    // No region given, marked or chosen; no programmes on those days: 1, nothing written.
    TempFolder bare;
    FakeStore store;
    const CommandRun none = RunXmltv(bare, {}, {kToday, 12, 0}, store);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("地域"), std::string::npos) << none.err;
    // From here the store still notes the request but delivers nothing, which separates "no
    // programmes" from "no region" above.
    store.empty = true;
    // The file must keep this content: a run that finds nothing may not truncate or replace an
    // earlier export.
    WriteFileBytes(home / "listings.xml", "earlier");
    const CommandRun nothing = RunXmltv(home, {"--output", (home / "listings.xml").string()}, {kToday, 12, 0}, store);
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(ReadFileBytes(home / "listings.xml"), "earlier");
}

TEST(XmltvCli, WritesAValidDocumentToTheOutputFileWhole)
{
    TempFolder home;
    WriteSetting(SettingsFile(home / "iniSRT_V.ini"), SettingKey::ChosenRegion, 8);
    const std::filesystem::path file = home / "out" / "listings.xml";
    std::filesystem::create_directories(file.parent_path());
    // A longer-lived export already stands at the target, so the run has to replace it and leave
    // none of the old bytes around the new document.
    WriteFileBytes(file, "an earlier export");
    FakeStore store;
    const CommandRun run = RunXmltv(home, {"--days", "2", "--region", "8", "--region", "47", "--output", file.string(), "--quiet"},
                             {kToday, 12, 0}, store);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Also shows that no temporary file stays beside the finished one.
    EXPECT_EQ(SortedFolderEntries(file.parent_path()), std::vector<std::string>{"listings.xml"});
    const std::string document = ReadFileBytes(file);
    EXPECT_EQ(XmltvComplaints(file), "");
    // Four channels, each day's last programme ending at 5:00 where the next day's first begins.
    for (const char* id : {"sakura.8", "kodama.8", "sakura.47", "kodama.47"})
        EXPECT_NE(document.find("<channel id=\"" + std::string(id) + "\">"), std::string::npos) << id;
    EXPECT_NE(document.find("<programme start=\"20261221233000 +0900\" stop=\"20261222050000 +0900\" channel=\"kodama.47\">"),
              std::string::npos);
    // Pins three things at once: the ampersand is escaped, the mark 生 becomes a category while 字幕
    // becomes the subtitles element, and the elements follow in this order.
    EXPECT_NE(document.find("<title lang=\"ja\">昼の &amp; 番組</title>\n    <category lang=\"ja\">生</category>\n"
                            "    <subtitles type=\"onscreen\"/>"),
              std::string::npos);
    std::size_t programmes = 0;
    // The space in the search text keeps closing tags out of the count, and at + 1 moves past the
    // match just found.
    for (std::size_t at = document.find("<programme "); at != std::string::npos; at = document.find("<programme ", at + 1))
        ++programmes;
    // Two regions, two days, two channels and three programmes make 24.
    EXPECT_EQ(programmes, 2u * 2u * 2u * 3u);
    // Without --quiet it says on the error stream what it wrote.
    const CommandRun told = RunXmltv(home, {"--days", "1", "--output", file.string()}, {kToday, 12, 0}, store);
    EXPECT_EQ(told.status, 0);
    EXPECT_NE(told.err.find("6 番組"), std::string::npos) << told.err;
}

// The commands on the store an import of the sample site leaves: the XMLTV tools accept the listing
// and a calendar library reads the events back.
TEST(XmltvCli, ExportsTheSampleSitesStore)
{
    TempFolder home;
    const ProcessResult generated =
        RunProgram("sample-site", {"generate-store", home.path().string(), "--days", "3", "--today", "2026/12/21"});
    ASSERT_EQ(generated.status, 0) << generated.err;
    // Puts --home before the command and runs it through RunCli in this process; ProcessResult
    // merely carries the status and the two streams.
    const auto run = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"--home", home.path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::istringstream in;
        std::ostringstream out, err;
        const FixedClock clock({kToday, 4, 0});  // still the broadcast day of 12/20
        ProcessResult result;
        result.status = cli::RunCli(all, in, out, err, clock, cli::SteadyRunTimer());
        result.out = out.str();
        result.err = err.str();
        return result;
    };
    const std::filesystem::path listings = home / "listings.xml";
    const ProcessResult xmltv = run({"xmltv", "--region", "8", "--region", "47", "--days", "3", "--output", listings.string()});
    ASSERT_EQ(xmltv.status, 0) << xmltv.err;
    EXPECT_EQ(XmltvComplaints(listings), "");
    const std::string document = ReadFileBytes(listings);
    // At 4:00 on 12/21 three days mean 12/20, 12/21 and 12/22, so the listing must hold starts
    // from the first and the last of them.
    EXPECT_NE(document.find("<programme start=\"20261220050000 +0900\""), std::string::npos);
    EXPECT_NE(document.find("<programme start=\"20261222"), std::string::npos);

    const std::filesystem::path calendar = home / "news.ics";
    const ProcessResult ical = run({"ical", "おはようニュース", "--region", "8", "--alarm", "10", "--output", calendar.string()});
    ASSERT_EQ(ical.status, 0) << ical.err;
    const ProcessResult read = ReadCalendarBack(calendar);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("|おはようニュース|"), std::string::npos) << read.out;
    // Ten minutes before the start, written as a negative duration: minus one day plus 23:50 is
    // minus ten minutes.
    EXPECT_NE(read.out.find("-1 day, 23:50:00 DISPLAY"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("(東京)"), std::string::npos) << read.out;
}

}  // namespace
}  // namespace sorenta
