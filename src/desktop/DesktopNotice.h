#pragma once

#include <string>
#include <string_view>

namespace sorenta {

enum class NoticeDelivery {
    Shown,         // the desktop's notification service took it
    NoSessionBus,  // no desktop session bus to reach (a timer run without a login, a console)
    Failed,        // a bus, but no notification service answered; `problem` says why
};

struct NoticeOutcome {
    NoticeDelivery delivery = NoticeDelivery::Failed;
    std::string problem;
};

// Shows a notice through the desktop's notification service (org.freedesktop.Notifications on the
// user's session bus). Texts are UTF-8; the body may hold line breaks. Waits a few seconds at most.
NoticeOutcome ShowDesktopNotice(std::string_view summary, std::string_view body);

}  // namespace sorenta
