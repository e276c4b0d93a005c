/*
 * Fills a temporary file in the target's folder and renames it over the target, so the target name
 * leads to either the old contents or the complete new ones. The constructor opens the temporary
 * file, Append adds to it, and Commit flushes, closes and renames it. Discard, which the
 * destructor also runs, deletes whatever was not committed.
 */
#include "platform/AtomicFile.h"

#include "platform/NewFileMode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target))
{
    // rename works only within one file system, hence the same folder. For a/b.txt the pattern is
    // a/.b.txt.tmp-XXXXXX, whose X's mkstemp replaces in place.
    std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ >= 0) {
        temporary_ = pattern;
        // mkstemp makes the file private. A replaced file keeps its permissions; a new one is an
        // ordinary file of the user (the umask is read without changing it, as other threads create
        // files meanwhile).
        struct stat existing {};
        const bool replaces = ::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
        fchmod(fd_, replaces ? (existing.st_mode & 07777) : NewFileMode());
    }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Append(std::string_view bytes)
{
    if (fd_ < 0 || failed_)
        return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // The failure sticks, so a later Append or Commit can't succeed on a file with a gap.
            failed_ = true;
            return false;
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (fd_ < 0)
        return false;
    // The contents must reach the disk before the rename does.
    bool ok = !failed_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok)
        ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temporary_.c_str());
    // Leaves the destructor's Discard nothing to delete.
    temporary_.clear();
    return ok;
}

void AtomicFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    AtomicFileWriter writer(target);
    return writer.IsOpen() && writer.Append(bytes) && writer.Commit();
}

}  // namespace sorenta
