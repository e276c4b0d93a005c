#pragma once

#include "files/WriteFailure.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

// The program's one seam for replacing files: every file it writes in place of another goes through
// a temporary file beside the target that is renamed over the target once complete, so a crash, a
// full disk or a failed download never leaves a half-written file under the target's name.

struct timespec;

namespace sorenta {

// How far a replacing file is flushed before the rename; each caller chooses.
enum class FileSync {
    kNone,           // the rename alone: fastest; after a power cut the target may be old or empty
    kFile,           // the file's bytes reach the disk before the rename
    kFileAndFolder,  // as kFile, and the folder's entry for the rename afterwards
};

// The permissions a replacing file gets.
enum class ReplacedPermissions {
    kOrdinary,    // those of an ordinary new file of the user
    kKeepTarget,  // those of the file it replaces (an ordinary new file's when there is none)
};

// Every temporary file of the program is named ".gstmp-" and six letters or digits, beside its target,
// whatever the target's name: the name stays short (a target name may be 255 bytes), and stale
// temporaries left by a crash are recognised by it.
inline constexpr std::string_view kTemporaryNamePrefix = ".gstmp-";
bool IsProgramTemporaryName(std::string_view fileName);

// Writes all the bytes, continuing after interrupting signals; false on failure.
bool WriteAll(int fd, std::string_view bytes);

// A new file beside target that becomes the target only when Commit succeeds; dropped otherwise.
class ReplacingFile {
public:
    ReplacingFile(std::filesystem::path target, FileSync sync, ReplacedPermissions permissions);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The open temporary file, for writers that fill it themselves; -1 when not open.
    int Descriptor() const { return fd_; }
    bool Append(std::string_view bytes);
    // Gives the file these access and modification times.
    void SetTimes(const struct timespec& accessed, const struct timespec& modified);
    // Flushes as chosen, closes and renames over the target; false when any step (or an earlier Append)
    // failed, and then the temporary file is gone and the target as it was.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();
    // Why the file was not made, written or renamed (the first step that failed); empty before that.
    const WriteFailure& Failure() const { return failure_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FileSync sync_;
    void Fail();

    int fd_ = -1;
    bool failed_ = false;
    WriteFailure failure_;
};

// Flushes a folder's entries (files renamed or made in it) to the disk; false on failure.
bool SyncFolder(const std::filesystem::path& folder);

// Copies the ordinary file source over target through a ReplacingFile (an ordinary file's
// permissions), keeping its access and modification times. False (target as it was) on failure.
// failure, when given, is told why the target could not be written (not why the source could not be read).
bool CopyFileWithTimes(const std::filesystem::path& source, const std::filesystem::path& target, FileSync sync,
                       WriteFailure* failure = nullptr);

// Gives target the bytes of source: a hard link where the file system allows one, else a copy, made
// under a temporary name and renamed over target. False (target as it was) on failure.
bool LinkOrCopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace sorenta
