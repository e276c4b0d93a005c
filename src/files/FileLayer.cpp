#include "files/FileLayer.h"

#include "files/NewFileMode.h"
#include "files/TemporaryFiles.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sorenta {

namespace {

constexpr std::size_t kUniquePartLength = 6;  // what mkstemp fills in for "XXXXXX"

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string TemporaryTemplateBeside(const std::filesystem::path& target)
{
    return (target.parent_path() / (std::string(kTemporaryNamePrefix) + std::string(kUniquePartLength, 'X'))).string();
}

// A temporary name that mkstemp could have made, for entries mkstemp cannot create (hard links).
std::filesystem::path RandomTemporaryBeside(const std::filesystem::path& target)
{
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name(kTemporaryNamePrefix);
    for (std::size_t i = 0; i < kUniquePartLength; ++i)
        name += kAlphabet[pick(random)];
    return target.parent_path() / name;
}

// Renames temporary over target. rename(2) does nothing, and reports success, when both names already
// link to one file (as when two writers link the same file to one name): the temporary name is
// removed then, so no temporary stays after a replace that succeeded.
bool RenameOver(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    struct stat linked {};
    const bool known = ::lstat(temporary.c_str(), &linked) == 0;
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    struct stat left {};
    if (known && ::lstat(temporary.c_str(), &left) == 0 && left.st_dev == linked.st_dev && left.st_ino == linked.st_ino)
        ::unlink(temporary.c_str());
    return true;
}

bool SyncFolderOf(const std::filesystem::path& target)
{
    return SyncFolder(target.parent_path().empty() ? "." : target.parent_path());
}

// False when the bytes could not all be copied; writeError is then the error of a failed write (0
// when the source could not be read).
bool CopyBytes(int in, int out, off_t size, int& writeError)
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
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            writeError = errno;
            return false;
        }
        break;
    }
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            writeError = errno;
            return false;
        }
    }
}

}  // namespace

bool SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

bool IsProgramTemporaryName(std::string_view fileName)
{
    if (fileName.size() != kTemporaryNamePrefix.size() + kUniquePartLength || !fileName.starts_with(kTemporaryNamePrefix))
        return false;
    for (const char c : fileName.substr(kTemporaryNamePrefix.size()))
        if (!IsLetterOrDigit(c))
            return false;
    return true;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

ReplacingFile::ReplacingFile(std::filesystem::path target, FileSync sync, ReplacedPermissions permissions)
    : target_(std::move(target)), sync_(sync)
{
    constexpr int kAttempts = 100;  // against temporaries removed by a sweep before they were locked
    for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
        std::string pattern = TemporaryTemplateBeside(target_);
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            Fail();
            return;
        }
        if (!LockNewTemporary(fd, pattern)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temporary_ = pattern;
    }
    if (fd_ < 0)
        return;
    // mkstemp makes the file private; it gets the permissions of an ordinary file of the user, or of
    // the file it replaces.
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (permissions == ReplacedPermissions::kKeepTarget && ::stat(target_.c_str(), &existing) == 0
        && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    fchmod(fd_, mode);
    StopAtTemporaryForTests(temporary_);
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Fail()
{
    if (!failure_)
        failure_ = WriteFailure{errno != 0 ? errno : EIO, target_.parent_path()};
}

bool ReplacingFile::Append(std::string_view bytes)
{
    if (fd_ < 0 || failed_)
        return false;
    if (!WriteAll(fd_, bytes)) {
        failed_ = true;
        Fail();
    }
    return !failed_;
}

void ReplacingFile::SetTimes(const struct timespec& accessed, const struct timespec& modified)
{
    if (fd_ < 0)
        return;
    const timespec times[2] = {accessed, modified};
    futimens(fd_, times);
}

bool ReplacingFile::Commit()
{
    if (fd_ < 0)
        return false;
    bool ok = !failed_;
    if (ok && sync_ != FileSync::kNone && ::fsync(fd_) != 0) {
        Fail();
        ok = false;
    }
    // The temporary's lock is held through the rename (by a second descriptor of the same open file),
    // while close still reports a failed write-back before the target is replaced.
    const int lockHolder = ::dup(fd_);
    if (::close(fd_) != 0 && ok) {
        Fail();
        ok = false;
    }
    fd_ = -1;
    if (ok && !RenameOver(temporary_, target_)) {
        Fail();
        ok = false;
    }
    if (!ok)
        ::unlink(temporary_.c_str());
    if (lockHolder >= 0)
        ::close(lockHolder);
    temporary_.clear();
    if (ok && sync_ == FileSync::kFileAndFolder)
        ok = SyncFolderOf(target_);
    return ok;
}

void ReplacingFile::Discard()
{
    // Removed while still locked, so no sweep takes it for a leftover meanwhile.
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool CopyFileWithTimes(const std::filesystem::path& source, const std::filesystem::path& target, FileSync sync,
                       WriteFailure* failure)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat status {};
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return false;
    }
    ReplacingFile copy(target, sync, ReplacedPermissions::kOrdinary);
    int writeError = 0;
    const bool ok = copy.IsOpen() && CopyBytes(in, copy.Descriptor(), status.st_size, writeError);
    ::close(in);
    if (ok)
        copy.SetTimes(status.st_atim, status.st_mtim);
    if (ok && copy.Commit())
        return true;
    if (failure != nullptr) {
        if (writeError != 0)
            KeepFirst(*failure, WriteFailure{writeError, target.parent_path()});
        KeepFirst(*failure, copy.Failure());
    }
    return false;
}

bool LinkOrCopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target)
{
    constexpr int kAttempts = 100;  // against names taken meanwhile
    std::error_code error;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path temporary = RandomTemporaryBeside(target);
        error.clear();
        std::filesystem::create_hard_link(source, temporary, error);
        if (error && error != std::errc::file_exists) {
            error.clear();
            std::filesystem::copy_file(source, temporary, error);
        }
        if (error == std::errc::file_exists)
            continue;
        if (error)
            return false;
        // Locked like any temporary until renamed (a hard link locks the source's file, which is harmless).
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && !LockNewTemporary(fd, temporary)) {
            ::close(fd);
            continue;
        }
        const bool renamed = RenameOver(temporary, target);
        if (!renamed)
            std::filesystem::remove(temporary, error);
        if (fd >= 0)
            ::close(fd);
        return renamed;
    }
    return false;
}

}  // namespace sorenta
