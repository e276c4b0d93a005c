/*
 * Fills a store folder with generated pages and pictures, using several threads. Each worker draws
 * region numbers from a shared counter, builds and writes that region's day pages, and merges the
 * image paths it met into one set. Once all workers are joined, the calling thread writes one
 * picture per collected path. A failed write only sets a flag, so the rest is still written and
 * the exit status tells at the end.
 */
#include "GenerateStore.h"

#include "GifImage.h"
#include "SlotPage.h"
#include "import/RewriteSlotPage.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "files/AtomicFile.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace sorenta::site {

namespace {

constexpr std::string_view kTrailer = "</TABLE></BODY></HTML>";

}  // namespace

int GenerateStore(const StoreOptions& options, std::ostream& messages)
{
    const std::filesystem::path html = HtmlFolder(options.folder);
    const std::filesystem::path image = ImageFolder(options.folder);
    std::error_code error;
    std::filesystem::create_directories(html, error);
    std::filesystem::create_directories(image, error);
    // Both create calls share one error code that nobody reads; this check decides, and it also
    // accepts folders that already existed.
    if (!std::filesystem::is_directory(html) || !std::filesystem::is_directory(image)) {
        messages << "sample-site: cannot create " << html.string() << " and " << image.string() << "\n";
        return 1;
    }

    // The days start yesterday: for today 2003/11/13 and 3 days, the pages are for the 12th, 13th
    // and 14th.
    const Date first = options.today.AddDays(-1);
    std::mutex mutex;
    std::set<std::string> imagePaths{"images/mark/shuwa.gif", "images/mark/koe.gif"};
    std::atomic<RegionIndex> nextRegion{1};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // Each increment hands a region to exactly one worker. A worker ends when it draws a
        // number above kRegionCount.
        for (RegionIndex region = nextRegion++; region <= kRegionCount; region = nextRegion++) {
            std::set<std::string> found;
            for (int offset = 0; offset < options.days; ++offset) {
                const Date day = first.AddDays(offset);
                std::string page;
                for (std::size_t slot = 0; slot < SlotStartHours.size(); ++slot) {
                    // The flag is true only for the day's first slot. The sections are joined in
                    // SlotStartHours order and closed by one trailer.
                    RewrittenSlot rewritten = RewriteSlotPage(SlotPage({region, day, SlotStartHours[slot], false}), slot == 0);
                    page += rewritten.section;
                    found.insert(rewritten.imagePaths.begin(), rewritten.imagePaths.end());
                }
                page += kTrailer;
                if (!WriteFileAtomically(html / LocalPageName(0, region, day), page, FileSync::kFile))
                    failed = true;
            }
            // Paths gather in the worker's own set first, so the lock is needed just once per
            // region.
            std::lock_guard lock(mutex);
            imagePaths.insert(found.begin(), found.end());
        }
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the number is unknown; the outer max still gives one
    // worker. With 16 cores the count is 8.
    const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    for (const std::string& path : imagePaths) {
        // "images/mark/koe.gif" is stored as "koe.gif", while GifForPath gets the path with a
        // leading slash, the form it compares against.
        const std::string file = path.substr(path.rfind('/') + 1);
        if (!WriteFileAtomically(image / file, GifForPath("/" + path), FileSync::kFile))
            failed = true;
    }
    if (failed) {
        messages << "sample-site: could not write every file under " << options.folder.string() << "\n";
        return 1;
    }
    messages << "sample-site: wrote " << kRegionCount * options.days << " pages and " << imagePaths.size()
             << " images under " << options.folder.string() << "\n";
    return 0;
}

}  // namespace sorenta::site
