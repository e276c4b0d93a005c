/*
 * Puts bytes under a name only if that name is still free. They go into a locked mkstemp file in
 * the target's folder and are flushed, and a hard link then gives them the target name. After that
 * the temporary name is removed before the descriptor is closed, because closing drops the lock
 * that keeps RemoveStaleTemporaries away.
 */
#include "files/NewFile.h"

#include "files/FileLayer.h"
#include "files/NewFileMode.h"
#include "files/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {

namespace {

// Gives temporary the name target unless target exists; errno tells why not.
bool LinkWithoutReplacing(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    // link fails with EEXIST rather than replace, so a file that appeared after WriteNewFile's
    // lstat is still not overwritten.
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return true;
    // File systems without hard links (FAT) still rename without replacing.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return false;
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

NewFileOutcome WriteNewFile(const std::filesystem::path& target, std::string_view bytes, WriteFailure* failure)
{
    const auto fail = [&](int error) {
        // An error of 0 would make the WriteFailure read as no failure, so EIO stands in.
        if (failure != nullptr)
            *failure = WriteFailure{error != 0 ? error : EIO, target.parent_path()};
        return NewFileOutcome::Failed;
    };
    struct stat existing {};
    // Spares the writing when the name is plainly taken; lstat counts a dangling symbolic link as
    // taken too.
    if (::lstat(target.c_str(), &existing) == 0)
        return NewFileOutcome::Taken;
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // mkstemp overwrites the X's, so each attempt needs a fresh template.
        temporary = (target.parent_path() / (std::string(kTemporaryNamePrefix) + "XXXXXX")).string();
        fd = ::mkstemp(temporary.data());
        if (fd < 0)
            return fail(errno);
        if (!LockNewTemporary(fd, temporary)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return fail(EAGAIN);
    ::fchmod(fd, NewFileMode());
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now, as unlink and close may change errno.
    const int writeError = errno;
    // The lock stays on until the temporary name is gone.
    if (!written) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return fail(writeError);
    }
    const bool linked = LinkWithoutReplacing(temporary, target);
    const int linkError = errno;
    ::unlink(temporary.c_str());
    ::close(fd);
    if (!linked)
        return linkError == EEXIST ? NewFileOutcome::Taken : fail(linkError);
    SyncFolder(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
    return NewFileOutcome::Written;
}

}  // namespace sorenta
