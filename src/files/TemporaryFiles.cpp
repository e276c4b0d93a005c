#include "files/TemporaryFiles.h"

#include "files/FileLayer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {

namespace {

int LockInterruptibly(int fd, int operation)
{
    int result = 0;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// The name still names the open file (a sweep may have removed it before the lock was had).
bool NamesOpenFile(int fd, const std::filesystem::path& name)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

}  // namespace

bool LockNewTemporary(int fd, const std::filesystem::path& name)
{
    // Without locks on the file system (the sweep cannot lock either, so it removes nothing) the file is
    // still written.
    LockInterruptibly(fd, LOCK_EX);
    return NamesOpenFile(fd, name);
}

int RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path path = entries->path();
        if (!IsProgramTemporaryName(path.filename().string()))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        // Held by a writer (or no locks here): left alone. The lock is kept until the name is gone.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && LockInterruptibly(fd, LOCK_EX | LOCK_NB) == 0
            && NamesOpenFile(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void StopAtTemporaryForTests(const std::filesystem::path& temporary)
{
    if (std::getenv("GETSORENTA_TEST_STOP_AT_TEMPORARY") == nullptr)
        return;
    WriteAll(STDERR_FILENO, std::string(kStoppedAtTemporary) + temporary.string() + "\n");
    std::raise(SIGSTOP);
}

}  // namespace sorenta
