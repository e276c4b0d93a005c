#include "store/StoreSearch.h"

#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "platform/FileSystem.h"
#include "platform/StableFileRead.h"
#include "store/PageTextScanner.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace sorenta {

namespace {

constexpr char32_t kHalfWidthVoiced = 0xFF9E;
constexpr char32_t kHalfWidthSemiVoiced = 0xFF9F;

// A stored page is six slots of some 50 KB; anything far larger is no page of ours, and reading it
// whole would break the search's memory bound.
constexpr std::size_t kMaxPageBytes = 4 * 1024 * 1024;
constexpr unsigned kMaxWorkers = 4;

// The first place of a raw form (one or two bytes) at or after `from`, or npos. The search runs on
// the last byte, which memchr finds fast, and checks the byte before it.
std::size_t FindForm(std::string_view bytes, std::string_view form, std::size_t from)
{
    const char last = form.back();
    const std::size_t lead = form.size() - 1;
    for (std::size_t at = from + lead; at < bytes.size();) {
        const void* found = std::memchr(bytes.data() + at, last, bytes.size() - at);
        if (found == nullptr)
            return std::string_view::npos;
        const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        if (lead == 0 || bytes.compare(place - lead, lead, form.substr(0, lead)) == 0)
            return place - lead;
        at = place + 1;
    }
    return std::string_view::npos;
}

// The raw forms of the query's characters, for a quick look at the bytes before any text is decoded.
// Every character of a match comes from one of its raw forms or from a character reference, so a page
// (or cell) without them holds no match.
class RawForms {
public:
    explicit RawForms(const std::u32string& query)
    {
        const Cp932Table& table = Cp932Table::Instance();
        for (const char32_t wanted : query) {
            if (IsFoldedBlank(wanted) || std::any_of(forms_.begin(), forms_.end(), [&](const Forms& f) { return f.character == wanted; }))
                continue;
            Forms forms{wanted, {}, 0};
            for (unsigned byte = 0; byte < 0x100; ++byte) {
                const char32_t raw = table.Single(static_cast<unsigned char>(byte));
                if (!IsCp932LeadByte(static_cast<unsigned char>(byte)) && FoldCharacter(raw) == wanted)
                    forms.bytes.push_back(std::string(1, static_cast<char>(byte)));
                // Half-width kana with a voiced mark.
                for (const unsigned mark : {0xDEu, 0xDFu})
                    if (raw >= 0xFF61 && raw <= 0xFF9D
                        && ComposeVoicedMark(FoldCharacter(raw), table.Single(static_cast<unsigned char>(mark))) == wanted)
                        forms.bytes.push_back({static_cast<char>(byte), static_cast<char>(mark)});
            }
            for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
                if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
                    continue;
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                    if (FoldCharacter(table.Double(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) == wanted)
                        forms.bytes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
            }
            // How often its forms turn up where they mean nothing: a single byte is also the second
            // byte of many characters (or a letter of the markup); a kanji has one form of its own.
            for (const std::string& form : forms.bytes)
                forms.cost += form.size() == 1 ? 30 : wanted >= 0x4E00 && wanted <= 0x9FFF ? 1 : 3;
            if (forms.bytes.empty())
                forms.cost = 0;  // only a character reference can give it
            forms_.push_back(std::move(forms));
        }
        key_ = static_cast<std::size_t>(
            std::min_element(forms_.begin(), forms_.end(), [](const Forms& a, const Forms& b) { return a.cost < b.cost; })
            - forms_.begin());
    }

    // The places of the key character's raw forms, in order.
    void FindKey(std::string_view page, std::vector<std::size_t>& places) const
    {
        places.clear();
        if (forms_.empty())
            return;
        for (const std::string& form : forms_[key_].bytes) {
            for (std::size_t at = FindForm(page, form, 0); at != std::string_view::npos; at = FindForm(page, form, at + 1))
                places.push_back(at);
        }
        std::sort(places.begin(), places.end());
    }

    // True when every character of the query has a raw form in the bytes.
    bool AllPresent(std::string_view bytes) const
    {
        return std::all_of(forms_.begin(), forms_.end(), [&](const Forms& forms) {
            return std::any_of(forms.bytes.begin(), forms.bytes.end(), [&](const std::string& form) {
                return FindForm(bytes, form, 0) != std::string_view::npos;
            });
        });
    }

private:
    struct Forms {
        char32_t character;
        std::vector<std::string> bytes;
        int cost;
    };
    std::vector<Forms> forms_;
    std::size_t key_ = 0;
};

// Folds one cell's text and finds the query in it, noting the anchors met before the match. Beside the
// folded text it keeps the text as shown (blanks collapsed alike) for the hit's line.
class CellMatcher {
public:
    explicit CellMatcher(const std::u32string& query) : query_(query) {}

    void Character(char32_t raw)
    {
        if ((raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced) && afterHalfWidthKana_ && !folded_.empty()) {
            if (const char32_t composed = ComposeVoicedMark(folded_.back(), raw)) {
                folded_.back() = composed;
                shown_.push_back(raw);
                afterHalfWidthKana_ = false;
                return;
            }
        }
        afterHalfWidthKana_ = raw >= 0xFF61 && raw <= 0xFF9D;
        const char32_t c = FoldCharacter(raw);
        if (IsFoldedBlank(c) && (folded_.empty() || IsFoldedBlank(folded_.back())))
            return;
        shownAt_.push_back(shown_.size());
        shown_.push_back(IsFoldedBlank(c) ? U' ' : raw);
        folded_.push_back(c);
    }

    void Blank()
    {
        afterHalfWidthKana_ = false;
        if (!folded_.empty() && !IsFoldedBlank(folded_.back())) {
            shownAt_.push_back(shown_.size());
            shown_.push_back(U' ');
            folded_.push_back(U' ');
        }
    }

    void Anchor(int hour, std::string_view name) { anchors_.push_back({folded_.size(), hour, std::string(name)}); }
    void CellEnd(std::size_t, std::size_t) {}

    // Whether the cell holds the query; `anchor` becomes the last anchor of the cell before the match.
    bool Matches(const std::string** anchorName, int* anchorHour)
    {
        const auto match = std::search(folded_.begin(), folded_.end(), query_.begin(), query_.end());
        if (match == folded_.end())
            return false;
        match_ = static_cast<std::size_t>(match - folded_.begin());
        for (const CellAnchor& anchor : anchors_) {
            if (anchor.position > match_)
                break;
            *anchorName = &anchor.name;
            *anchorHour = anchor.hour;
        }
        return true;
    }

    // The cell's text for one line: from its start, or from a little before the match when the match
    // lies further in, cut with "…" on the side where text is left out.
    std::string ShownText()
    {
        while (!shown_.empty() && shown_.back() == U' ')
            shown_.pop_back();
        constexpr std::size_t kLead = 10;
        std::size_t from = shownAt_[match_];
        from = from + query_.size() + kLead <= kHitTextLength ? 0 : from - std::min(from, kLead);
        std::string out = from > 0 ? "…" : "";
        const std::size_t room = kHitTextLength - (from > 0 ? 1 : 0);
        const bool cut = shown_.size() - from > room;
        const std::size_t to = cut ? from + room - 1 : shown_.size();
        std::size_t start = from;
        while (start < to && shown_[start] == U' ')
            ++start;
        std::size_t stop = to;
        while (stop > start && shown_[stop - 1] == U' ')
            --stop;
        for (std::size_t i = start; i < stop; ++i)
            AppendUtf8(out, shown_[i]);
        if (cut)
            out += "…";
        return out;
    }

private:
    struct CellAnchor {
        std::size_t position;
        int hour;
        std::string name;
    };
    const std::u32string& query_;
    std::u32string folded_;
    std::u32string shown_;
    // Where each folded character begins in the shown text.
    std::vector<std::size_t> shownAt_;
    std::size_t match_ = 0;
    bool afterHalfWidthKana_ = false;
    std::vector<CellAnchor> anchors_;
};

// Walks the cells of a page; the cells that may hold the query are read in full.
class PageSearcher {
public:
    PageSearcher(std::string_view page, const std::u32string& query, const RawForms& forms,
                 const std::vector<std::size_t>& keyPlaces, bool references, std::vector<PageHit>& hits)
        : page_(page), query_(query), forms_(forms), keyPlaces_(keyPlaces), references_(references), hits_(hits)
    {
    }

    void Character(char32_t) {}
    void Blank() {}

    void Anchor(int hour, std::string_view name)
    {
        last_ = {hour, std::string(name)};
        if (!seenAnchor_) {
            seenAnchor_ = true;
            for (const std::size_t pending : pending_) {
                hits_[pending].hour = hour;
                hits_[pending].anchor = name;
            }
            pending_.clear();
        }
    }

    void CellEnd(std::size_t end, std::size_t next)
    {
        while (nextKey_ < keyPlaces_.size() && keyPlaces_[nextKey_] < cellStart_)
            ++nextKey_;
        const std::string_view cell = page_.substr(cellStart_, end - cellStart_);
        const bool keyInCell = nextKey_ < keyPlaces_.size() && keyPlaces_[nextKey_] < end;
        const bool mayHold = references_ ? cell.find('&') != std::string_view::npos || (keyInCell && forms_.AllPresent(cell))
                                         : keyInCell && forms_.AllPresent(cell);
        if (mayHold)
            MatchCell(cell);
        cellStart_ = next;
        atCellStart_ = last_;
    }

private:
    struct HourAnchor {
        int hour = 0;
        std::string name;
    };

    void MatchCell(std::string_view cell)
    {
        CellMatcher matcher(query_);
        ScanPageText(cell, matcher);
        const std::string* anchorName = atCellStart_.name.empty() ? nullptr : &atCellStart_.name;
        int hour = atCellStart_.hour;
        if (!matcher.Matches(&anchorName, &hour))
            return;
        PageHit hit;
        hit.cellText = matcher.ShownText();
        if (anchorName != nullptr) {
            hit.hour = hour;
            hit.anchor = *anchorName;
        } else {
            pending_.push_back(hits_.size());
        }
        hits_.push_back(std::move(hit));
    }

    std::string_view page_;
    const std::u32string& query_;
    const RawForms& forms_;
    const std::vector<std::size_t>& keyPlaces_;
    const bool references_;
    std::vector<PageHit>& hits_;
    std::size_t cellStart_ = 0;
    std::size_t nextKey_ = 0;
    HourAnchor last_;
    HourAnchor atCellStart_;
    bool seenAnchor_ = false;
    // Hits above the first anchor, which take its hour once it comes.
    std::vector<std::size_t> pending_;
};

// Whether a character reference of the page may stand for a character of the query.
bool MayHoldReferences(std::string_view page)
{
    return page.find('&') != std::string_view::npos;
}

std::vector<PageHit> SearchPage(std::string_view page, const std::u32string& query, const RawForms& forms,
                                std::vector<std::size_t>& keyPlaces)
{
    std::vector<PageHit> hits;
    forms.FindKey(page, keyPlaces);
    const bool references = MayHoldReferences(page);
    if (keyPlaces.empty() && !references)
        return hits;
    PageSearcher searcher(page, query, forms, keyPlaces, references, hits);
    ScanPageStructure(page, searcher);
    return hits;
}

bool IsDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct PageResult {
    std::vector<PageHit> hits;
    bool read = false;
};

}  // namespace

std::vector<PageHit> SearchPageText(std::string_view page, const std::u32string& foldedQuery)
{
    if (foldedQuery.empty())
        return {};
    const RawForms forms(foldedQuery);
    std::vector<std::size_t> keyPlaces;
    return SearchPage(page, foldedQuery, forms, keyPlaces);
}

std::vector<StoredPageEntry> ListDatedPages(const std::filesystem::path& htmlFolder)
{
    std::vector<StoredPageEntry> pages;
    for (std::string& name : ListOrdinaryFiles(htmlFolder)) {
        if (name.size() != 14 || !name.ends_with(".htm") || !IsDigits(std::string_view(name).substr(0, 10)))
            continue;
        const RegionIndex region = (name[0] - '0') * 10 + (name[1] - '0');
        const std::optional<Date> date = PageDate(name);
        if (!IsRegionIndex(region) || !date)
            continue;
        pages.push_back({std::move(name), region, *date});
    }
    std::sort(pages.begin(), pages.end(), [](const StoredPageEntry& a, const StoredPageEntry& b) {
        return a.date != b.date ? a.date < b.date : a.region < b.region;
    });
    return pages;
}

StoreSearchSummary SearchStore(const std::filesystem::path& htmlFolder, const StoreSearchRequest& request,
                               const std::function<void(const SearchHit&)>& onHit, const std::atomic<bool>& cancel)
{
    StoreSearchSummary summary;
    const std::u32string query = FoldQuery(request.text);
    if (query.empty())
        return summary;
    const RawForms forms(query);

    std::vector<StoredPageEntry> pages = ListDatedPages(htmlFolder);
    std::erase_if(pages, [&](const StoredPageEntry& page) {
        return (request.region != 0 && page.region != request.region) || (request.from && page.date < *request.from)
            || (request.to && page.date > *request.to);
    });

    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    for (std::size_t first = 0; first < pages.size() && !cancel;) {
        std::size_t last = first;
        while (last < pages.size() && pages[last].date == pages[first].date)
            ++last;

        // The pages of one date, shared among the workers; the hits are put in order afterwards.
        std::vector<PageResult> results(last - first);
        std::atomic<std::size_t> next{first};
        auto work = [&] {
            std::string bytes;
            std::vector<std::size_t> keyPlaces;
            for (std::size_t i = next++; i < last && !cancel; i = next++) {
                PageResult& result = results[i - first];
                result.read = ReadStableFile(htmlFolder / pages[i].name, kMaxPageBytes, bytes);
                if (result.read)
                    result.hits = SearchPage(bytes, query, forms, keyPlaces);
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (unsigned k = 1; k < workers && k < last - first; ++k)
                helpers.emplace_back(work);
            work();
        }
        if (cancel)
            break;

        std::vector<SearchHit> hits;
        for (std::size_t i = first; i < last; ++i) {
            PageResult& result = results[i - first];
            ++(result.read ? summary.pagesSearched : summary.pagesSkipped);
            for (PageHit& hit : result.hits)
                hits.push_back({pages[i].region, pages[i].date, hit.hour, std::move(hit.cellText), pages[i].name,
                                std::move(hit.anchor)});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.hour < b.hour; });
        for (const SearchHit& hit : hits) {
            if (cancel)
                break;
            onHit(hit);
            ++summary.hits;
        }
        first = last;
    }
    summary.cancelled = cancel;
    return summary;
}

}  // namespace sorenta
