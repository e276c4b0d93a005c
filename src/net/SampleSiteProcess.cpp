/*
 * Runs a child program as a private loopback server and can point an HTTP client at it. Locate
 * finds the executable, Start spawns it with two pipes and reads its port from one of them, and
 * the destructor ends and reaps it. The write end of the other pipe stays in the object as the
 * child's lifeline. Running and the destructor share the process id under the mutex, and -1 marks
 * a child already reaped. RouteOrigin needs no such object: it only adds a connect-to entry to the
 * options.
 */
#include "net/SampleSiteProcess.h"

#include "net/HttpClient.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace sorenta {

namespace {

constexpr std::string_view kListening = "listening on ";
constexpr std::chrono::milliseconds kStopWait{5000};

// Closes what is still open when it goes.
struct Descriptors {
    int fd[2] = {-1, -1};
    ~Descriptors()
    {
        for (int& one : fd)
            if (one >= 0)
                ::close(one);
    }
    // Hands the descriptor to the caller and leaves -1 behind, so that the destructor does not
    // close it a second time.
    int Take(int index) { return std::exchange(fd[index], -1); }
};

// The environment of the child: the program's own, less the variable by which a test ties a site
// to a process of its choice.
std::vector<char*> ChildEnvironment()
{
    // Only pointers are collected; the strings still belong to environ.
    std::vector<char*> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!std::string_view(*entry).starts_with("SAMPLE_SITE_PARENT="))
            variables.push_back(*entry);
    variables.push_back(nullptr);
    return variables;
}

// Waits until the child has ended or the time is up; true when it was reaped.
bool WaitForEnd(pid_t pid, std::chrono::milliseconds timeout)
{
    // A pidfd becomes readable when its process ends, so one poll waits without a loop.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd watch{pidfd, POLLIN, 0};
        ::poll(&watch, 1, static_cast<int>(timeout.count()));
        ::close(pidfd);
        // Reaps without blocking: after a time-out with the child still running, waitpid gives 0
        // and the result is false.
        return ::waitpid(pid, nullptr, WNOHANG) == pid;
    }
    // Kernels without pidfd: look again every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(10'000);
    }
    return true;
}

}  // namespace

std::filesystem::path SampleSiteProcess::Locate(const std::filesystem::path& executableFolder)
{
    for (const std::filesystem::path& candidate :
         {executableFolder.parent_path() / "lib" / "getsorenta" / "sample-site", executableFolder / "sample-site"}) {
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::unique_ptr<SampleSiteProcess> SampleSiteProcess::Start(const std::filesystem::path& program,
                                                            const std::vector<std::string>& arguments,
                                                            std::chrono::milliseconds timeout, std::string& reason)
{
    // The child's standard input stays open as long as this program holds its other end; its
    // standard output carries the port.
    Descriptors input;
    Descriptors output;
    // Close-on-exec keeps the child from inheriting the parent's ends. If it held a copy of its
    // own input's write end, it would never see that input close. The copies made by dup2 below do
    // not carry the flag.
    if (::pipe2(input.fd, O_CLOEXEC) != 0 || ::pipe2(output.fd, O_CLOEXEC) != 0) {
        reason = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> words{program.string(), "--port", "0", "--until-stdin-closes"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change until the spawn is done.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> environment = ChildEnvironment();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.fd[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.fd[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
        reason = program.string() + ": " + std::strerror(spawned);
        return nullptr;
    }
    ::close(input.Take(0));
    ::close(output.Take(1));
    // The object owns the child from here on, before the port is known, so each failure return
    // below also stops and reaps it.
    std::unique_ptr<SampleSiteProcess> site(new SampleSiteProcess(pid, input.Take(1), 0));

    // One line, "listening on PORT", once it accepts connections.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{output.fd[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            reason = program.string() + " did not report its port in time";
            return nullptr;
        }
        char buffer[128];
        const ssize_t got = ::read(output.fd[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of output or a read error: without a complete line the check after the loop fails.
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > 256)
            break;
    }
    const std::size_t end = text.find('\n');
    int port = 0;
    const char* first = text.data() + kListening.size();
    const char* last = text.data() + (end == std::string::npos ? 0 : end);
    // The order matters: the line end and the prefix are checked before the digits are parsed.
    // "listening on 40123" gives 40123; an empty or overflowing number leaves port at 0, which the
    // range check refuses, and trailing characters stop the parse short of last.
    if (end == std::string::npos || !text.starts_with(kListening)
        || std::from_chars(first, last, port).ptr != last || port <= 0 || port > 65535) {
        reason = program.string() + " did not start";
        return nullptr;
    }
    site->port_ = port;
    return site;
}

SampleSiteProcess::~SampleSiteProcess()
{
    if (keepAlive_ >= 0)
        ::close(keepAlive_);  // the site also stops at the end of its input
    std::lock_guard lock(mutex_);
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // SIGKILL cannot be caught or ignored, so the blocking waitpid after it does not depend on the
    // child's cooperation.
    if (!WaitForEnd(pid_, kStopWait)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool SampleSiteProcess::Running() const
{
    std::lock_guard lock(mutex_);
    if (pid_ <= 0)
        return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0)
        return true;
    // Once reaped, the id may be given to another process; -1 keeps the destructor from signalling
    // that one.
    pid_ = -1;
    return false;
}

bool RouteOrigin(HttpOptions& options, std::string_view origin, int port)
{
    std::string_view rest = origin;
    int defaultPort = 0;
    if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
        defaultPort = 80;
    } else if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
        defaultPort = 443;
    } else {
        return false;
    }
    // Only a bare host and optional port pass: a path, even a final "/", a query, user information
    // or a bracketed IPv6 address is refused.
    if (rest.empty() || rest.find_first_of("/?#@[]") != std::string_view::npos || port <= 0 || port > 65535)
        return false;
    const std::size_t colon = rest.rfind(':');
    std::string_view host = rest.substr(0, colon);
    int originPort = defaultPort;
    if (colon != std::string_view::npos) {
        const std::string_view digits = rest.substr(colon + 1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), originPort).ptr != digits.data() + digits.size())
            return false;
    }
    if (host.empty())
        return false;
    options.connectTo.push_back(std::string(host) + ":" + std::to_string(originPort) + ":127.0.0.1:" + std::to_string(port));
    return true;
}

}  // namespace sorenta
