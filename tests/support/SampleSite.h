#pragma once

// Starts the bundled sample listings site (the sample-site executable beside getsorenta-cli) on a free
// loopback port for one test, and stops it again when the object goes.
//
//   SampleSite site({"--today", "2003/11/13", "--latency-ms", "5"});
//   site.RootAddress()  // "http://127.0.0.1:PORT"
//   site.LogLines()     // the paths requested so far, in order
//
// The helper passes "--port 0" and its own "--log FILE" before the given arguments, so give neither.
// What the site offers (see sample-site --help):
//   slot pages /tables/MMDD/GBS/{code}/{HH}.html and {HH}i.html, HH in 05 09 13 17 21 25, Shift_JIS,
//   24 KB or more for the days of the window (--from/--to relative to --today, default -1 .. 7) except
//   --short-days; a short page with status 404 (under 1 KB) for any other day or an unknown region;
//   --probe-length N makes the 05 pages of offered days exactly N bytes;
//   images under /images/ (channel logos /images/ch/*.gif, marks /images/mark/*.gif, small GIFs);
//   weather /cww/docs/yoho/s{1..47}.html, /cww/docs/week/{area}.html, news /news/index.html, top page /.
// Every slot page has a channel row and four hour rows (5..8 for 05, 25..28 for 25). Images that only
// one slot page of every day shows are below, and the 09 and 17 pages show one name in two letter cases.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorenta {

class SampleSite {
public:
    static constexpr std::string_view kEarlySlotOnlyImage = "/images/mark/asa.gif";    // only in the 05 page
    static constexpr std::string_view kLateSlotOnlyImage = "/images/mark/shinya.gif";  // only in the 25 page
    static constexpr std::string_view kLowerCaseImage = "/images/a.gif";               // in the 09 page
    static constexpr std::string_view kUpperCaseImage = "/images/A.GIF";               // in the 17 page

    explicit SampleSite(std::vector<std::string> arguments = {},
                        std::chrono::milliseconds startTimeout = std::chrono::seconds(30))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sample-site-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("SampleSite: mkdtemp failed");
        folder_ = pattern;
        logFile_ = folder_ / "requests.log";

        std::vector<std::string> argv{Executable().string(), "--port", "0", "--log", logFile_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);

        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("SampleSite: pipe failed");
        // The site ends with the test process, even when the test crashes.
        setenv("SAMPLE_SITE_PARENT", std::to_string(getpid()).c_str(), 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const int spawned = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (spawned != 0) {
            close(output[0]);
            pid_ = -1;
            throw std::runtime_error("SampleSite: cannot start " + argv[0]);
        }

        // The site prints "listening on PORT" once it accepts connections.
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + startTimeout;
        while (text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{output[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[256];
            const ssize_t got = read(output[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(output[0]);
        constexpr std::string_view kPrefix = "listening on ";
        if (!text.starts_with(kPrefix) || text.find('\n') == std::string::npos) {
            Stop();
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
            throw std::runtime_error("SampleSite: the site did not start: " + text);
        }
        port_ = std::atoi(text.c_str() + kPrefix.size());
    }

    ~SampleSite()
    {
        Stop();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    SampleSite(const SampleSite&) = delete;
    SampleSite& operator=(const SampleSite&) = delete;

    static std::filesystem::path Executable() { return std::filesystem::path(GETSORENTA_BIN_DIR) / "sample-site"; }

    int Port() const { return port_; }
    std::string RootAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& LogFile() const { return logFile_; }

    // The request paths logged so far, one per request, in the order the site received them.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(logFile_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Ends the site (SIGTERM, then SIGKILL if it has not gone within 20 s) and returns its wait status;
    // -1 when it was not running.
    int Stop()
    {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        return status;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace sorenta
