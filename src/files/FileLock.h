#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sorenta {

// Who holds a lock, as the holder wrote it into the lock file when it took the lock.
struct LockHolder {
    pid_t pid = 0;
    std::string host;
    std::string taken;  // tells one taking of the lock from the next by the same process

    bool operator==(const LockHolder&) const = default;
};

// An exclusive advisory lock (flock) on a lock file, shared by every process that locks the same
// file; threads of one process exclude each other too, as each guard opens the file anew. The lock
// file is made when missing and stays; whoever takes the lock writes its process number and host
// into it, so a writer kept waiting can say who holds it. Released when the guard goes.
class FileLock {
public:
    // Waits for the lock as long as it takes; Held() is false when the lock file can be neither made
    // nor opened.
    explicit FileLock(const std::filesystem::path& lockFile);
    // Waits while the lock changes hands, but gives up when it has stayed with one holder for
    // patienceMilliseconds: then Held() is false and TimedOut() true. A patience of 0 tries once. (A
    // count, not a duration type: headers that Qt's moc reads cannot have <chrono> first.)
    FileLock(const std::filesystem::path& lockFile, int patienceMilliseconds);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    bool TimedOut() const { return timedOut_; }

    // The holder the lock file names; nothing when it names none (a holder that could not write the
    // file, or one that has not written it yet).
    static std::optional<LockHolder> RecordedHolder(const std::filesystem::path& lockFile);

private:
    void Take(const std::filesystem::path& lockFile, std::optional<int> patienceMilliseconds);

    int fd_ = -1;
    bool timedOut_ = false;
};

// This machine's host name, as a lock file records it.
std::string ThisHostName();

}  // namespace sorenta
