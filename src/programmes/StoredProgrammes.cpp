#include "programmes/StoredProgrammes.h"

#include "files/StableFileRead.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "programmes/ProgrammePage.h"
#include "threads/ParallelFor.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace sorenta {

namespace {

// A stored page is six slots of some 50 KB; anything far larger is no page of ours.
constexpr std::size_t kMaxPageBytes = 16 * 1024 * 1024;
// Pages are read on up to this many threads, each some pages ahead of the visits: enough to keep the
// visitor busy, while only a few pages' programmes wait at a time.
constexpr unsigned kMaxReaders = 6;
constexpr unsigned kPagesAheadPerReader = 2;

struct PageKey {
    Date date;
    RegionIndex region = 0;
    auto operator<=>(const PageKey&) const = default;
};

// The stored pages of kind 0 (region as two digits, yyyymmdd, ".htm"), by date, then region.
std::set<PageKey> DatedPages(const std::filesystem::path& htmlFolder)
{
    std::set<PageKey> pages;
    std::error_code error;
    for (std::filesystem::directory_iterator it(htmlFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 14 || !name.ends_with(".htm") || name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9')
            continue;
        const int region = (name[0] - '0') * 10 + (name[1] - '0');
        const std::optional<Date> date = PageDate(name);
        if (!IsRegionIndex(region) || !date || LocalPageName(0, region, *date) != name)
            continue;
        pages.insert(PageKey{*date, region});
    }
    return pages;
}

// The page as one version: a page that an import replaces while it is read is read whole in its old
// version, one that changes in place gives nothing.
std::optional<std::string> ReadPage(const std::filesystem::path& path)
{
    std::string bytes;
    if (!ReadStableFile(path, kMaxPageBytes, bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

void ForEachStoredProgramme(const std::filesystem::path& programFolder, const SettingsFile& settings,
                            const std::vector<RegionIndex>& regions, std::optional<Date> from, std::optional<Date> to,
                            const std::function<void(const Programme&)>& visit)
{
    const std::filesystem::path html = HtmlFolder(programFolder);
    const std::set<PageKey> pages = DatedPages(html);
    const std::string root = ListingsSiteRoot(settings);
    std::vector<PageKey> wanted;
    for (const PageKey& key : pages) {
        if ((from && key.date < *from) || (to && *to < key.date))
            continue;
        if (!regions.empty() && std::find(regions.begin(), regions.end(), key.region) == regions.end())
            continue;
        wanted.push_back(key);
    }
    if (wanted.empty())
        return;

    // Workers read the pages a few ahead of the one being visited; page i waits in slot i % ahead, which
    // no worker fills again before the page has been visited, and whose old programmes the worker frees.
    const unsigned threads = threads::ThreadsFor(wanted.size(), kMaxReaders);
    const std::size_t ahead = std::min<std::size_t>(wanted.size(), std::size_t{kPagesAheadPerReader} * threads);
    std::vector<std::vector<Programme>> slots(ahead);
    threads::ParallelMakeInOrder(
        wanted.size(), threads, ahead,
        [&](std::size_t i) {
            const PageKey& key = wanted[i];
            std::vector<Programme>& slot = slots[i % ahead];
            slot.clear();
            ProgrammePageSource source;
            source.region = key.region;
            source.broadcastDate = key.date;
            source.pageName = LocalPageName(0, key.region, key.date);
            const std::optional<std::string> page = ReadPage(html / source.pageName);
            if (!page)
                return;
            source.listingsRoot = root;
            FirstStarts nextDay;
            const Date next = key.date.AddDays(1);
            if (pages.contains(PageKey{next, key.region}))
                if (const std::optional<std::string> nextPage = ReadPage(html / LocalPageName(0, key.region, next)))
                    nextDay = ReadFirstStarts(*nextPage, key.region);
            slot = ReadProgrammePage(*page, source, nextDay).programmes;
        },
        [&](std::size_t i) {
            for (const Programme& programme : slots[i % ahead])
                visit(programme);
            return true;
        });
}

}  // namespace sorenta
