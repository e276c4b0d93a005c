#include "store/CopyFileReplacing.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace sorenta {

bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        FileSync sync, WriteFailure* failure)
{
    std::mutex mutex;
    WriteFailure first;
    const FileSync eachFile = sync == FileSync::kNone ? FileSync::kNone : FileSync::kFile;
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (std::size_t i = next++; i < copies.size(); i = next++)
            if (WriteFailure why; !CopyFileWithTimes(copies[i].first, copies[i].second, eachFile, &why)) {
                ok = false;
                const std::lock_guard lock(mutex);
                KeepFirst(first, why);
            }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < std::min<std::size_t>(threads, copies.size()); ++t)
            pool.emplace_back(work);
        work();
    }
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
