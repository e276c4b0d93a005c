#include "store/CopyFileReplacing.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace sorenta {

bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        FileSync sync)
{
    const FileSync eachFile = sync == FileSync::kNone ? FileSync::kNone : FileSync::kFile;
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (std::size_t i = next++; i < copies.size(); i = next++)
            if (!CopyFileWithTimes(copies[i].first, copies[i].second, eachFile))
                ok = false;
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
    return ok;
}

}  // namespace sorenta
