#include "files/FileLock.h"

#include "files/NewFileMode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace sorenta {

namespace {

int LockOnce(int fd, int operation)
{
    int result = 0;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

std::string ReadRecord(int fd)
{
    std::array<char, 320> buffer{};
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    return got > 0 ? std::string(buffer.data(), static_cast<std::size_t>(got)) : std::string();
}

// Tries for the lock at short intervals (flock has no time limit) until it has stayed with one holder,
// as its record in the file shows, for patience; false with EWOULDBLOCK then.
bool LockWithPatience(int fd, std::chrono::milliseconds patience)
{
    auto deadline = std::chrono::steady_clock::now() + patience;
    std::string holder = ReadRecord(fd);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (LockOnce(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::string now = ReadRecord(fd);
            if (now == holder || patience.count() == 0) {
                errno = EWOULDBLOCK;
                return false;
            }
            // Taken and given back meanwhile by others: the writers ahead are moving on.
            holder = std::move(now);
            deadline = std::chrono::steady_clock::now() + patience;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// "PID HOST TAKEN\n", written over what the last holder wrote.
void RecordHolder(int fd)
{
    static std::atomic<unsigned long long> takings{0};
    const std::string record = std::to_string(::getpid()) + " " + ThisHostName() + " "
        + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-"
        + std::to_string(++takings) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, record.data(), record.size(), 0) < 0) {
        // Without a record the lock still holds; a writer kept waiting just cannot name this one.
    }
}

}  // namespace

std::string ThisHostName()
{
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return std::string(name.data());
}

FileLock::FileLock(const std::filesystem::path& lockFile) { Take(lockFile, std::nullopt); }

FileLock::FileLock(const std::filesystem::path& lockFile, int patienceMilliseconds)
{
    Take(lockFile, patienceMilliseconds);
}

void FileLock::Take(const std::filesystem::path& lockFile, std::optional<int> patienceMilliseconds)
{
    bool writable = true;
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, NewFileMode());
    // A lock file that another user made read-only still takes a lock (without a record of its holder).
    if (fd < 0 && errno == EACCES) {
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        writable = false;
    }
    if (fd < 0)
        return;
    const bool locked = patienceMilliseconds
        ? LockWithPatience(fd, std::chrono::milliseconds(std::max(0, *patienceMilliseconds)))
        : LockOnce(fd, LOCK_EX) == 0;
    if (!locked) {
        timedOut_ = patienceMilliseconds.has_value() && errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    if (writable)
        RecordHolder(fd);
    fd_ = fd;
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<LockHolder> FileLock::RecordedHolder(const std::filesystem::path& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    const std::string record = ReadRecord(fd);
    ::close(fd);
    // A record cut short (being written) or of another form names nobody.
    const std::size_t newline = record.find('\n');
    const std::size_t first = record.find(' ');
    const std::size_t second = first == std::string::npos ? first : record.find(' ', first + 1);
    if (newline == std::string::npos || second == std::string::npos || second > newline)
        return std::nullopt;
    LockHolder holder;
    const auto [end, error] = std::from_chars(record.data(), record.data() + first, holder.pid);
    if (error != std::errc() || end != record.data() + first || holder.pid <= 0)
        return std::nullopt;
    holder.host = record.substr(first + 1, second - first - 1);
    holder.taken = record.substr(second + 1, newline - second - 1);
    return holder;
}

}  // namespace sorenta
