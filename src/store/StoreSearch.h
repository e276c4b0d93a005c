#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// A stored page whose name gives its region and broadcast date.
struct StoredPageEntry {
    std::string name;
    RegionIndex region = 0;
    Date date;
};

// The stored pages of the html folder named region, yyyymmdd, ".htm" (kind 0, region 1..47, a real
// date), in date order and, for one date, in region order. Other names are left out.
std::vector<StoredPageEntry> ListDatedPages(const std::filesystem::path& htmlFolder);

// One table cell of a page whose text holds the query.
struct PageHit {
    // The hour row: the nearest anchor L<hour> before the match. A match above the first anchor belongs
    // to the page's first hour row (the hour of its first anchor; 5 on a page without anchors).
    int hour = 5;
    // That anchor's name ("L5"), empty on a page without anchors.
    std::string anchor;
    // The cell's text in UTF-8, blanks collapsed, cut to one line.
    std::string cellText;
    // Where the hit stands in the page as a browser shows it: the number of table cells (td and th)
    // that begin before the match, less one (-1 before the first), and the text that matched as the
    // page writes it (blanks collapsed to one space, at most kHitTextLength characters).
    int cell = -1;
    std::string matchText;
};

// The cells of one page (code page 932 bytes) whose text holds the folded query, in page order. The
// search stops early once `cancel` is set; `steps` receives its work (the bytes read and characters
// compared), which grows with the page's size alone, whatever its markup.
std::vector<PageHit> SearchPageText(std::string_view page, const std::u32string& foldedQuery,
                                    const std::atomic<bool>* cancel = nullptr, std::size_t* steps = nullptr);

// The longest cell text of a hit, in characters, before it is cut with "…".
inline constexpr std::size_t kHitTextLength = 60;

struct SearchHit {
    RegionIndex region = 0;
    Date date;
    int hour = 5;
    std::string cellText;
    std::string pageName;
    std::string anchor;
    int cell = -1;
    std::string matchText;
};

struct StoreSearchRequest {
    // The query as the user typed it (UTF-8; text that is no UTF-8 finds nothing).
    std::string text;
    // 0 for all regions.
    RegionIndex region = 0;
    std::optional<Date> from;
    std::optional<Date> to;
};

struct StoreSearchSummary {
    std::size_t pagesSearched = 0;
    // Pages that could not be read whole (gone, changed while read, too large).
    std::size_t pagesSkipped = 0;
    std::size_t hits = 0;
    // Hits left out because one date held more than the search keeps at once (kMaxHeldHitBytes).
    std::size_t hitsLeftOut = 0;
    bool cancelled = false;
};

// The hits of one date are put in hour order before they are handed on, so they are held together;
// beyond this many bytes of them, the date's further hits are left out and counted.
inline constexpr std::size_t kMaxHeldHitBytes = 16 * 1024 * 1024;

// Searches the stored pages of the html folder and hands every hit to onHit, on the calling thread, in
// date, hour and region order; the hits of one date arrive as soon as that date's pages are searched.
// Setting `cancel` stops the search within the page at hand. A query of blanks alone finds nothing.
// What reading or searching a page throws ends the search: it is rethrown here once every worker has
// stopped, after the hits of the dates before.
StoreSearchSummary SearchStore(const std::filesystem::path& htmlFolder, const StoreSearchRequest& request,
                               const std::function<void(const SearchHit&)>& onHit, const std::atomic<bool>& cancel);

// Reads the stored page at `page` whole into `bytes` (whose capacity is reused); false when it cannot
// be read whole, and the page is then skipped.
using ReadStoredPage = std::function<bool(const std::filesystem::path& page, std::string& bytes)>;
// As above, with the pages read by readPage (called on the worker threads) in place of the files.
StoreSearchSummary SearchStore(const std::filesystem::path& htmlFolder, const StoreSearchRequest& request,
                               const std::function<void(const SearchHit&)>& onHit, const std::atomic<bool>& cancel,
                               const ReadStoredPage& readPage);

}  // namespace sorenta
