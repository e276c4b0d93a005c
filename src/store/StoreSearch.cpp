#include "store/StoreSearch.h"

#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "files/FileSystem.h"
#include "files/StableFileRead.h"
#include "store/PageTextScanner.h"
#include "text/Utf8.h"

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

// The raw forms of the query's first character: every code of the code page (one byte, two bytes, or a
// half-width kana with its mark) that folds to it. Every match that is no character reference begins
// with one of them.
class FirstCharacterForms {
public:
    explicit FirstCharacterForms(const std::u32string& query)
    {
        const Cp932Table& table = Cp932Table::Instance();
        const char32_t wanted = query.front();
        for (unsigned byte = 0; byte < 0x100; ++byte) {
            const char32_t raw = table.Single(static_cast<unsigned char>(byte));
            if (!IsCp932LeadByte(static_cast<unsigned char>(byte)) && FoldCharacter(raw) == wanted)
                forms_.push_back(std::string(1, static_cast<char>(byte)));
            for (const unsigned mark : {0xDEu, 0xDFu})
                if (raw >= 0xFF61 && raw <= 0xFF9D
                    && ComposeVoicedMark(FoldCharacter(raw), table.Single(static_cast<unsigned char>(mark))) == wanted)
                    forms_.push_back({static_cast<char>(byte), static_cast<char>(mark)});
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (FoldCharacter(table.Double(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) == wanted)
                    forms_.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }

    const std::vector<std::string>& Forms() const { return forms_; }

private:
    std::vector<std::string> forms_;
};

// Reads the text from a place on and tells whether it begins with the query, as far as the raw bytes
// allow: a quick test of the places where the query's first character stands, before the cell that
// holds a place is read in full. It may say yes where the full reading says no (a place inside a
// tag, a half-width kana whose mark comes later), never the other way round.
class PrefixMatcher {
public:
    explicit PrefixMatcher(const std::u32string& query) : query_(query) {}

    void Character(char32_t raw)
    {
        if (raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced) {
            // Taken with the kana before it, which already stood for either form.
            if (afterHalfWidthKana_) {
                afterHalfWidthKana_ = false;
                return;
            }
        }
        const char32_t c = FoldCharacter(raw);
        const bool halfWidthKana = raw >= 0xFF61 && raw <= 0xFF9D;
        afterHalfWidthKana_ = halfWidthKana;
        if (IsFoldedBlank(c)) {
            Blank();
            return;
        }
        lastBlank_ = false;
        const char32_t wanted = query_[matched_];
        const bool same = c == wanted
            || (halfWidthKana && (ComposeVoicedMark(c, kHalfWidthVoiced) == wanted || ComposeVoicedMark(c, kHalfWidthSemiVoiced) == wanted));
        if (!same)
            failed_ = true;
        else
            ++matched_;
    }

    void Blank()
    {
        afterHalfWidthKana_ = false;
        if (lastBlank_)
            return;
        lastBlank_ = true;
        if (IsFoldedBlank(query_[matched_]))
            ++matched_;
        else
            failed_ = true;
    }

    void Anchor(int, std::string_view) {}
    void CellEnd(std::size_t, std::size_t) { failed_ = !Found(); }
    bool Done() const { return failed_ || Found(); }
    bool Found() const { return !failed_ && matched_ == query_.size(); }

private:
    const std::u32string& query_;
    std::size_t matched_ = 0;
    bool failed_ = false;
    bool lastBlank_ = false;
    bool afterHalfWidthKana_ = false;
};

// The places where the raw bytes may begin a match, in order.
void FindStarts(std::string_view page, const std::u32string& query, const FirstCharacterForms& first,
                std::vector<std::size_t>& places)
{
    places.clear();
    for (const std::string& form : first.Forms())
        for (std::size_t at = FindForm(page, form, 0); at != std::string_view::npos; at = FindForm(page, form, at + 1)) {
            PrefixMatcher prefix(query);
            ScanPageText(page.substr(at), prefix);
            if (prefix.Found())
                places.push_back(at);
        }
    std::sort(places.begin(), places.end());
}

// Folds one cell's text and finds the query in it, noting the anchors met before the match. Beside the
// folded text it keeps the text as shown (blanks collapsed alike) for the hit's line.
class CellMatcher {
public:
    CellMatcher(const std::u32string& query, bool keepShown) : query_(query), keepShown_(keepShown) {}

    void Character(char32_t raw)
    {
        if ((raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced) && afterHalfWidthKana_ && !folded_.empty()) {
            if (const char32_t composed = ComposeVoicedMark(folded_.back(), raw)) {
                folded_.back() = composed;
                if (keepShown_)
                    shown_.push_back(raw);
                afterHalfWidthKana_ = false;
                return;
            }
        }
        afterHalfWidthKana_ = raw >= 0xFF61 && raw <= 0xFF9D;
        const char32_t c = FoldCharacter(raw);
        if (IsFoldedBlank(c) && (folded_.empty() || IsFoldedBlank(folded_.back())))
            return;
        if (keepShown_) {
            shownAt_.push_back(shown_.size());
            shown_.push_back(IsFoldedBlank(c) ? U' ' : raw);
        }
        folded_.push_back(c);
    }

    void Blank()
    {
        afterHalfWidthKana_ = false;
        if (!folded_.empty() && !IsFoldedBlank(folded_.back())) {
            if (keepShown_) {
                shownAt_.push_back(shown_.size());
                shown_.push_back(U' ');
            }
            folded_.push_back(U' ');
        }
    }

    void Anchor(int hour, std::string_view name) { anchors_.push_back({folded_.size(), hour, std::string(name)}); }
    void CellEnd(std::size_t, std::size_t) {}

    // Whether the cell holds the query; `anchor` becomes the last anchor of the cell before the match.
    bool Matches(const std::string** anchorName, int* anchorHour)
    {
        FindMatch(folded_.size());
        if (match_ == kNone)
            return false;
        for (const CellAnchor& anchor : anchors_) {
            if (anchor.position > match_)
                break;
            *anchorName = &anchor.name;
            *anchorHour = anchor.hour;
        }
        return true;
    }

    // The reading may stop once the match is found and, for the line, enough text follows it. A
    // half-width kana at the end may still take a voiced mark, so it is not compared yet.
    bool Done()
    {
        FindMatch(folded_.size() - (afterHalfWidthKana_ && !folded_.empty() ? 1 : 0));
        if (match_ == kNone)
            return false;
        return !keepShown_ || shown_.size() > shownAt_[match_] + kHitTextLength;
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
    static constexpr std::size_t kNone = std::u32string::npos;

    // Looks for the first match that ends at or before `limit`, from where the last look stopped.
    void FindMatch(std::size_t limit)
    {
        for (std::size_t end = std::max(checked_, query_.size()); match_ == kNone && end <= limit; ++end)
            if (folded_[end - 1] == query_.back()
                && std::equal(query_.begin(), query_.end(), folded_.begin() + static_cast<std::ptrdiff_t>(end - query_.size())))
                match_ = end - query_.size();
        checked_ = std::max(checked_, limit + 1);
    }

    const std::u32string& query_;
    const bool keepShown_;
    std::u32string folded_;
    std::size_t checked_ = 0;
    std::u32string shown_;
    // Where each folded character begins in the shown text.
    std::vector<std::size_t> shownAt_;
    std::size_t match_ = kNone;
    bool afterHalfWidthKana_ = false;
    std::vector<CellAnchor> anchors_;
};

// Walks the cells of a page; the cells that may hold the query are read in full.
class PageSearcher {
public:
    PageSearcher(std::string_view page, const std::u32string& query, const std::vector<std::size_t>& starts,
                 bool references, std::vector<PageHit>& hits)
        : page_(page), query_(query), keyPlaces_(starts), references_(references), hits_(hits)
    {
    }

    void Character(char32_t) {}
    void Blank() {}
    // A walk over one row ends after the cell of the row's last place.
    bool Done() const { return stopAfter_ != kNoStop && cellStart_ > stopAfter_; }
    void StopAfter(std::size_t place) { stopAfter_ = place; }
    // Whether a hit came above every anchor (within a row: the hour lies in the rows before).
    bool HadHitAboveAnchors() const { return hadHitAboveAnchors_; }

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
        if (keyInCell || (references_ && cell.find('&') != std::string_view::npos)) {
            const std::size_t textStart = cellStartsInTag_ ? std::min(SkipTagRest(page_, cellStart_), end) : cellStart_;
            MatchCell(page_.substr(textStart, end - textStart), keyInCell);
        }
        cellStart_ = next;
        cellStartsInTag_ = true;
        atCellStart_ = last_;
    }

private:
    struct HourAnchor {
        int hour = 0;
        std::string name;
    };

    // A cell with a likely start is read once, keeping the text as shown; any other (one with a
    // character reference) is read for the match alone first.
    void MatchCell(std::string_view cell, bool likely)
    {
        CellMatcher matcher(query_, likely);
        ScanPageText(cell, matcher);
        const std::string* anchorName = atCellStart_.name.empty() ? nullptr : &atCellStart_.name;
        int hour = atCellStart_.hour;
        if (!matcher.Matches(&anchorName, &hour))
            return;
        PageHit hit;
        if (likely) {
            hit.cellText = matcher.ShownText();
        } else {
            CellMatcher shown(query_, true);
            ScanPageText(cell, shown);
            const std::string* unusedName = nullptr;
            int unusedHour = 0;
            shown.Matches(&unusedName, &unusedHour);
            hit.cellText = shown.ShownText();
        }
        if (anchorName != nullptr) {
            hit.hour = hour;
            hit.anchor = *anchorName;
        } else {
            pending_.push_back(hits_.size());
            hadHitAboveAnchors_ = true;
        }
        hits_.push_back(std::move(hit));
    }

    std::string_view page_;
    const std::u32string& query_;
    const std::vector<std::size_t>& keyPlaces_;
    const bool references_;
    std::vector<PageHit>& hits_;
    static constexpr std::size_t kNoStop = std::string_view::npos;
    std::size_t stopAfter_ = kNoStop;
    std::size_t cellStart_ = 0;
    // Every cell but the page's first begins inside the tag that opens it.
    bool cellStartsInTag_ = false;
    std::size_t nextKey_ = 0;
    HourAnchor last_;
    HourAnchor atCellStart_;
    bool seenAnchor_ = false;
    // Hits above the first anchor, which take its hour once it comes.
    std::vector<std::size_t> pending_;
    bool hadHitAboveAnchors_ = false;
};

// Whether a character reference of the page may stand for a character of the query.
bool MayHoldReferences(std::string_view page)
{
    return page.find('&') != std::string_view::npos;
}

// True when the bytes at `at` open a table row ("<tr" and a character that ends the name).
bool OpensRow(std::string_view page, std::size_t at)
{
    if (at + 3 >= page.size() || page[at] != '<' || (page[at + 1] | 0x20) != 't' || (page[at + 2] | 0x20) != 'r')
        return false;
    const char after = page[at + 3];
    return after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '/';
}

std::size_t PreviousRowStart(std::string_view page, std::size_t before)
{
    while (before > 0) {
        const void* lt = memrchr(page.data(), '<', before);
        if (lt == nullptr)
            return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(lt) - page.data());
        if (OpensRow(page, at))
            return at;
        before = at;
    }
    return std::string_view::npos;
}

std::size_t NextRowStart(std::string_view page, std::size_t after)
{
    for (std::size_t at = page.find('<', after); at != std::string_view::npos; at = page.find('<', at + 1))
        if (OpensRow(page, at))
            return at;
    return page.size();
}

bool HasComment(std::string_view page)
{
    for (std::size_t at = page.find('!'); at != std::string_view::npos; at = page.find('!', at + 1))
        if (at > 0 && page[at - 1] == '<' && page.compare(at + 1, 2, "--") == 0)
            return true;
    return false;
}

// The places row by row: each is read from the start of its table row, whose first cell holds the
// hour's anchor, to the end of its cell. False when a place has no row of its own, or its row no
// anchor before it: the page is then walked whole.
bool SearchRows(std::string_view page, const std::u32string& query, const std::vector<std::size_t>& places,
                std::vector<PageHit>& hits)
{
    std::vector<std::size_t> inRow;
    for (std::size_t first = 0; first < places.size();) {
        const std::size_t rowStart = PreviousRowStart(page, places[first]);
        if (rowStart == std::string_view::npos)
            return false;
        const std::size_t rowEnd = NextRowStart(page, places[first]);
        inRow.clear();
        std::size_t last = first;
        for (; last < places.size() && places[last] < rowEnd; ++last)
            inRow.push_back(places[last] - rowStart);
        const std::string_view row = page.substr(rowStart, rowEnd - rowStart);
        PageSearcher searcher(row, query, inRow, false, hits);
        searcher.StopAfter(inRow.back());
        ScanPageStructure(row, searcher);
        if (searcher.HadHitAboveAnchors())
            return false;
        first = last;
    }
    return true;
}

std::vector<PageHit> SearchPage(std::string_view page, const std::u32string& query, const FirstCharacterForms& first,
                                std::vector<std::size_t>& keyPlaces)
{
    std::vector<PageHit> hits;
    FindStarts(page, query, first, keyPlaces);
    const bool references = MayHoldReferences(page);
    if (keyPlaces.empty() && !references)
        return hits;
    // A page without references and comments is read row by row around its places; any other is
    // walked whole, since a row's start found backwards could lie inside a comment.
    if (!references && !HasComment(page)) {
        if (SearchRows(page, query, keyPlaces, hits))
            return hits;
        hits.clear();
    }
    PageSearcher searcher(page, query, keyPlaces, references, hits);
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
    const FirstCharacterForms first(foldedQuery);
    std::vector<std::size_t> starts;
    return SearchPage(page, foldedQuery, first, starts);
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
    const FirstCharacterForms firstForms(query);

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
                    result.hits = SearchPage(bytes, query, firstForms, keyPlaces);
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
