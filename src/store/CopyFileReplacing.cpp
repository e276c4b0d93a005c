#include "store/CopyFileReplacing.h"

#include "platform/FileLayer.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace sorenta {

bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // A copy to or from media is made again from its source after a failure: not flushed file by file.
    return CopyFileWithTimes(source, target, FileSync::kNone);
}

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
