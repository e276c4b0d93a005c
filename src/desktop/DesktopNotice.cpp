/*
 * Sends one notification call over the user's D-Bus session and turns each way it can end into a
 * NoticeOutcome. The path is a look at the environment, opening the bus, building the message
 * piece by piece, then a blocking call with a time limit. Guards release the bus and the messages
 * whichever return is taken.
 */
#include "desktop/DesktopNotice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <systemd/sd-bus.h>

namespace sorenta {

namespace {

constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;
// The desktop decides how long a notice stays.
constexpr std::int32_t kServerDefaultTimeout = -1;

// Declared before the message guards in ShowDesktopNotice, so it is destroyed after them and
// closes the bus last.
struct BusGuard {
    sd_bus* bus = nullptr;
    ~BusGuard() { sd_bus_flush_close_unref(bus); }
};

struct MessageGuard {
    sd_bus_message* message = nullptr;
    ~MessageGuard() { sd_bus_message_unref(message); }
};

std::string ErrorText(int error) { return std::strerror(-error); }

bool HasSessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    // Without an explicit address, sd-bus looks for the user's bus socket under this folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0';
}

}  // namespace

NoticeOutcome ShowDesktopNotice(std::string_view summary, std::string_view body)
{
    if (!HasSessionBusAddress())
        return {NoticeDelivery::NoSessionBus, "セッションバスがありません"};
    BusGuard bus;
    if (const int error = sd_bus_open_user(&bus.bus); error < 0)
        return {NoticeDelivery::NoSessionBus, ErrorText(error)};

    MessageGuard call;
    int error = sd_bus_message_new_method_call(bus.bus, &call.message, "org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                               "Notify");
    const std::string summaryText(summary);
    const std::string bodyText(body);
    // sd-bus reports errors as negative errno values. Each later step runs only while none has
    // failed, so the first error is the one reported.
    if (error >= 0)
        error = sd_bus_message_append(call.message, "susss", "GetSorenta", 0u, "getsorenta", summaryText.c_str(),
                                      bodyText.c_str());
    // An empty array of actions: the 0 is the element count, so no strings follow.
    if (error >= 0)
        error = sd_bus_message_append(call.message, "as", 0);
    // The desktop entry lets the desktop show the program's name and icon with the notice.
    if (error >= 0)
        error = sd_bus_message_append(call.message, "a{sv}", 1, "desktop-entry", "s", "getsorenta");
    if (error >= 0)
        error = sd_bus_message_append(call.message, "i", kServerDefaultTimeout);
    if (error < 0)
        return {NoticeDelivery::Failed, ErrorText(error)};

    sd_bus_error callError{};
    MessageGuard reply;
    error = sd_bus_call(bus.bus, call.message, kCallTimeoutMicroseconds, &callError, &reply.message);
    if (error < 0) {
        // Copied before the free, which releases the message text.
        std::string problem = callError.message != nullptr ? callError.message : ErrorText(error);
        sd_bus_error_free(&callError);
        return {NoticeDelivery::Failed, problem};
    }
    return {NoticeDelivery::Shown, {}};
}

}  // namespace sorenta
