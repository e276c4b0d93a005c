/*
 * Starts a dbus-daemon on a socket in a temporary folder and answers desktop notification calls on
 * a bus from a thread of its own. A test makes the bus first and hands its address to the
 * notification server and to the code under test. Each Notify call arrives on the server's thread
 * and is stored under a mutex, from where the test takes copies. The server should be destroyed
 * before the bus, since it holds a connection to it.
 */
#pragma once

#include "support/TempFolder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorenta {

// A session bus of the test's own (dbus-daemon), so that notices reach no real desktop.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        address_ = "unix:path=" + (folder_ / "bus").string();
        int output[2];
        if (::pipe(output) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string addressArgument = "--address=" + address_;
        // With --nofork the daemon stays the direct child, so pid_ is the process that the
        // destructor signals and reaps.
        std::vector<std::string> arguments{"dbus-daemon", "--session", "--nofork", "--print-address", addressArgument};
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, which must stay unchanged until the
        // spawn.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (spawned != 0) {
            ::close(output[0]);
            throw std::runtime_error("dbus-daemon could not be started");
        }
        // The daemon prints its address once it listens: the bus is ready then.
        std::string line;
        char c = 0;
        // End of file also ends the loop. It can come only because the parent has closed its own
        // write end, so a daemon that dies early leaves the line empty instead of blocking the
        // test.
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        if (line.empty())
            throw std::runtime_error("dbus-daemon printed no address");
    }
    // Waits for the daemon to exit before folder_, which holds its socket, is destroyed.
    ~PrivateSessionBus()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    TempFolder folder_;
    std::string address_;
    pid_t pid_ = -1;
};

// A notification service on a bus that records what it is asked to show.
class RecordingNotificationServer {
public:
    struct Notice {
        std::string appName;
        std::string summary;
        std::string body;
    };

    explicit RecordingNotificationServer(const std::string& address)
    {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0
            || sd_bus_start(bus_) < 0)
            throw std::runtime_error("could not connect to the test's bus");
        // The object is registered before the name is requested, so whoever finds the name can
        // already call Notify.
        if (sd_bus_add_object_vtable(bus_, &slot_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                     kVtable, this) < 0
            || sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            throw std::runtime_error("could not serve notifications");
        // Started last: from here until the join only this thread uses bus_, as an sd-bus
        // connection must not be shared between threads.
        thread_ = std::thread([this] {
            while (!stop_) {
                const int processed = sd_bus_process(bus_, nullptr);
                if (processed < 0)
                    break;
                // Zero means nothing is pending. The wait is in microseconds, so stop_ is looked
                // at again after 50 ms at the latest.
                if (processed == 0)
                    sd_bus_wait(bus_, 50'000);
            }
        });
    }
    ~RecordingNotificationServer()
    {
        // The thread must have ended before the slot and the connection it uses are released.
        stop_ = true;
        thread_.join();
        sd_bus_slot_unref(slot_);
        sd_bus_flush_close_unref(bus_);
    }
    RecordingNotificationServer(const RecordingNotificationServer&) = delete;
    RecordingNotificationServer& operator=(const RecordingNotificationServer&) = delete;

    std::vector<Notice> Notices() const
    {
        const std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    static int Notify(sd_bus_message* message, void* self, sd_bus_error*)
    {
        const char* appName = nullptr;
        std::uint32_t replaces = 0;
        const char* icon = nullptr;
        const char* summary = nullptr;
        const char* body = nullptr;
        int read = sd_bus_message_read(message, "susss", &appName, &replaces, &icon, &summary, &body);
        // Steps over the actions, hints and time-out, which are not recorded.
        if (read >= 0)
            read = sd_bus_message_skip(message, "asa{sv}i");
        if (read < 0)
            return read;
        auto* server = static_cast<RecordingNotificationServer*>(self);
        std::uint32_t id = 0;
        {
            const std::lock_guard lock(server->mutex_);
            server->notices_.push_back({appName, summary, body});
            // The id is the count after adding: 1 for the first notice, 2 for the second, never 0.
            // A call that replaces an earlier notice is also added as a new one.
            id = static_cast<std::uint32_t>(server->notices_.size());
        }
        return sd_bus_reply_method_return(message, "u", id);
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &RecordingNotificationServer::Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
};

}  // namespace sorenta
