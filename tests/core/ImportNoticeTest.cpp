/*
 * Runs the command-line import on a session bus of the test's own and checks what the user is told
 * about it. SetUp points DBUS_SESSION_BUS_ADDRESS at that bus, and the recording server collects
 * the notices while the commands work on a fresh home folder. One test imports from a port that
 * refuses connections; the other follows the hits of a rule into both the desktop notice and the
 * stored list. There the order of commands matters, since each step builds on the pages, rules and
 * hits that earlier ones left in the folder.
 */
#include "ImportTestSite.h"
#include "model/SettingsFile.h"
#include "model/SettingsKeys.h"
#include "programmes/StoredProgrammes.h"
#include "rules/NoticeList.h"
#include "support/PrivateSessionBus.h"
#include "support/RunCliInProcess.h"
#include "support/SampleSite.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorenta {
namespace {

// The command-line import (the daily timer's command) on a desktop of the test's own.
class ImportNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // getenv gives null when the variable is not set, and a string cannot be built from null.
        // The value is copied because the setenv below may invalidate the old pointer.
        oldAddress = old ? old : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    void TearDown() override { ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress.c_str(), 1); }

    ProcessResult Cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        return RunCliInProcess(arguments);
    }
    // At a fixed moment, so that the programmes of the site's days have not ended yet.
    ProcessResult CliAt(const DateTime& now, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const FixedClock clock(now);
        ProcessResult result;
        result.status = cli::RunCli(arguments, in, out, err, clock, cli::SteadyRunTimer());
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // Members are built in this order: settings needs the path of home, and server needs the
    // address of bus. They all exist before SetUp runs.
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    PrivateSessionBus bus;
    RecordingNotificationServer server{bus.Address()};
    std::string oldAddress;
};

TEST_F(ImportNoticeTest, AFailedImportIsShownOnTheDesktop)
{
    const testing::RefusingPort refusing;
    WriteSetting(settings, SettingKey::ListingsSite, refusing.Root());
    const ProcessResult result = Cli({"import", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(result.status, 1);
    const auto notices = server.Notices();
    ASSERT_EQ(notices.size(), 1u) << result.err;
    EXPECT_EQ(notices[0].summary, "番組表の取込みに失敗しました");
    EXPECT_NE(notices[0].body.find("通信状態に問題がある可能性があります。"), std::string::npos) << notices[0].body;
}

TEST_F(ImportNoticeTest, NewHitsAreShownOnceAndWaitInTheWindowsList)
{
    const DateTime now{Date{2026, 12, 30}, 6, 0};
    SampleSite site({"--today", now.date.ToText()});
    WriteSetting(settings, SettingKey::ListingsSite, site.RootAddress());
    ASSERT_EQ(CliAt(now, {"rules", "add", "最終ニュース", "--region", "8"}).status, 0);
    const ProcessResult first = CliAt(now, {"import", "--region", "8", "--today", now.date.ToText()});
    ASSERT_EQ(first.status, 0) << first.err;

    std::vector<ListedHit> list = ReadNoticeList(home.path());
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(CountUnseen(list), list.size());
    for (const ListedHit& hit : list) {
        EXPECT_NE(hit.programme.title.find("最終ニュース"), std::string::npos) << hit.programme.title;
        EXPECT_EQ(hit.programme.region, 8);
        EXPECT_EQ(hit.ruleText, "最終ニュース");
    }
    auto notices = server.Notices();
    // All hits of one import share a single notice, which gives their number.
    ASSERT_EQ(notices.size(), 1u) << first.err;
    EXPECT_EQ(notices[0].summary, std::to_string(list.size()) + " 件の番組が見つかりました");

    // A rule added later: its hits are new to the check of the rules command, which lists them too.
    std::string other;
    // Picks the first title without the first rule's text whose programme ends after 6:00 on
    // 2026/12/30; one that stops at exactly 6:00 is passed over. The rule made from it then has a
    // programme to find that is not over yet.
    ForEachStoredProgramme(home.path(), settings, {8}, now.date, std::nullopt, [&](const Programme& programme) {
        if (other.empty() && programme.title.find("最終ニュース") == std::string::npos && !programme.title.empty()
            && MinutesSinceEpoch(programme.stop) > MinutesSinceEpoch(now))
            other = programme.title;
    });
    ASSERT_FALSE(other.empty());
    ASSERT_EQ(CliAt(now, {"rules", "add", other, "--region", "8"}).status, 0);
    EXPECT_EQ(CliAt(now, {"rules", "check"}).status, 0);
    const std::size_t listed = ReadNoticeList(home.path()).size();
    EXPECT_GT(listed, list.size());
    // New hits go to the end of the list, so the last entry belongs to the rule just added.
    EXPECT_EQ(ReadNoticeList(home.path()).back().ruleText, other);

    // The next import finds nothing new: no notice, nothing listed twice.
    const ProcessResult second = CliAt(now, {"import", "--region", "8", "--today", now.date.ToText()});
    ASSERT_EQ(second.status, 0) << second.err;
    // The earlier notice is still counted, so 1 means that neither the rules check nor this import
    // sent another.
    EXPECT_EQ(server.Notices().size(), 1u);
    EXPECT_EQ(ReadNoticeList(home.path()).size(), listed);
}

}  // namespace
}  // namespace sorenta
