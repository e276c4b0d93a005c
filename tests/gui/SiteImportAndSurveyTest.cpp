// The import work of the main window against the sample site, and against a site that trickles:
// which stop requests count.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "core/ImportTestSite.h"
#include "support/SampleSite.h"
#endif
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/TempFolder.h"
#include "viewer/SiteImportAndSurvey.h"

#include <QtTest>

using namespace sorenta;

namespace {

constexpr RegionIndex kTokyo = 8;
const Date kToday{2003, 11, 13};

std::size_t CountProbes(const std::vector<std::string>& log)
{
    std::size_t probes = 0;
    for (const std::string& line : log)
        probes += line.ends_with("/05.html") ? 1 : 0;
    return probes;
}

// A program folder whose listings site is a sample site with the given window.
struct WorkOnSampleSite {
    explicit WorkOnSampleSite(std::vector<std::string> siteArguments)
        : site([&] {
              siteArguments.insert(siteArguments.begin(), {"--today", kToday.ToText()});
              return siteArguments;
          }())
    {
        WriteSetting(settings, SettingKey::ListingsSite, site.RootAddress());
    }

    SampleSite site;
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    FixedClock clock{kToday, 10};
    SiteImportAndSurvey work{home.path(), settings, clock};
};

// A program folder whose listings site offers yesterday alone, with pages of the site's shape that
// show one logo; the slot page of `faultyHour` breaks with the fault.
struct WorkOnFaultySite {
    WorkOnFaultySite(int faultyHour, testing::Fault fault)
    {
        WriteSetting(settings, SettingKey::ListingsSite, site.Root());
        for (const int hour : SlotStartHours)
            site.Set(SitePageAddress(settings, kTokyo, kToday.AddDays(-1), hour).substr(site.Root().size()),
                     testing::TestPage{200, testing::MakeSlotPage(hour, {"images/ch/nhk.gif"}),
                                       hour == faultyHour ? fault : testing::Fault::None});
        site.Set("/images/ch/nhk.gif", testing::MakeImage("nhk"));
    }

    testing::TestSite site;
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    FixedClock clock{kToday, 10};
    SiteImportAndSurvey work{home.path(), settings, clock};
};

}  // namespace

class SiteImportAndSurveyTest : public QObject {
    Q_OBJECT

private slots:
    void stopAfterARunEndedDoesNotStopTheNextRun()
    {
        WorkOnSampleSite fixture({"--from", "100", "--to", "100"});
        auto& [site, home, settings, clock, work] = fixture;

        // A stop click that arrives when the previous run has just ended ...
        work.RequestStop();
        // ... is forgotten when the window starts the next run, which then visits all 27 days.
        work.StartingImport();
        std::vector<ImportProgress> reports;
        QCOMPARE(work.Import(kTokyo, [](const std::string&) {}, [&](const ImportProgress& progress) { reports.push_back(progress); }),
                 std::string());
        QCOMPARE(CountProbes(site.LogLines()), std::size_t(27));
        // At the start every day may be offered; the probes tell that none is, so none counts.
        QVERIFY(reports.size() >= 2);
        QCOMPARE(reports.front().daysTotal, 27);
        QCOMPARE(reports.back().daysTotal, 0);
        for (const ImportProgress& report : reports) {
            QCOMPARE(report.daysDone, 0);
            QCOMPARE(report.region, kTokyo);
            QCOMPARE(report.pagesWritten, 0);
        }
    }

    void stopAskedForAfterTheStartIsKept()
    {
        WorkOnSampleSite fixture({});
        auto& [site, home, settings, clock, work] = fixture;

        // The stop comes while the run is being set up: the run reads it after region 1, before it
        // reaches Tokyo, so nothing is asked of the site.
        work.StartingImport();
        work.RequestStop();
        QCOMPARE(work.Import(kTokyo, [](const std::string&) {}, {}), std::string());
        QCOMPARE(CountProbes(site.LogLines()), std::size_t(0));
        QVERIFY(!std::filesystem::exists(HtmlFolder(home.path()) / LocalPageName(0, kTokyo, kToday.AddDays(-1))));
    }

    void stopWhileTheSiteTricklesEndsTheRunWithoutTheDay()
    {
        // Yesterday's slot page of hour 9 trickles: the day never finishes, so the stop aborts it after
        // its grace (which is what lets a closing window close).
        WorkOnFaultySite fixture(9, testing::Fault::Trickle);
        auto& [site, home, settings, clock, work] = fixture;
        const std::filesystem::path page = HtmlFolder(home.path()) / LocalPageName(0, kTokyo, kToday.AddDays(-1));
        WriteSetting(settings, SettingKey::KeepStoredDays, "0");
        std::filesystem::create_directories(page.parent_path());
        WriteFileBytes(page, "earlier page");
        work.StartingImport();
        const std::string failure = work.Import(kTokyo, [&](const std::string& caption) {
            if (caption.ends_with("-5を編集中"))
                work.RequestStop();
        }, {});
        QCOMPARE(failure, std::string());
        QCOMPARE(ReadFileBytes(page), std::string("earlier page"));
        QCOMPARE(SortedFolderEntries(page.parent_path()), std::vector<std::string>{page.filename().string()});
        // Nothing after the day in progress was written.
        QCOMPARE(SortedFolderEntries(ImageFolder(home.path())), std::vector<std::string>{});
    }
};

QTEST_GUILESS_MAIN(SiteImportAndSurveyTest)
#include "SiteImportAndSurveyTest.moc"
