// The import against the bundled sample site, on a free loopback port, with a fresh program folder.
#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "import/RewriteSlotPage.h"
#include "import/SiteSurvey.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "files/FileSystem.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/SampleSite.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace sorenta {
namespace {

// This is the row of the region table, not the prefecture number: row 8 has the site code "tokyo"
// and prefecture code 13.
constexpr RegionIndex kTokyo = 8;
const Date kToday{2026, 12, 30};
const std::string kTodayText = kToday.ToText();

class ImportEndToEndTest : public ::testing::Test {
protected:
    void UseSite(const SampleSite& site) { WriteSetting(settings, SettingKey::ListingsSite, site.RootAddress()); }

    // Each call starts a new ImportRun on the same home folder, so pages stored by an earlier call
    // are still there for the next one. The failure detail is copied out because the run ends with
    // this call; an assertion prints it only after Import() has returned.
    ImportOutcome Import()
    {
        ImportRun run(home.path(), settings, clock, {});
        const ImportOutcome outcome = run.Run(kTokyo);
        failureDetail = run.FailureDetail();
        return outcome;
    }

    std::filesystem::path PagePath(const Date& day) const { return HtmlFolder(home.path()) / LocalPageName(0, kTokyo, day); }

    static std::size_t CountStartingWith(const std::vector<std::string>& lines, std::string_view prefix)
    {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
    }

    // Site addresses carry month and day without the year, so 2026/12/30 gives "/tables/1230/".
    // That is 13 characters and the closing zero, which fits the 16 of the buffer.
    static std::string DayPrefix(const Date& day)
    {
        char text[16];
        std::snprintf(text, sizeof text, "/tables/%02d%02d/", day.month, day.day);
        return text;
    }

    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    FixedClock clock{kToday, 12};
    std::string failureDetail;
};

TEST_F(ImportEndToEndTest, StoredPagesAreTheRewrittenSlotPagesAndTheTrailer)
{
    SampleSite site({"--today", kTodayText});
    UseSite(site);
    ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;

    // The window yesterday .. today + 7 is stored, nothing else.
    std::vector<std::string> expectedPages;
    // Nine names, from 0820261229.htm over the year's end to 0820270106.htm. Year, month and day
    // have fixed widths, so names built in date order are also in sorted order and can be compared
    // with the folder's entries directly.
    for (int offset = -1; offset <= 7; ++offset)
        expectedPages.push_back(LocalPageName(0, kTokyo, kToday.AddDays(offset)));
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), expectedPages);

    // Take the log before the fetches below: they ask the same site for 3 x 6 slot pages, which
    // would otherwise be counted with the import's 81 requests.
    const std::vector<std::string> log = site.LogLines();
    HttpClient http;
    for (int offset : {-1, 3, 7}) {
        const Date day = kToday.AddDays(offset);
        std::string expected;
        // A stored day is the sections of its slots in the order of SlotStartHours, then the
        // trailer once. Only the first slot is rewritten with a true second argument.
        for (std::size_t i = 0; i < SlotStartHours.size(); ++i) {
            const HttpResponse slot = http.Fetch(SitePageAddress(settings, kTokyo, day, SlotStartHours[i]));
            ASSERT_TRUE(slot.IsSuccess());
            expected += RewriteSlotPage(slot.body, i == 0).section;
        }
        expected += kPageTrailer;
        EXPECT_EQ(ReadFileBytes(PagePath(day)), expected) << day.ToText();
    }

    // 27 probes and six slot pages for each of the 9 offered days; every stored image is a GIF.
    EXPECT_EQ(CountStartingWith(log, "/tables/"), 27 + 9 * 6u);
    const std::filesystem::path images = ImageFolder(home.path());
    for (const std::string_view path : {SampleSite::kEarlySlotOnlyImage, SampleSite::kLateSlotOnlyImage,
                                        std::string_view("/images/mark/shuwa.gif"), std::string_view("/images/mark/koe.gif")}) {
        const std::string name(path.substr(path.rfind('/') + 1));
        EXPECT_TRUE(ReadFileBytes(images / name).starts_with("GIF")) << name;
    }
    // a.gif and A.GIF reach the day's list once: only the one the earlier slot shows is fetched.
    EXPECT_EQ(CountStartingWith(log, SampleSite::kLowerCaseImage), 9u);
    // The nine fetches above are one for each stored day: repeats are dropped within a day's list,
    // not across days.
    EXPECT_EQ(CountStartingWith(log, SampleSite::kUpperCaseImage), 0u);
    // The page still finds its picture under the spelling it uses.
    const std::string lower(SampleSite::kLowerCaseImage.substr(SampleSite::kLowerCaseImage.rfind('/') + 1));
    const std::string upper(SampleSite::kUpperCaseImage.substr(SampleSite::kUpperCaseImage.rfind('/') + 1));
    // Two empty results would also compare equal, so the lower-case file must first be shown to
    // hold a picture.
    ASSERT_TRUE(ReadFileBytes(images / lower).starts_with("GIF"));
    EXPECT_EQ(ReadFileBytes(images / upper), ReadFileBytes(images / lower));
}

TEST_F(ImportEndToEndTest, Check1ChoosesTheFirstDayAndCheck3KeepsStoredDays)
{
    struct Case {
        const char* check1;
        std::size_t probes;
        int firstOffset;
    };
    // "1" starts at yesterday, so -1 to 25 makes 27 days; "0" starts ten days back, so -10 to 25
    // makes 36.
    for (const Case& c : {Case{"1", 27, -1}, Case{"0", 36, -10}}) {
        SCOPED_TRACE(c.check1);
        // The site offers only day 100, which is outside both ranges. No probe finds a day, so the
        // log holds just the probes, and nothing is stored that the second case could skip.
        SampleSite site({"--today", kTodayText, "--from", "100", "--to", "100"});
        UseSite(site);
        WriteSetting(settings, SettingKey::SkipBeforeYesterday, c.check1);
        ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;
        // The probes go out side by side: one for every day of the range.
        const std::vector<std::string> log = site.LogLines();
        ASSERT_EQ(log.size(), c.probes);
        // The log holds paths, so the root is cut off the address. Each day's probe is its page
        // for hour 5 and must appear once; together with the total this rules out other requests.
        for (int offset = c.firstOffset; offset <= 25; ++offset)
            EXPECT_EQ(std::count(log.begin(), log.end(), SitePageAddress(settings, kTokyo, kToday.AddDays(offset), 5).substr(site.RootAddress().size())), 1)
                << offset;
    }
    WriteSetting(settings, SettingKey::SkipBeforeYesterday, "1");

    // A second run with "check3" at 1 asks nothing about a stored day; at 0 it imports it again.
    SampleSite site({"--today", kTodayText, "--from", "0", "--to", "1"});
    UseSite(site);
    ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;
    const std::size_t firstRun = site.LogLines().size();
    ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;
    const std::vector<std::string> log = site.LogLines();
    const std::vector<std::string> second(log.begin() + static_cast<std::ptrdiff_t>(firstRun), log.end());
    // The 27 days less the two stored ones leave 25 probes.
    EXPECT_EQ(second.size(), 25u);
    EXPECT_EQ(CountStartingWith(second, DayPrefix(kToday)), 0u);
    EXPECT_EQ(CountStartingWith(second, DayPrefix(kToday.AddDays(1))), 0u);

    WriteSetting(settings, SettingKey::KeepStoredDays, "0");
    // The marker replaces a stored page, so an ending with the trailer shows that the third run
    // wrote the day again.
    WriteFileBytes(PagePath(kToday), "old");
    ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;
    EXPECT_TRUE(ReadFileBytes(PagePath(kToday)).ends_with(kPageTrailer));
}

TEST_F(ImportEndToEndTest, ProbeThreshold)
{
    for (const char* length : {"20000", "19999"}) {
        SCOPED_TRACE(length);
        SampleSite site({"--today", kTodayText, "--from", "0", "--to", "0", "--probe-length", length});
        UseSite(site);
        // Stored days are kept, so with the first pass's page still in place the second pass would
        // skip the probe and find the page there.
        std::filesystem::remove_all(HtmlFolder(home.path()));
        ASSERT_EQ(Import(), ImportOutcome::Completed) << failureDetail;
        EXPECT_EQ(std::filesystem::exists(PagePath(kToday)), std::string(length) == "20000");
        // An accepted day costs one probe and six slot pages, 7 requests; a probe of 19999 ends
        // the day after 1.
        EXPECT_EQ(CountStartingWith(site.LogLines(), DayPrefix(kToday)), std::string(length) == "20000" ? 7u : 1u);
    }
}

TEST_F(ImportEndToEndTest, SurveyReportsTheOfferedWindow)
{
    SampleSite site({"--today", kTodayText, "--from", "-1", "--to", "8"});
    UseSite(site);
    SurveyResult result = RunSiteSurvey(settings, clock, kTokyo, {});
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.report, "2026/12/29から\r\n2027/01/07まであります");
    EXPECT_EQ(site.LogLines().size(), 31u);

    SampleSite empty({"--today", kTodayText, "--from", "16", "--to", "30"});
    UseSite(empty);
    result = RunSiteSurvey(settings, clock, kTokyo, {});
    EXPECT_FALSE(result.failed);
    // Days 16 to 30 lie beyond what the survey finds. That is no failure: both dates stay empty
    // while the fixed words and the line break remain.
    EXPECT_EQ(result.report, "から\r\nまであります");
}

TEST_F(ImportEndToEndTest, CommandLineImportFillsANewStore)
{
    SampleSite site({"--today", kTodayText});
    const std::string homeText = home.path().string();
    ASSERT_EQ(RunCliInProcess({"--home", homeText, "ini", "set", "Site", "listings", site.RootAddress()}).status, 0);
    ASSERT_EQ(RunCliInProcess({"--home", homeText, "ini", "set", "Past", "place", "8"}).status, 0);

    const ProcessResult imported = RunCliInProcess({"--home", homeText, "import", "--today", kTodayText});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(ListOrdinaryFiles(HtmlFolder(home.path())).size(), 9u);
    EXPECT_GT(ListOrdinaryFiles(ImageFolder(home.path())).size(), 10u);

    const ProcessResult surveyed = RunCliInProcess({"--home", homeText, "survey", "--today", kTodayText});
    EXPECT_EQ(surveyed.status, 0) << surveyed.err;
    // The command prints plain line feeds and one more at the end, where RunSiteSurvey returns a
    // carriage return and line feed between the lines.
    EXPECT_EQ(surveyed.out, "2026/12/29から\n2027/01/06まであります\n");
}

TEST_F(ImportEndToEndTest, CommandLineImportIntoAnUnwritableHtmlFolderFails)
{
    SampleSite site({"--today", kTodayText});
    UseSite(site);
    const std::filesystem::path html = HtmlFolder(home.path());
    if (::geteuid() == 0) {
        WriteFileBytes(html, "not a folder");  // root writes through permissions
    } else {
        std::filesystem::create_directories(html);
        // Read and search rights let the import enter and list the folder, but no file can be
        // created in it.
        std::filesystem::permissions(html, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    const ProcessResult result =
        RunProgram("getsorenta-cli", {"--home", home.path().string(), "import", "--region", "8", "--today", kTodayText});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("通信状態に問題がある可能性があります。\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("設定の番組表サイトを確認して下さい\n"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace sorenta
