#include "store/CopyFileReplacing.h"

#include "platform/NewFileMode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorenta {

namespace {

bool CopyBytes(int in, int out, off_t size)
{
    // copy_file_range lets the kernel move the data; some file systems refuse it, then read and write.
    off_t left = size;
    while (left > 0) {
        const ssize_t moved = copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (moved > 0) {
            left -= moved;
            continue;
        }
        if (moved == 0)
            return false;  // the source shrank
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += written;
        }
    }
}

}  // namespace

bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat status {};
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return false;
    }
    std::string temporary = (target.parent_path() / ".copy-XXXXXX").string();
    const int out = mkstemp(temporary.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    fchmod(out, NewFileMode());
    bool ok = CopyBytes(in, out, status.st_size);
    if (ok) {
        const timespec times[2] = {status.st_atim, status.st_mtim};
        futimens(out, times);
    }
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (ok)
        ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace sorenta

namespace sorenta {

bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies)
{
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (std::size_t i = next++; i < copies.size(); i = next++)
            if (!CopyFileReplacing(copies[i].first, copies[i].second))
                ok = false;
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < std::min<std::size_t>(threads, copies.size()); ++t)
            pool.emplace_back(work);
        work();
    }
    return ok;
}

}  // namespace sorenta
