/*
 * Copies a list of files on several threads and gathers their outcomes into one result. A failed
 * copy does not stop the others; it clears the shared flag and hands its reason to a record
 * guarded by a mutex.
 */
#include "store/CopyFileReplacing.h"

#include "threads/ParallelFor.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <set>

namespace sorenta {

bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        FileSync sync, WriteFailure* failure)
{
    std::mutex mutex;
    WriteFailure first;
    // Folder flushing is held back from the single copies and done once per folder below.
    const FileSync eachFile = sync == FileSync::kNone ? FileSync::kNone : FileSync::kFile;
    std::atomic<bool> ok{true};
    try {
        threads::ParallelFor(copies.size(), threads::ThreadsFor(copies.size(), 4), [&](std::size_t i, unsigned) {
            if (WriteFailure why; !CopyFileWithTimes(copies[i].first, copies[i].second, eachFile, &why)) {
                ok = false;
                const std::lock_guard lock(mutex);
                KeepFirst(first, why);
            }
        });
    } catch (const std::exception&) {
        // A copy that could not be made (out of memory): the copies done stay, the others as they were.
        ok = false;
    }
    // Runs after the parallel part has ended, even when copies failed. The set merges equal
    // folders, so 300 files for one folder cost one flush.
    if (sync == FileSync::kFileAndFolder) {
        std::set<std::filesystem::path> folders;
        for (const auto& copy : copies)
            folders.insert(copy.second.parent_path());
        for (const std::filesystem::path& folder : folders)
            if (!SyncFolder(folder))
                ok = false;
    }
    if (failure != nullptr)
        KeepFirst(*failure, first);
    return ok;
}

}  // namespace sorenta
