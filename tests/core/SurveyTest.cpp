/*
 * Runs the site survey against a local test site and checks its report, its progress texts and the
 * pages it asks for. The fixture writes the site's root into the settings, and a test then places
 * pages with Offer and calls Survey, which collects the progress texts afresh. The clock is fixed,
 * so each offset from today is a known date. A day counts as offered when its page for hour 5 is
 * longer than 20000 bytes.
 */
#include "ImportTestSite.h"
#include "import/SiteSurvey.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

using testing::Fault;
using testing::MakeSlotPage;
using testing::TestPage;
using testing::TestSite;

constexpr RegionIndex kTokyo = 8;

class SurveyTest : public ::testing::Test {
protected:
    // Offer and the survey both build addresses from this setting, so it has to be in place before
    // a test body runs.
    void SetUp() override { WriteSetting(settings, SettingKey::ListingsSite, site.Root()); }

    // Both offsets are included. The default length is the smallest that counts as offered.
    void Offer(int fromOffset, int toOffset, std::size_t length = 20001)
    {
        for (int offset = fromOffset; offset <= toOffset; ++offset)
            site.Set(SitePageAddress(settings, kTokyo, today.AddDays(offset), 5).substr(site.Root().size()),
                     MakeSlotPage(5, {}, length));
    }

    SurveyResult Survey(RegionIndex region = kTokyo)
    {
        progress.clear();
        HttpOptions options;
        options.lowSpeedTime = std::chrono::seconds(5);
        return RunSiteSurvey(settings, clock, region, [&](const std::string& text) { progress.push_back(text); },
                             options);
    }

    // The order of these members matters: the settings path is made from home, and today is read
    // from clock.
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    TestSite site;
    FixedClock clock{Date{2027, 1, 3}, 23};
    const Date today = clock.Today();
    std::vector<std::string> progress;
};

TEST_F(SurveyTest, ReportsTheFirstAndLastOfferedDay)
{
    // Today is 2027/01/03, so offsets -1 and 8 are the 2nd and the 11th.
    Offer(-1, 8);
    const SurveyResult result = Survey();
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.report, "2027/01/02から\r\n2027/01/11まであります");
}

TEST_F(SurveyTest, ProbesThe31DaysInOrderAndFindsTheEnds)
{
    Offer(-15, -15);
    Offer(15, 15);
    // Days 16 away lie just outside the probed range. Were they probed, the report would begin at
    // 2026/12/18 and end at 2027/01/19.
    Offer(-16, -16);
    Offer(16, 16);
    const SurveyResult result = Survey();
    EXPECT_EQ(result.report, "2026/12/19から\r\n2027/01/18まであります");
    std::vector<std::string> expectedProgress;
    std::vector<std::string> expectedPaths;
    for (int offset = -15; offset <= 15; ++offset) {
        expectedProgress.push_back(today.AddDays(offset).ToText() + "を調査中");
        expectedPaths.push_back(SitePageAddress(settings, kTokyo, today.AddDays(offset), 5).substr(site.Root().size()));
    }
    EXPECT_EQ(progress, expectedProgress);
    std::vector<std::string> paths = site.Paths();
    // The progress texts are compared in order, but the requested paths only as a sorted list, so
    // each page must be asked for exactly once.
    std::sort(paths.begin(), paths.end());
    std::sort(expectedPaths.begin(), expectedPaths.end());
    EXPECT_EQ(paths, expectedPaths);
}

TEST_F(SurveyTest, NothingOfferedGivesTheBareReport)
{
    // Length 0 must come first: it stands for placing no pages, and pages placed by the second
    // round would stay on the site.
    for (const std::size_t length : {std::size_t{0}, std::size_t{20000}}) {
        SCOPED_TRACE(length);
        if (length > 0)
            Offer(-15, 15, length);  // exactly 20000 is not enough for the survey
        const SurveyResult result = Survey();
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(result.report, "から\r\nまであります");
    }
    // No region: the addresses carry an empty site code, and nothing is offered under it.
    EXPECT_EQ(Survey(0).report, "から\r\nまであります");
}

TEST_F(SurveyTest, AddressesThatAreNotWebAddressesAreNotAskedFor)
{
    Offer(-15, 15);
    // The scheme is compared exactly, so a root in capitals gives length 0 for every day.
    WriteSetting(settings, SettingKey::ListingsSite, "HTTP" + site.Root().substr(4));
    const SurveyResult result = Survey();
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.report, "から\r\nまであります");
    // Each of the 31 days is still announced, although no request reaches the site.
    EXPECT_EQ(progress.size(), 31u);
    EXPECT_EQ(progress.back(), today.AddDays(15).ToText() + "を調査中");
    EXPECT_TRUE(site.Paths().empty());
}

TEST_F(SurveyTest, TransportFailureEndsTheSurvey)
{
    Offer(-15, 15);
    // This replaces the good page that Offer placed for the same address, so it has to come after
    // it.
    site.Set(SitePageAddress(settings, kTokyo, today.AddDays(2), 5).substr(site.Root().size()),
             TestPage{200, MakeSlotPage(5, {}), Fault::Truncate});
    const SurveyResult result = Survey();
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.report.empty());
    EXPECT_NE(result.detail.find("/05.html"), std::string::npos);
    // A day is announced before its page is fetched, so the last text names the failing day and
    // shows that no later day was begun.
    EXPECT_EQ(progress.back(), today.AddDays(2).ToText() + "を調査中");
}

}  // namespace
}  // namespace sorenta
