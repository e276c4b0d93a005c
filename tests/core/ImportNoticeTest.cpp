#include "ImportTestSite.h"
#include "model/SettingsFile.h"
#include "model/SettingsKeys.h"
#include "support/PrivateSessionBus.h"
#include "support/RunCliInProcess.h"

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
        oldAddress = old ? old : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    void TearDown() override { ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress.c_str(), 1); }

    ProcessResult Cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        return RunCliInProcess(arguments);
    }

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

}  // namespace
}  // namespace sorenta
