/*
 * Reads a file between two fstat calls on one descriptor and accepts the bytes only if both agree
 * and the count equals the first size. On every false return the caller's string is empty.
 */
#include "files/StableFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Nanoseconds are compared too, so a rewrite of the same length within one second can still show.
bool SameVersion(const struct stat& before, const struct stat& after)
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec
        && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec && before.st_ino == after.st_ino;
}

}  // namespace

bool ReadStableFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return false;
    struct stat before {};
    // Checked before the buffer is sized, so at most maxBytes + 1 bytes are asked for; a negative
    // size would become huge in the cast.
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0
        || static_cast<unsigned long long>(before.st_size) > maxBytes)
        return false;
    const auto size = static_cast<std::size_t>(before.st_size);
    // One byte more than expected shows a file that grew.
    bytes.resize(size + 1);
    std::size_t done = 0;
    // For a size of 10 the buffer holds 11: an unchanged file ends with done at 10, a grown one
    // reaches 11, and one cut to 6 stops at 6; the last two are refused below.
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    struct stat after {};
    if (done != size || ::fstat(file.get(), &after) != 0 || !SameVersion(before, after)) {
        bytes.clear();
        return false;
    }
    bytes.resize(size);
    return true;
}

}  // namespace sorenta
