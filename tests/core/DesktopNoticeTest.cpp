/*
 * Sends desktop notices over a private D-Bus session bus, so the user's own desktop is not
 * involved. The environment variable is what directs ShowDesktopNotice to that bus, and it must be
 * set before the call.
 */
#include "desktop/DesktopNotice.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorenta {
namespace {

// Sets an environment variable for the test's scope (unsets it for nullptr).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Kept as a bare pointer, so the name must outlive the object, as the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopNoticeTest, TheNotificationServiceGetsSummaryAndBody)
{
    PrivateSessionBus bus;
    RecordingNotificationServer server(bus.Address());
    // Declared last and so destroyed first: the old address is back before the server and the bus
    // go away.
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());

    const NoticeOutcome outcome = ShowDesktopNotice("2 件の番組が見つかりました", "一行目\n二行目");
    ASSERT_EQ(outcome.delivery, NoticeDelivery::Shown) << outcome.problem;
    const auto notices = server.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].appName, "GetSorenta");
    EXPECT_EQ(notices[0].summary, "2 件の番組が見つかりました");
    EXPECT_EQ(notices[0].body, "一行目\n二行目");
}

TEST(DesktopNoticeTest, ABusWithoutTheServiceAndNoBusAreTold)
{
    {
        PrivateSessionBus bus;
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
        const NoticeOutcome outcome = ShowDesktopNotice("x", "y");
        EXPECT_EQ(outcome.delivery, NoticeDelivery::Failed);
        EXPECT_FALSE(outcome.problem.empty());
    }
    const ScopedVariable noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // D-Bus clients can fall back to the socket "bus" in this folder, so clearing the address
    // alone might still reach a real session.
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(ShowDesktopNotice("x", "y").delivery, NoticeDelivery::NoSessionBus);
}

}  // namespace
}  // namespace sorenta
