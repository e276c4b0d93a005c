#pragma once

#include <filesystem>

namespace sorenta {

// An exclusive advisory lock (flock) on a lock file, shared by every process that locks the same
// file; threads of one process exclude each other too, as each guard opens the file anew. The lock
// file is made when missing and stays. Released when the guard goes.
class FileLock {
public:
    // Waits for the lock; Held() is false when the lock file can be neither made nor opened.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace sorenta
