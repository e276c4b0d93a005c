#include "ImportTestSite.h"
#include "import/FetchImage.h"
#include "import/ImportCaptions.h"
#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "import/RewriteSlotPage.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "files/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {
namespace {

using testing::Fault;
using testing::MakeImage;
using testing::MakeSlotPage;
using testing::TestPage;
using testing::TestSite;

constexpr RegionIndex kTokyo = 8;
constexpr RegionIndex kKanagawa = 9;
constexpr RegionIndex kTochigi = 13;
constexpr RegionIndex kGunma = 14;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSetting(settings, SettingKey::ListingsSite, site.Root()); }

    // The path of a slot page on the site, as the import asks for it.
    std::string SlotPath(RegionIndex region, const Date& day, int hour) const
    {
        return SitePageAddress(settings, region, day, hour).substr(site.Root().size());
    }
    std::filesystem::path PagePath(RegionIndex region, const Date& day) const
    {
        return HtmlFolder(home.path()) / LocalPageName(0, region, day);
    }

    // Offers a day: six slot pages, slot i showing images[i]; returns the stored page it must become.
    std::string OfferDay(RegionIndex region, const Date& day, const std::vector<std::vector<std::string>>& images = {})
    {
        std::string expected;
        for (std::size_t i = 0; i < SlotStartHours.size(); ++i) {
            const std::string page = MakeSlotPage(SlotStartHours[i], i < images.size() ? images[i] : std::vector<std::string>{});
            site.Set(SlotPath(region, day, SlotStartHours[i]), page);
            expected += RewriteSlotPage(page, i == 0).section;
        }
        return expected + std::string(kPageTrailer);
    }

    ImportOutcome Import(RegionIndex chosen)
    {
        ImportRun run(home.path(), settings, clock, [&](const std::string& caption) {
            captions.push_back(caption);
            if (onCaption)
                onCaption(*currentRun, caption);
        }, httpOptions);
        run.SetWaitingAfter(waitingAfter);
        run.SetProgressObserver([&](const ImportProgress& step) {
            progress.push_back(step);
            if (onProgress)
                onProgress(*currentRun, step);
        });
        currentRun = &run;
        const ImportOutcome outcome = run.Run(chosen);
        failureDetail = run.FailureDetail();
        currentRun = nullptr;
        return outcome;
    }

    std::vector<std::string> PathsContaining(std::string_view part) const
    {
        std::vector<std::string> found;
        for (const std::string& path : site.Paths())
            if (path.find(part) != std::string::npos)
                found.push_back(path);
        return found;
    }

    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    TestSite site;
    FixedClock clock{Date{2026, 12, 30}, 10};  // the range runs into the next year
    const Date today = clock.Today();
    std::vector<std::string> captions;
    std::function<void(ImportRun&, const std::string&)> onCaption;
    std::vector<ImportProgress> progress;
    std::function<void(ImportRun&, const ImportProgress&)> onProgress;
    std::chrono::milliseconds waitingAfter{3000};
    ImportRun* currentRun = nullptr;
    std::string failureDetail;
    HttpOptions httpOptions = [] {
        HttpOptions options;
        options.lowSpeedTime = std::chrono::seconds(5);
        return options;
    }();
};

TEST_F(ImportTest, StoredPageIsTheRewrittenSectionsAndTheTrailer)
{
    const std::string expected = OfferDay(kTokyo, today, {{"images/ch/nhk.gif"}, {}, {"images/mark/shuwa.gif"}});
    site.Set("/images/ch/nhk.gif", MakeImage("nhk"));
    site.Set("/images/mark/shuwa.gif", MakeImage("shuwa"));
    site.Set("/images/mark/koe.gif", MakeImage("koe"));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today)), expected);
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, today)}));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), MakeImage("nhk"));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "shuwa.gif"), MakeImage("shuwa"));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "koe.gif"), MakeImage("koe"));

    // The probe is a request of its own before the six slots; the images follow the page.
    const std::vector<std::string> day = PathsContaining("/tables/1230/");
    ASSERT_EQ(day.size(), 7u);
    EXPECT_EQ(day[0], SlotPath(kTokyo, today, 5));
    std::vector<std::string> slots(day.begin() + 1, day.end());
    std::vector<std::string> wanted;
    for (int hour : SlotStartHours)
        wanted.push_back(SlotPath(kTokyo, today, hour));
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, wanted);

    // The captions of the offered day: the probe's, then one before each slot.
    const auto first = std::find(captions.begin(), captions.end(), " 東京\r\n 2026/12/30を調査中");
    ASSERT_NE(first, captions.end());
    const std::vector<std::string> dayCaptions(first, first + 7);
    EXPECT_EQ(dayCaptions, (std::vector<std::string>{" 東京\r\n 2026/12/30を調査中", " 東京\r\n 2026/12/30-5を編集中",
                                                     " 東京\r\n 2026/12/30-9を編集中", " 東京\r\n 2026/12/30-13を編集中",
                                                     " 東京\r\n 2026/12/30-17を編集中", " 東京\r\n 2026/12/30-21を編集中",
                                                     " 東京\r\n 2026/12/30-25を編集中"}));
    EXPECT_EQ(*(first + 7), " 東京\r\n 2026/12/31を調査中");
}

TEST_F(ImportTest, DayRangeFollowsCheck1)
{
    struct Case {
        const char* check1;
        int firstOffset;
        std::size_t days;
    };
    for (const Case& c : {Case{"1", -1, 27}, Case{"0", -10, 36}, Case{"2", -10, 36}}) {
        SCOPED_TRACE(c.check1);
        TestSite fresh;
        WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
        WriteSetting(settings, SettingKey::SkipBeforeYesterday, c.check1);
        captions.clear();
        ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
        std::vector<std::string> expected;
        std::vector<std::string> expectedCaptions;
        for (std::size_t i = 0; i < c.days; ++i) {
            const Date day = today.AddDays(c.firstOffset + static_cast<int>(i));
            expected.push_back(SitePageAddress(settings, kTokyo, day, 5).substr(fresh.Root().size()));
            expectedCaptions.push_back(SurveyingCaption(kTokyo, day));
        }
        // The probes go out side by side; the captions come in day order.
        std::vector<std::string> asked = fresh.Paths();
        std::sort(asked.begin(), asked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(captions, expectedCaptions);
        EXPECT_EQ(today.AddDays(c.firstOffset + static_cast<int>(c.days) - 1), today.AddDays(25));
    }
}

TEST_F(ImportTest, Check8AsksForTheOtherFormOfTheSlotPages)
{
    WriteSetting(settings, SettingKey::IepgAddress, "1");
    const std::string expected = OfferDay(kTokyo, today);
    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today)), expected);
    const std::vector<std::string> day = PathsContaining("/tables/1230/");
    ASSERT_EQ(day.size(), 7u);
    for (const std::string& path : day)
        EXPECT_TRUE(path.ends_with("i.html")) << path;
}

TEST_F(ImportTest, Check3KeepsAStoredDayWithoutAnyRequest)
{
    const Date yesterday = today.AddDays(-1);
    for (const char* check3 : {"1", "0"}) {
        SCOPED_TRACE(check3);
        TestSite fresh;
        WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
        WriteSetting(settings, SettingKey::KeepStoredDays, check3);
        std::string expected;
        for (std::size_t i = 0; i < SlotStartHours.size(); ++i) {
            const std::string page = MakeSlotPage(SlotStartHours[i], {});
            fresh.Set(SitePageAddress(settings, kTokyo, yesterday, SlotStartHours[i]).substr(fresh.Root().size()), page);
            expected += RewriteSlotPage(page, i == 0).section;
        }
        expected += kPageTrailer;
        const std::string old(30000, 'o');  // longer than the new page
        WriteFileBytes(PagePath(kTokyo, yesterday), old);

        ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
        std::size_t requestsForYesterday = 0;
        for (const std::string& path : fresh.Paths())
            requestsForYesterday += path.starts_with("/tables/1229/") ? 1 : 0;
        if (std::string(check3) == "1") {
            EXPECT_EQ(requestsForYesterday, 0u);
            EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), old);
            EXPECT_EQ(captions.at(captions.size() - 27), SurveyingCaption(kTokyo, yesterday));
        } else {
            EXPECT_EQ(requestsForYesterday, 7u);
            EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), expected);
        }
    }
}

TEST_F(ImportTest, Check3IsReadAgainForEveryDay)
{
    const Date yesterday = today.AddDays(-1);
    OfferDay(kTokyo, yesterday);
    const std::string expectedToday = OfferDay(kTokyo, today);
    WriteFileBytes(PagePath(kTokyo, yesterday), "kept");
    WriteFileBytes(PagePath(kTokyo, today), "replaced");
    WriteSetting(settings, SettingKey::KeepStoredDays, "1");
    // Turned off while the run is already under way: from today on, stored days are imported again.
    onCaption = [&](ImportRun&, const std::string& caption) {
        if (caption == SurveyingCaption(kTokyo, today))
            WriteSetting(settings, SettingKey::KeepStoredDays, "0");
    };

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), "kept");
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today)), expectedToday);
    EXPECT_TRUE(PathsContaining("/tables/1229/").empty());
    EXPECT_EQ(PathsContaining("/tables/1230/").size(), 7u);
}

TEST_F(ImportTest, MarkImagesAreFetchedAgainForEveryWrittenDay)
{
    // Two offered days whose pages show no image at all.
    OfferDay(kTokyo, today.AddDays(-1));
    OfferDay(kTokyo, today);
    site.Set("/images/mark/shuwa.gif", MakeImage("shuwa"));
    site.Set("/images/mark/koe.gif", MakeImage("koe"));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    // Each written day: the probe, six slots, then the two marks. Days go side by side, but a day's
    // marks are asked for only once its six slot pages are in.
    const std::vector<std::string> paths = site.Paths();
    ASSERT_EQ(paths.size(), 27u + 2 * (6 + 2));
    const auto firstMark = std::find_if(paths.begin(), paths.end(), [](const std::string& path) { return path.starts_with("/images/"); });
    const auto before = [&](const char* day) {
        return std::count_if(paths.begin(), firstMark, [day](const std::string& path) { return path.starts_with(day); });
    };
    EXPECT_GE(std::max(before("/tables/1229/"), before("/tables/1230/")), 7);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/images/mark/koe.gif"), 2);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/images/mark/shuwa.gif"), 2);
    EXPECT_EQ(PathsContaining("/images/").size(), 4u);
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "shuwa.gif"), MakeImage("shuwa"));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "koe.gif"), MakeImage("koe"));
}

TEST_F(ImportTest, ProbeOfExactly20000BytesIsOffered)
{
    for (const std::size_t length : {std::size_t{20000}, std::size_t{19999}}) {
        SCOPED_TRACE(length);
        TestSite fresh;
        WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
        WriteSetting(settings, SettingKey::KeepStoredDays, "0");
        const std::string probe = MakeSlotPage(5, {}, length);
        ASSERT_EQ(probe.size(), length);
        fresh.Set(SitePageAddress(settings, kTokyo, today, 5).substr(fresh.Root().size()), probe);
        std::filesystem::remove(PagePath(kTokyo, today));

        ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
        std::size_t requests = 0;
        for (const std::string& path : fresh.Paths())
            requests += path.starts_with("/tables/1230/") ? 1 : 0;
        EXPECT_EQ(requests, length == 20000 ? 7u : 1u);
        EXPECT_EQ(std::filesystem::exists(PagePath(kTokyo, today)), length == 20000);
    }
}

TEST_F(ImportTest, ImageListFollowsTheListRules)
{
    OfferDay(kTokyo, today,
             {{"images/ch/a.gif", "images/ch/nhk.gif", "images/ch/a.gif"},
              {"images/ch/x.gif"},
              {"images/logo/x.gif"},
              {},
              {},
              {"images/ch/A.GIF", "images/late/only25.gif", "images/ch/nh"}});
    site.Set("/images/ch/x.gif", MakeImage("ch"));
    site.Set("/images/logo/x.gif", MakeImage("logo"));
    site.Set("/images/late/only25.gif", MakeImage("late"));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    // a.gif once (A.GIF begins with it); "nh" begins nhk.gif; the marks always. Fetched side by side,
    // so the order of the requests is not fixed.
    std::vector<std::string> requested = PathsContaining("/images/");
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"/images/ch/a.gif", "/images/ch/nhk.gif", "/images/ch/x.gif",
                                                   "/images/late/only25.gif", "/images/logo/x.gif",
                                                   "/images/mark/koe.gif", "/images/mark/shuwa.gif"}));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "only25.gif"), MakeImage("late"));
    // Two images of one name: the one later in the list stays.
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "x.gif"), MakeImage("logo"));
    // Images the site does not have leave nothing behind.
    EXPECT_EQ(SortedFolderEntries(ImageFolder(home.path())), (std::vector<std::string>{"only25.gif", "x.gif"}));
}

TEST_F(ImportTest, RunCoversTheMarkedRegionsAndTheChosenOneOnceInIndexOrder)
{
    WriteRegionMarked(settings, kTochigi, true);
    WriteRegionMarked(settings, kTokyo, true);
    // A hand-edited mark: the program itself writes only "True" and "False".
    settings.WriteIniString(kRegionMarksSection, RegionAt(kGunma).SiteCode, "true");
    WriteRegionMarked(settings, 10, false);  // 埼玉
    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    // The regions' requests go side by side at the change of region; the captions give the order.
    std::vector<std::string> regions;
    for (const std::string& caption : captions) {
        const std::string name = caption.substr(1, caption.find("\r\n") - 1);
        if (regions.empty() || regions.back() != name)
            regions.push_back(name);
    }
    EXPECT_EQ(regions, (std::vector<std::string>{"東京", "栃木"}));
    EXPECT_EQ(captions.size(), 2 * 27u);
    EXPECT_EQ(site.Paths().size(), 2 * 27u);
    for (const char* code : {"/tokyo/", "/tochigi/"})
        EXPECT_EQ(PathsContaining(code).size(), 27u) << code;
    EXPECT_FALSE(ReadRegionMarkedForImport(settings, kGunma));

    // Not marked at all: the chosen region alone.
    TestSite fresh;
    WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
    WriteRegionMarked(settings, kTochigi, false);
    WriteRegionMarked(settings, kTokyo, false);
    ASSERT_EQ(Import(kKanagawa), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(fresh.Paths().size(), 27u);
    const std::vector<std::string> paths = fresh.Paths();
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                            [](const std::string& path) { return path.find("/kanagawa/") != std::string::npos; }),
              27);
}

TEST_F(ImportTest, ProgressCountsTheDaysTheSiteOffers)
{
    // Of the 27 days of each of two regions the site offers three of Tokyo's and two of Tochigi's; a
    // stored day of Tokyo is kept and fetched not at all.
    WriteRegionMarked(settings, kTochigi, true);
    WriteSetting(settings, SettingKey::KeepStoredDays, "1");
    for (int offset : {0, 1, 2})
        OfferDay(kTokyo, today.AddDays(offset));
    OfferDay(kTokyo, today.AddDays(3));
    WriteFileBytes(PagePath(kTokyo, today.AddDays(3)), "kept page");
    for (int offset : {0, 1})
        OfferDay(kTochigi, today.AddDays(offset));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    ASSERT_FALSE(progress.empty());
    // Before any probe has answered every day counts but the kept one; then the count settles on
    // the offered days.
    EXPECT_EQ(progress.front().daysTotal, 2 * 27 - 1);
    EXPECT_EQ(progress.front().daysDone, 0);
    EXPECT_EQ(progress.back(), (ImportProgress{5, 5, kTochigi, 5, false}));
    int done = 0;
    for (const ImportProgress& step : progress) {
        SCOPED_TRACE(ImportProgressText(step));
        // A day at a time, never more done than there are days, and the region at hand.
        EXPECT_TRUE(step.daysDone == done || step.daysDone == done + 1);
        done = step.daysDone;
        EXPECT_LE(step.daysDone, step.daysTotal);
        EXPECT_TRUE(step.region == kTokyo || step.region == kTochigi);
        EXPECT_EQ(step.pagesWritten, step.daysDone);
    }
    // Once Tokyo's days are done, its count is exact: its probes went out before its pages.
    const auto afterTokyo = std::find_if(progress.begin(), progress.end(),
                                         [](const ImportProgress& step) { return step.daysDone == 3; });
    ASSERT_NE(afterTokyo, progress.end());
    EXPECT_LE(afterTokyo->daysTotal, 3 + 27);
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today.AddDays(3))), "kept page");
}

TEST_F(ImportTest, ProgressSaysWhenTheSiteKeepsTheRunWaiting)
{
    // Today's page of hour 9 sends its headers and then nothing: the run says that it waits, and an
    // abort ends it.
    OfferDay(kTokyo, today);
    site.Set(SlotPath(kTokyo, today, 9), TestPage{200, MakeSlotPage(9, {}), Fault::Stall});
    waitingAfter = std::chrono::milliseconds(300);
    onProgress = [](ImportRun& run, const ImportProgress& step) {
        if (step.waiting)
            run.RequestAbort();
    };
    EXPECT_EQ(Import(kTokyo), ImportOutcome::Stopped);
    const auto waiting = std::find_if(progress.begin(), progress.end(), [](const ImportProgress& step) { return step.waiting; });
    ASSERT_NE(waiting, progress.end());
    EXPECT_EQ(waiting->daysDone, 0);
    EXPECT_TRUE(ImportProgressText(*waiting).ends_with(" 東京 応答待ち")) << ImportProgressText(*waiting);
    // Not before the site had gone quiet.
    EXPECT_FALSE(progress.front().waiting);
}

TEST_F(ImportTest, StopDuringADayCompletesThatDay)
{
    const Date yesterday = today.AddDays(-1);
    WriteRegionMarked(settings, kKanagawa, true);
    WriteRegionMarked(settings, kTochigi, true);
    const std::string expected = OfferDay(kTokyo, yesterday, {{}, {}, {"images/ch/nhk.gif"}, {}, {}, {}});
    OfferDay(kTokyo, today);
    site.Set("/images/ch/nhk.gif", MakeImage("nhk"));
    site.SetLatency(std::chrono::milliseconds(5));
    onCaption = [&](ImportRun& run, const std::string& caption) {
        if (caption == EditingCaption(kTokyo, yesterday, 13))
            run.RequestStop();
    };

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Stopped) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), expected);
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), MakeImage("nhk"));
    // What was fetched ahead (today, the next regions) is thrown away: only the day in progress is written.
    EXPECT_FALSE(std::filesystem::exists(PagePath(kTokyo, today)));
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
    EXPECT_EQ(captions.back(), EditingCaption(kTokyo, yesterday, 25));
}

// A slot page or an image of yesterday trickles; a stop (or an abort) is asked for once the day's
// slot pages are on their way. The transfers never finish, so after the grace they are aborted: the
// run ends stopped, yesterday keeps its earlier page and image, and no temporary file is left.
TEST_F(ImportTest, StopDuringATrickleAbortsTheDayAfterTheGrace)
{
    struct Case {
        const char* name;
        bool image;  // the image trickles, else the slot page of hour 13
        bool abort;  // RequestAbort instead of RequestStop
    };
    const Date yesterday = today.AddDays(-1);
    WriteSetting(settings, SettingKey::KeepStoredDays, "0");
    WriteRegionMarked(settings, kKanagawa, true);
    httpOptions.stopGrace = std::chrono::milliseconds(300);
    for (const Case& c : {Case{"slot, stop", false, false}, Case{"image, stop", true, false},
                          Case{"slot, abort", false, true}}) {
        SCOPED_TRACE(c.name);
        TestSite fresh;
        WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
        for (int hour : SlotStartHours)
            fresh.Set(SitePageAddress(settings, kTokyo, yesterday, hour).substr(fresh.Root().size()),
                      MakeSlotPage(hour, {"images/ch/nhk.gif"}));
        fresh.Set("/images/ch/nhk.gif", MakeImage("new"));
        if (c.image)
            fresh.Set("/images/ch/nhk.gif", TestPage{200, MakeImage("new"), Fault::Trickle});
        else
            fresh.Set(SitePageAddress(settings, kTokyo, yesterday, 13).substr(fresh.Root().size()),
                      TestPage{200, MakeSlotPage(13, {}), Fault::Trickle});
        std::filesystem::remove_all(HtmlFolder(home.path()));
        std::filesystem::remove_all(ImageFolder(home.path()));
        WriteFileBytes(PagePath(kTokyo, yesterday), "earlier page");
        WriteFileBytes(ImageFolder(home.path()) / "nhk.gif", "earlier image");
        onCaption = [&](ImportRun& run, const std::string& caption) {
            if (caption == EditingCaption(kTokyo, yesterday, 5))
                c.abort ? run.RequestAbort() : run.RequestStop();
        };

        EXPECT_EQ(Import(kTokyo), ImportOutcome::Stopped) << failureDetail;
        EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
        EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), "earlier page");
        EXPECT_EQ(SortedFolderEntries(ImageFolder(home.path())), (std::vector<std::string>{"nhk.gif"}));
        EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), "earlier image");
        // The run never got past the day in progress.
        for (const std::string& caption : captions)
            EXPECT_NE(caption.find(" 2026/12/29"), std::string::npos) << caption;
        captions.clear();
    }
}

// The six connections are filled at the start, so the probes of the next days are in flight while
// yesterday's slot pages arrive; a stop then lets yesterday complete and writes nothing after it.
TEST_F(ImportTest, StopWhileLaterDaysAreInFlightWritesNothingAfterTheCurrentDay)
{
    const Date yesterday = today.AddDays(-1);
    WriteRegionMarked(settings, kTochigi, true);
    const std::string expected = OfferDay(kTokyo, yesterday, {{"images/y.gif"}});
    for (int offset = 0; offset <= 3; ++offset)
        OfferDay(kTokyo, today.AddDays(offset), {{"images/later.gif"}});
    OfferDay(kTochigi, yesterday, {{"images/later.gif"}});
    site.Set("/images/y.gif", MakeImage("y"));
    site.Set("/images/later.gif", MakeImage("later"));
    site.SetLatency(std::chrono::milliseconds(20));
    onCaption = [&](ImportRun& run, const std::string& caption) {
        if (caption == EditingCaption(kTokyo, yesterday, 13))
            run.RequestStop();
    };

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Stopped) << failureDetail;
    EXPECT_FALSE(PathsContaining("/tables/1230/").empty());  // today's probe was on its way
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), expected);
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
    EXPECT_EQ(SortedFolderEntries(ImageFolder(home.path())), (std::vector<std::string>{"y.gif"}));
    EXPECT_EQ(captions.back(), EditingCaption(kTokyo, yesterday, 25));
}

// Today's probe fails while yesterday is still in progress: the failure waits for today's turn, so
// yesterday is written, the run then fails once, and nothing after today is shown or written.
TEST_F(ImportTest, AFailureOfAProbeFetchedAheadCountsAtItsTurn)
{
    const Date yesterday = today.AddDays(-1);
    const std::string expected = OfferDay(kTokyo, yesterday, {{"images/y.gif"}});
    OfferDay(kTokyo, today.AddDays(1));
    site.Set(SlotPath(kTokyo, today, 5), TestPage{500, "error"});
    site.Set("/images/y.gif", MakeImage("y"));
    site.SetLatency(std::chrono::milliseconds(20));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Failed);
    EXPECT_NE(failureDetail.find(SlotPath(kTokyo, today, 5)), std::string::npos) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, yesterday)), expected);
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "y.gif"), MakeImage("y"));
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions.back(), SurveyingCaption(kTokyo, today));
    EXPECT_EQ(captions[captions.size() - 2], EditingCaption(kTokyo, yesterday, 25));
}

// Two regions imported in one run, their requests side by side at the change of region: the captions
// are exactly those of the first region's days, then the second's.
TEST_F(ImportTest, CaptionsOfTwoRegionsNeverInterleave)
{
    WriteRegionMarked(settings, kTochigi, true);
    std::vector<std::string> expected;
    for (const RegionIndex region : {kTokyo, kTochigi}) {
        for (int offset = -1; offset <= 25; ++offset) {
            const Date day = today.AddDays(offset);
            expected.push_back(SurveyingCaption(region, day));
            // The last days of Tokyo and the first of Tochigi are offered.
            if ((region == kTokyo && offset >= 23) || (region == kTochigi && offset <= 1)) {
                OfferDay(region, day, {{"images/ch/nhk.gif"}});
                for (int hour : SlotStartHours)
                    expected.push_back(EditingCaption(region, day, hour));
            }
        }
    }
    site.Set("/images/ch/nhk.gif", MakeImage("nhk"));
    site.SetLatency(std::chrono::milliseconds(5));

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())).size(), 6u);
    // Side by side, but never more than six connections to the site.
    EXPECT_GT(site.MaxInFlight(), 1u);
    EXPECT_LE(site.MaxInFlight(), 6u);
}

TEST_F(ImportTest, StopAskedBeforeTheRunIsNotLost)
{
    // The flag is read after region 1 already, so nothing is imported.
    ImportRun run(home.path(), settings, clock, {});
    run.RequestStop();
    EXPECT_EQ(run.Run(kTokyo), ImportOutcome::Stopped);
    EXPECT_TRUE(run.StopRequested());
    EXPECT_TRUE(site.Paths().empty());
}

TEST_F(ImportTest, FailureEndsTheRunAndKeepsTheEarlierPageAndImages)
{
    struct Case {
        const char* name;
        int hour;  // the slot page that fails; 0: the probe, -1: the image
        TestPage failure;
    };
    const std::string body = MakeSlotPage(5, {});
    const std::vector<Case> cases{
        {"probe truncated", 0, TestPage{200, body, Fault::Truncate}},
        {"probe stalls", 0, TestPage{200, body, Fault::Stall}},
        {"probe trickles", 0, TestPage{200, body, Fault::Trickle}},
        {"probe server error", 0, TestPage{500, "error"}},
        {"probe gets no answer", 0, TestPage{200, body, Fault::Drop}},
        {"slot truncated", 17, TestPage{200, body, Fault::Truncate}},
        {"slot stalls", 9, TestPage{200, body, Fault::Stall}},
        {"slot trickles", 13, TestPage{200, body, Fault::Trickle}},
        {"slot server error", 25, TestPage{503, "busy"}},
        {"slot gets no answer", 21, TestPage{200, body, Fault::Drop}},
        {"image trickles", -1, TestPage{200, MakeImage("new"), Fault::Trickle}},
    };
    // A trickle passes the low-speed limit; the deadline of every transfer ends it.
    httpOptions.transferTimeout = std::chrono::milliseconds(1500);
    WriteSetting(settings, SettingKey::KeepStoredDays, "0");
    WriteRegionMarked(settings, kKanagawa, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSite fresh;
        WriteSetting(settings, SettingKey::ListingsSite, fresh.Root());
        const std::string root = fresh.Root();
        for (int hour : SlotStartHours)
            fresh.Set(SitePageAddress(settings, kTokyo, today, hour).substr(root.size()),
                      MakeSlotPage(hour, {"images/ch/nhk.gif"}));
        fresh.Set("/images/ch/nhk.gif", MakeImage("new"));
        const std::string failing = c.hour < 0 ? std::string("/images/ch/nhk.gif")
                                               : SitePageAddress(settings, kTokyo, today, c.hour == 0 ? 5 : c.hour).substr(root.size());
        fresh.Set(failing, c.failure);
        std::filesystem::remove_all(HtmlFolder(home.path()));
        WriteFileBytes(PagePath(kTokyo, today), "earlier page");
        WriteFileBytes(ImageFolder(home.path()) / "nhk.gif", "earlier image");

        EXPECT_EQ(Import(kTokyo), ImportOutcome::Failed);
        EXPECT_FALSE(failureDetail.empty());
        EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today)), "earlier page");
        EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, today)}));
        EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), "earlier image");
        EXPECT_EQ(SortedFolderEntries(ImageFolder(home.path())), (std::vector<std::string>{"nhk.gif"}));
        // The run ended with the failing day: no later day was shown or written.
        EXPECT_NE(captions.back().find(" 2026/12/30"), std::string::npos) << captions.back();
        for (const std::string& caption : captions)
            EXPECT_EQ(caption.find("2026/12/31"), std::string::npos) << caption;
        captions.clear();
    }
}

TEST_F(ImportTest, NoConnectionFailsTheRun)
{
    const testing::RefusingPort refusing;
    WriteSetting(settings, SettingKey::ListingsSite, refusing.Root());
    EXPECT_EQ(Import(kTokyo), ImportOutcome::Failed);
    EXPECT_TRUE(std::filesystem::is_empty(HtmlFolder(home.path())));
    EXPECT_EQ(captions, (std::vector<std::string>{SurveyingCaption(kTokyo, today.AddDays(-1))}));
}

TEST_F(ImportTest, AddressesThatAreNotWebAddressesAreNotAskedFor)
{
    OfferDay(kTokyo, today);
    // The scheme is compared exactly: with the root in capitals every probe has length 0.
    WriteSetting(settings, SettingKey::ListingsSite, "HTTP" + site.Root().substr(4));
    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(captions.size(), 27u);
    EXPECT_TRUE(site.Paths().empty());
    EXPECT_TRUE(std::filesystem::is_empty(HtmlFolder(home.path())));
}

TEST_F(ImportTest, FailedImageKeepsTheEarlierCopyAndIsNotReported)
{
    OfferDay(kTokyo, today, {{"images/ch/nhk.gif", "images/ch/gone.gif"}});
    site.Set("/images/ch/nhk.gif", TestPage{200, MakeImage("new nhk"), Fault::Truncate});
    site.Set("/images/mark/koe.gif", MakeImage("koe"));
    WriteFileBytes(ImageFolder(home.path()) / "nhk.gif", "earlier nhk");
    WriteFileBytes(ImageFolder(home.path()) / "gone.gif", "earlier gone");

    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_TRUE(std::filesystem::exists(PagePath(kTokyo, today)));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), "earlier nhk");
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "gone.gif"), "earlier gone");  // a 404 is no image
    EXPECT_EQ(SortedFolderEntries(ImageFolder(home.path())), (std::vector<std::string>{"gone.gif", "koe.gif", "nhk.gif"}));
}

TEST_F(ImportTest, UnwritableHtmlFolderFailsTheRun)
{
    OfferDay(kTokyo, today.AddDays(-1));
    const std::filesystem::path html = HtmlFolder(home.path());
    if (::geteuid() == 0) {
        // Permissions do not hold for root; a file in the folder's place refuses every page file.
        WriteFileBytes(html, "not a folder");
    } else {
        std::filesystem::create_directories(html);
        std::filesystem::permissions(html, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    EXPECT_EQ(Import(kTokyo), ImportOutcome::Failed);
    EXPECT_NE(failureDetail.find(LocalPageName(0, kTokyo, today.AddDays(-1))), std::string::npos) << failureDetail;
    EXPECT_EQ(captions.back(), EditingCaption(kTokyo, today.AddDays(-1), 25));
}

// Nothing half-written is ever stored, so the message keeps the user's pages and only says what to try.
TEST(ImportFailureMessage, SaysTheStoredPagesStayAndWhatToTry)
{
    EXPECT_EQ(ImportFailureMessage(),
              "通信状態に問題がある可能性があります。\r\nこれまでに保存したページはそのまま残っています。\r\n"
              "時間をおいて再度実施するか、設定の番組表サイトを確認して下さい");
}

TEST(ImageFileName, AcceptsOnlyPlainNamesOfWebAddresses)
{
    struct Case {
        const char* address;
        const char* name;
    };
    for (const Case& c : {Case{"http://site/images/mark/koe.gif", "koe.gif"}, Case{"https://site/a/b/c.gif", "c.gif"},
                          Case{"HTTP://site/images/koe.gif", ""}, Case{"ftp://site/koe.gif", ""},
                          Case{"http://site/images/", ""}, Case{"http://site/images/.", ""},
                          Case{"http://site/images/..", ""}, Case{"http://site/images/a\\b.gif", ""},
                          Case{"http://site/images/..\\..\\x.gif", ""}, Case{"http://site/images/c:x.gif", ""},
                          Case{"http://site/images/a\nb.gif", ""}, Case{"http://site/images/..gif", "..gif"},
                          // The name a browser showing the stored page asks the file system for.
                          Case{"http://site/images/\x95\x5C.gif", "\xE8\xA1\xA8.gif"},
                          Case{"http://site/images/\x83\x5C\x83\x5C.gif", "\xE3\x82\xBD\xE3\x82\xBD.gif"},
                          Case{"http://site/images/a b.gif", "a b.gif"}, Case{"http://site/images/c%20d.gif", "c d.gif"},
                          Case{"http://site/images/e%E8%A1%A8.gif", "e\xE8\xA1\xA8.gif"},
                          Case{"http://site/images/x.gif?v=2", "x.gif"}, Case{"http://site/images/h#i.gif", "h"},
                          Case{"http://site/images/\xFF\xFE.gif", "\xFF\xFE.gif"},
                          Case{"http://site/images/a%2Fb.gif", ""}, Case{"http://site/images/%2E%2E", ""},
                          Case{"http://site/images/a%00.gif", ""}, Case{"http://site/images/a%5Cb.gif", ""},
                          Case{"http://site/images/?x", ""}}) {
        EXPECT_EQ(ImageFileName(c.address), c.name) << c.address;
    }
}

TEST(ImageRequestAddress, ThePathInUtf8AndTheQueryAsItIs)
{
    EXPECT_EQ(ImageRequestAddress("http://site/images/a.gif"), "http://site/images/a.gif");
    EXPECT_EQ(ImageRequestAddress("http://site/\x94\xd4\x91\x67/\x95\x5C.gif?n=\x95\x5C"),
              "http://site/\xE7\x95\xAA\xE7\xB5\x84/\xE8\xA1\xA8.gif?n=\x95\x5C");
    EXPECT_EQ(ImageRequestAddress("http://site/images/\xFF.gif"), "http://site/images/\xFF.gif");
}

TEST(FetchImage, StoresUnderTheLastSegmentAndRefusesBadNames)
{
    TempFolder folder;
    TestSite site;
    site.Set("/images/mark/koe.gif", MakeImage("koe"));
    site.Set("/images/", MakeImage("index"));
    HttpClient http;
    EXPECT_EQ(FetchImage(http, folder.path(), site.Root() + "/images/mark/koe.gif"), "koe.gif");
    EXPECT_EQ(ReadFileBytes(folder / "koe.gif"), MakeImage("koe"));
    EXPECT_EQ(FetchImage(http, folder.path(), site.Root() + "/images/"), "");
    EXPECT_EQ(FetchImage(http, folder.path(), "HTTP" + site.Root().substr(4) + "/images/mark/koe.gif"), "");
    EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/images/mark/koe.gif"}));
    EXPECT_EQ(ListOrdinaryFiles(folder.path()), (std::vector<std::string>{"koe.gif"}));
}

TEST(FetchImage, NamesUpToTheLongestTheFileSystemTakes)
{
    TempFolder folder;
    TestSite site;
    HttpClient http;
    for (const std::size_t length : {244u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".gif";
        site.Set("/images/" + name, MakeImage(std::to_string(length)));
        EXPECT_EQ(FetchImage(http, folder.path(), site.Root() + "/images/" + name), name);
        EXPECT_EQ(ReadFileBytes(folder / name), MakeImage(std::to_string(length))) << length;
    }
    EXPECT_EQ(ListOrdinaryFiles(folder.path()).size(), 3u);
    EXPECT_EQ(SortedFolderEntries(folder.path()).size(), 3u);
}

// A page in Shift_JIS shows "images/表.gif" and "images/a b.gif": the site is asked for them as a
// browser would ask (the path in UTF-8, percent-encoded), and they are stored under the names the
// browser asks for when it shows the stored page.
TEST_F(ImportTest, ImageNamesInCodePage932AndWithBlanksAreStoredAsTheBrowserAsksForThem)
{
    const std::string expected = OfferDay(kTokyo, today, {{"images/\x95\x5C.gif", "images/a b.gif"}});
    site.Set("/images/\xE8\xA1\xA8.gif", MakeImage("hyo"));
    site.Set("/images/a b.gif", MakeImage("blank"));
    ASSERT_EQ(Import(kTokyo), ImportOutcome::Completed) << failureDetail;
    EXPECT_EQ(ReadFileBytes(PagePath(kTokyo, today)), expected);
    EXPECT_NE(expected.find("../image/\x95\x5C.gif"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "\xE8\xA1\xA8.gif"), MakeImage("hyo"));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "a b.gif"), MakeImage("blank"));
}

}  // namespace
}  // namespace sorenta
