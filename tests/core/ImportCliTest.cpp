#include "ImportTestSite.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ListingRunOptions.h"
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

#include <chrono>
#include <csignal>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sorenta {
namespace {

using testing::MakeImage;
using testing::MakeSlotPage;
using testing::TestSite;

constexpr RegionIndex kTokyo = 8;
const Date kToday{2026, 12, 30};

// A run timer that moves on by a fixed step at every reading.
class SteppingTimer final : public cli::RunTimer {
public:
    explicit SteppingTimer(std::chrono::milliseconds step) : step_(step) {}
    std::chrono::milliseconds Now() const override { return step_ * readings_++; }

private:
    std::chrono::milliseconds step_;
    mutable int readings_ = 0;
};

class ImportCliTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSetting(settings, SettingKey::ListingsSite, site.Root()); }

    void OfferDay(const Date& day)
    {
        for (int hour : SlotStartHours)
            site.Set(SitePageAddress(settings, kTokyo, day, hour).substr(site.Root().size()),
                     MakeSlotPage(hour, {"images/ch/nhk.gif"}));
    }

    ProcessResult Cli(std::vector<std::string> arguments, const cli::RunTimer& timer = cli::SteadyRunTimer())
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        return RunCliInProcess(arguments, {}, timer);
    }

    std::filesystem::path PagePath(const Date& day) const
    {
        return HtmlFolder(home.path()) / LocalPageName(0, kTokyo, day);
    }

    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    TestSite site;
};

TEST_F(ImportCliTest, ImportFillsTheStoreAndPrintsTheCaptions)
{
    OfferDay(kToday);
    site.Set("/images/ch/nhk.gif", MakeImage("nhk"));
    WriteSetting(settings, SettingKey::ChosenRegion, "8");  // the chosen region, as the program saved it

    const ProcessResult result = Cli({"import", "--today", "2026/12/30"}, SteppingTimer(std::chrono::milliseconds(65'400)));
    EXPECT_EQ(result.status, 0) << result.err;
    // The one line on standard output: the regions, the pages written and the time taken.
    EXPECT_EQ(result.out, "取込み完了: 1地域、1ページを保存（1分05秒）\n");
    EXPECT_TRUE(std::filesystem::exists(PagePath(kToday)));
    EXPECT_EQ(ReadFileBytes(ImageFolder(home.path()) / "nhk.gif"), MakeImage("nhk"));
    EXPECT_NE(result.err.find(" 東京  2026/12/29を調査中\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" 東京  2026/12/30-25を編集中\n"), std::string::npos);
    EXPECT_NE(result.err.find(" 東京  2027/01/24を調査中\n"), std::string::npos);
    // How far the run has come, after every day it fetched: one of the days it visits
    // (yesterday .. today + 25) is offered.
    EXPECT_NE(result.err.find("2026/12/30-25を編集中\n取込み中 1/"), std::string::npos) << result.err;
    std::size_t lines = 0;
    for (std::size_t at = result.err.find("取込み中 "); at != std::string::npos; at = result.err.find("取込み中 ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << result.err;
    EXPECT_TRUE(result.err.ends_with(" 東京  2027/01/24を調査中\n")) << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
}

TEST_F(ImportCliTest, ImportRefusesWithoutARegion)
{
    for (const char* place : {"0", "48", "-3"}) {
        WriteSetting(settings, SettingKey::ChosenRegion, place);
        const ProcessResult result = Cli({"import"});
        EXPECT_EQ(result.status, 1) << place;
        EXPECT_EQ(result.err, "まず地域を指定してください\n") << place;
        EXPECT_TRUE(site.Paths().empty());
    }
}

// The summary counts the chosen region and those marked in "Ken" once each, and gives the time in
// seconds, minutes and hours as the run took them.
TEST_F(ImportCliTest, TheSummaryLineNamesHowTheRunEndedItsRegionsPagesAndTime)
{
    const testing::RefusingPort refusing;
    WriteSetting(settings, SettingKey::ListingsSite, refusing.Root());
    WriteRegionMarked(settings, kTokyo, true);
    WriteRegionMarked(settings, 47, true);  // 沖縄
    WriteRegionMarked(settings, 25, false);  // 大阪
    struct Case {
        std::chrono::milliseconds taken;
        const char* time;
    };
    for (const Case& c : {Case{std::chrono::milliseconds(999), "0秒"}, Case{std::chrono::milliseconds(59'999), "59秒"},
                          Case{std::chrono::milliseconds(60'000), "1分00秒"},
                          Case{std::chrono::milliseconds(3'723'000), "1時間02分03秒"}}) {
        const ProcessResult result = Cli({"import", "--region", "8", "--today", "2026/12/30"}, SteppingTimer(c.taken));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, std::string("取込み失敗: 2地域、0ページを保存（") + c.time + "）\n");
    }
}

TEST_F(ImportCliTest, FailedImportPrintsTheFailureMessage)
{
    const testing::RefusingPort refusing;
    WriteSetting(settings, SettingKey::ListingsSite, refusing.Root());
    const ProcessResult result = Cli({"import", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("通信状態に問題がある可能性があります。\nこれまでに保存したページはそのまま残っています。\n"
                              "時間をおいて再度実施するか、設定の番組表サイトを確認して下さい\n"),
              std::string::npos)
        << result.err;
    // Nothing half-written is stored, so the message never asks the user to delete pages.
    EXPECT_EQ(result.err.find("削除"), std::string::npos) << result.err;

    const ProcessResult survey = Cli({"survey", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(survey.status, 1);
    EXPECT_TRUE(survey.out.empty());
    EXPECT_NE(survey.err.find("設定の番組表サイトを確認して下さい\n"), std::string::npos) << survey.err;
}

TEST_F(ImportCliTest, AFailureAheadOfTheCurrentDayIsReportedOnceAtItsTurn)
{
    // Every probe after yesterday's fails, most of them while yesterday is still being fetched.
    OfferDay(kToday.AddDays(-1));
    for (int offset = 0; offset <= 25; ++offset)
        site.Set(SitePageAddress(settings, kTokyo, kToday.AddDays(offset), 5).substr(site.Root().size()),
                 testing::TestPage{503, "busy"});
    site.SetLatency(std::chrono::milliseconds(10));
    const ProcessResult result = Cli({"import", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(result.status, 1);
    std::size_t reported = 0;
    for (std::size_t at = result.err.find("通信状態に問題がある"); at != std::string::npos;
         at = result.err.find("通信状態に問題がある", at + 1))
        ++reported;
    EXPECT_EQ(reported, 1u) << result.err;
    const std::size_t progress = result.err.find("2026/12/29-25を編集中\n取込み中 1/");
    ASSERT_NE(progress, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("日 東京\n 東京  2026/12/30を調査中\n通信状態", progress), result.err.find("日 東京\n", progress))
        << result.err;
    EXPECT_TRUE(ReadFileBytes(PagePath(kToday.AddDays(-1))).ends_with(kPageTrailer));
}

TEST_F(ImportCliTest, SurveyPrintsTheReport)
{
    for (int offset = -1; offset <= 8; ++offset)
        site.Set(SitePageAddress(settings, kTokyo, kToday.AddDays(offset), 5).substr(site.Root().size()),
                 MakeSlotPage(5, {}));
    const ProcessResult result = Cli({"survey", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "2026/12/29から\n2027/01/07まであります\n");
    EXPECT_NE(result.err.find("2026/12/15を調査中\n"), std::string::npos);
}

// Starts the tool with its standard error and output on one pipe, so a test can act on what it prints.
class RunningCli {
public:
    explicit RunningCli(const std::vector<std::string>& arguments)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            const std::string program = std::string(GETSORENTA_BIN_DIR) + "/getsorenta-cli";
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~RunningCli()
    {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(fd_);
    }

    // Reads standard error until it holds the text; false on end of output or after the time-out.
    bool WaitFor(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return ReadUntil([&] { return err_.find(text) != std::string::npos; }, timeout);
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    int Wait()
    {
        ReadUntil([] { return false; }, std::chrono::seconds(120));  // up to the end of the output
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }

    const std::string& Err() const { return err_; }

private:
    template <typename Done>
    bool ReadUntil(Done done, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            err_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
    std::string err_;
};

TEST_F(ImportCliTest, CtrlCStopsAfterTheCurrentDay)
{
    // Every day is offered; the site answers slowly enough that the run is still in its first day.
    for (int offset = -1; offset <= 25; ++offset)
        OfferDay(kToday.AddDays(offset));
    site.SetLatency(std::chrono::milliseconds(30));
    RunningCli cli({"--home", home.path().string(), "import", "--region", "8", "--today", "2026/12/30"});
    ASSERT_TRUE(cli.WaitFor("2026/12/29-5を編集中\n")) << cli.Err();
    cli.Signal(SIGINT);
    ASSERT_TRUE(cli.WaitFor("取込みを中止しています")) << cli.Err();
    // Not 0: a timer's log tells a stopped run from a finished one.
    EXPECT_EQ(cli.Wait(), cli::kExitStopped) << cli.Err();
    EXPECT_NE(cli.Err().find("取込みを中止しました\n取込み中止: 1地域、"), std::string::npos) << cli.Err();

    // The day in progress was completed; the run ended long before the last day.
    const std::vector<std::string> pages = ListOrdinaryFiles(HtmlFolder(home.path()));
    ASSERT_FALSE(pages.empty());
    EXPECT_LT(pages.size(), 27u);
    for (const std::string& page : pages) {
        const std::string bytes = ReadFileBytes(HtmlFolder(home.path()) / page);
        EXPECT_TRUE(bytes.ends_with(kPageTrailer)) << page;
    }
    EXPECT_TRUE(std::filesystem::exists(PagePath(kToday.AddDays(-1))));
}

TEST_F(ImportCliTest, ASecondCtrlCEndsTheRunAtOnceAndLeavesNoHalfWrittenFile)
{
    // Yesterday's slot page of hour 13 trickles, so the day in progress never finishes by itself.
    const Date yesterday = kToday.AddDays(-1);
    OfferDay(yesterday);
    site.Set(SitePageAddress(settings, kTokyo, yesterday, 13).substr(site.Root().size()),
             testing::TestPage{200, MakeSlotPage(13, {}), testing::Fault::Trickle});
    WriteSetting(settings, SettingKey::KeepStoredDays, "0");
    WriteFileBytes(PagePath(yesterday), "earlier page");
    RunningCli cli({"--home", home.path().string(), "import", "--region", "8", "--today", "2026/12/30"});
    ASSERT_TRUE(cli.WaitFor("2026/12/29-5を編集中\n")) << cli.Err();
    cli.Signal(SIGINT);
    ASSERT_TRUE(cli.WaitFor("もう一度 Ctrl-C ですぐに終了")) << cli.Err();
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(), 128 + SIGINT) << cli.Err();
    EXPECT_NE(cli.Err().find("取込みを中止しました\n取込み中止: 1地域、0ページを保存"), std::string::npos) << cli.Err();

    EXPECT_EQ(ReadFileBytes(PagePath(yesterday)), "earlier page");
    EXPECT_EQ(ListOrdinaryFiles(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
    EXPECT_EQ(SortedFolderEntries(HtmlFolder(home.path())), (std::vector<std::string>{LocalPageName(0, kTokyo, yesterday)}));
    EXPECT_TRUE(SortedFolderEntries(ImageFolder(home.path())).empty());
    EXPECT_EQ(cli.Err().find("2026/12/30を調査中"), std::string::npos) << cli.Err();
}

// The bundled sample site's address in the settings (the default) names the program's own site: the
// run starts it privately and never asks whatever listens on the address's port.
class BundledSiteImportTest : public ::testing::Test {
protected:
    using Store = std::map<std::string, std::string>;

    // The files of a store's two folders by "html/NAME" and "image/NAME".
    static Store StoreOf(const std::filesystem::path& folder)
    {
        Store store;
        for (const char* sub : {"html", "image"})
            for (const std::string& name : SortedFolderEntries(folder / sub))
                store[std::string(sub) + "/" + name] = ReadFileBytes(folder / sub / name);
        return store;
    }

    // What an import of Tokyo against a sample site of its own stores: the same bytes are expected
    // whichever address the settings give the site.
    static const Store& Reference()
    {
        static const Store reference = [] {
            TempFolder folder;
            const SettingsFile settings(SettingsFilePath(folder.path()));
            SampleSite site({"--today", kToday.ToText()});
            WriteSetting(settings, SettingKey::ListingsSite, site.RootAddress());
            const FixedClock clock{kToday, 12};
            ImportRun run(folder.path(), settings, clock, [](const std::string&) {});
            EXPECT_EQ(run.Run(kTokyo), ImportOutcome::Completed) << run.FailureDetail();
            return StoreOf(folder.path());
        }();
        return reference;
    }

    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
};

TEST_F(BundledSiteImportTest, TheTimersCommandImportsFromTheBundledSiteWithTheDefaultSettings)
{
    WriteSetting(settings, SettingKey::ChosenRegion, "8");
    for (const char* command : {"import", "survey"}) {
        const ProcessResult result = RunProgram("getsorenta-cli", {"--home", home.path().string(), command, "--today", kToday.ToText()});
        EXPECT_EQ(result.status, 0) << command << ": " << result.err;
        if (std::string_view(command) == "survey") {
            EXPECT_EQ(result.out, "2026/12/29から\n2027/01/06まであります\n");
        }
    }
    EXPECT_EQ(settings.ReadIniString("Site", "listings", "?"), "?");  // still the default
    const Store stored = StoreOf(home.path());
    EXPECT_EQ(stored.size(), Reference().size());
    EXPECT_TRUE(stored == Reference());
}

TEST_F(BundledSiteImportTest, AForeignListenerOnTheBundledAddressIsNeverAsked)
{
    // Something else holds the port of the address that names the bundled site.
    testing::TestSite foreign;
    foreign.Set("/", "<html>not the sample site</html>");
    WriteSetting(settings, SettingKey::ListingsSite, foreign.Root() + "/");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const FixedClock clock{kToday, 12};
    const cli::SteadyRunTimer timer;
    cli::CliContext context{home.path(), settings, clock, timer, in, out, err};
    cli::ListingRunOptions options;
    options.region = kTokyo;
    options.today.emplace(kToday, 12);

    {
        cli::RunSite site;
        ASSERT_TRUE(site.Open(context, options, foreign.Root())) << err.str();
        EXPECT_TRUE(site.Started());
        ImportRun run(home.path(), settings, clock, [](const std::string&) {}, site.Http());
        ASSERT_EQ(run.Run(kTokyo), ImportOutcome::Completed) << run.FailureDetail();
        const SurveyResult survey = RunSiteSurvey(settings, clock, kTokyo, [](const std::string&) {}, site.Http());
        EXPECT_EQ(survey.report, "2026/12/29から\r\n2027/01/06まであります");
    }
    EXPECT_TRUE(foreign.Paths().empty());
    // The stored pages are byte for byte those of the site's own address.
    EXPECT_TRUE(StoreOf(home.path()) == Reference());

    // Without the sample site beside the program nothing is asked either: the run does not start.
    TempFolder empty;
    cli::RunSite missing;
    EXPECT_FALSE(missing.Open(context, options, foreign.Root(), empty.path()));
    EXPECT_NE(err.str().find("同梱のサンプルサイト (" + foreign.Root() + ") を起動できませんでした"), std::string::npos) << err.str();
    EXPECT_TRUE(foreign.Paths().empty());

    // A real site's address starts nothing and goes where it says.
    cli::RunSite real;
    EXPECT_TRUE(real.Open(context, options));
    EXPECT_FALSE(real.Started());
    EXPECT_TRUE(real.Http().connectTo.empty());
}

}  // namespace
}  // namespace sorenta
