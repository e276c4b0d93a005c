#include "store/StoreSearch.h"

#include "files/FileSystem.h"
#include "files/StableFileRead.h"
#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "pages/PageReader.h"
#include "text/CodePage932.h"
#include "text/Utf8.h"
#include "threads/ParallelFor.h"

#include <algorithm>
#include <cstring>

namespace sorenta {

namespace {

constexpr char32_t kHalfWidthVoiced = 0xFF9E;
constexpr char32_t kHalfWidthSemiVoiced = 0xFF9F;

// A stored page is six slots of some 50 KB; anything far larger is no page of ours, and reading it
// whole would break the search's memory bound.
constexpr std::size_t kMaxPageBytes = 4 * 1024 * 1024;
constexpr unsigned kMaxWorkers = 4;
// A stop is looked for after this many tokens of a page.
constexpr std::size_t kTokensBetweenStopChecks = 1024;

bool IsHalfWidthKana(char32_t c) { return c >= 0xFF61 && c <= 0xFF9D; }

// Whether the page's bytes may hold the query at all: its first character stands in them in one of
// its raw forms (every code of the code page, one byte, two bytes, or a half-width kana with its mark,
// that folds to it), or the page has a character reference that may stand for it.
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
                if (IsHalfWidthKana(raw)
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

    bool MayHold(std::string_view page) const
    {
        if (page.find('&') != std::string_view::npos)
            return true;
        for (const std::string& form : forms_)
            if (Holds(page, form))
                return true;
        return false;
    }

private:
    // The search runs on the last byte, which memchr finds fast, and checks the byte before it.
    static bool Holds(std::string_view bytes, std::string_view form)
    {
        const char last = form.back();
        const std::size_t lead = form.size() - 1;
        for (std::size_t at = lead; at < bytes.size();) {
            const void* found = std::memchr(bytes.data() + at, last, bytes.size() - at);
            if (found == nullptr)
                return false;
            const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
            if (lead == 0 || bytes.compare(place - lead, lead, form.substr(0, lead)) == 0)
                return true;
            at = place + 1;
        }
        return false;
    }

    std::vector<std::string> forms_;
};

// The query with the table that lets a match be found in one pass over a cell's folded characters,
// whatever the query (the longest border of each of its prefixes).
class FoldedQuery {
public:
    explicit FoldedQuery(std::u32string folded) : text_(std::move(folded)), border_(text_.size(), 0)
    {
        for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
            while (k > 0 && text_[i] != text_[k])
                k = border_[k - 1];
            if (text_[i] == text_[k])
                ++k;
            border_[i] = k;
        }
    }
    const std::u32string& Text() const { return text_; }
    std::size_t Size() const { return text_.size(); }
    // The state after one more character, from a state (characters of the query matched so far).
    std::size_t Step(std::size_t state, char32_t c) const
    {
        if (state == text_.size())
            state = border_[state - 1];
        while (state > 0 && text_[state] != c)
            state = border_[state - 1];
        return text_[state] == c ? state + 1 : 0;
    }

private:
    std::u32string text_;
    std::vector<std::size_t> border_;
};

// Reads one cell's characters as they come: folds them, finds the first match of the query, and keeps
// of the text as shown (blanks collapsed alike) only what the hit's line needs, so a cell of any length
// takes little room.
class CellMatcher {
public:
    explicit CellMatcher(const FoldedQuery& query) : query_(query), shownAt_(query.Size()) {}

    void Reset()
    {
        shown_.clear();
        shownBase_ = 0;
        folded_ = 0;
        state_ = 0;
        lastBlank_ = true;
        pending_ = false;
        afterHalfWidthKana_ = false;
        found_ = false;
    }

    void Character(char32_t raw)
    {
        if ((raw == kHalfWidthVoiced || raw == kHalfWidthSemiVoiced) && afterHalfWidthKana_ && pending_) {
            afterHalfWidthKana_ = false;
            if (const char32_t composed = ComposeVoicedMark(pendingFolded_, raw)) {
                pendingFolded_ = composed;
                Show(raw);
                Flush();
                return;
            }
        }
        Flush();
        afterHalfWidthKana_ = IsHalfWidthKana(raw);
        const char32_t c = FoldCharacter(raw);
        if (IsFoldedBlank(c)) {
            AddBlank();
            return;
        }
        lastBlank_ = false;
        pending_ = true;
        pendingFolded_ = c;
        pendingShown_ = shownBase_ + shown_.size();
        Show(raw);
        // A half-width kana may still take a voiced mark: it is compared once the next character comes.
        if (!afterHalfWidthKana_)
            Flush();
    }

    void Blank()
    {
        Flush();
        afterHalfWidthKana_ = false;
        AddBlank();
    }

    void EndCell() { Flush(); }

    bool Found() const { return found_; }
    // Found, and enough text follows the match for the line.
    bool Complete() const
    {
        return found_ && shownBase_ + shown_.size() > lineFrom_ + kHitTextLength && !shown_.empty() && shown_.back() != U' ';
    }

    // The cell's text for one line: from its start, or from a little before the match when the match
    // lies further in, cut with "…" on the side where text is left out.
    std::string Line() const
    {
        std::u32string_view text(shown_);
        text.remove_prefix(lineFrom_ - shownBase_);
        while (!text.empty() && text.back() == U' ')
            text.remove_suffix(1);
        std::string out = lineFrom_ > 0 ? "…" : "";
        const std::size_t room = kHitTextLength - (lineFrom_ > 0 ? 1 : 0);
        const bool cut = text.size() > room;
        if (cut)
            text = text.substr(0, room - 1);
        while (!text.empty() && text.front() == U' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == U' ')
            text.remove_suffix(1);
        for (const char32_t c : text)
            AppendUtf8(out, c);
        if (cut)
            out += "…";
        return out;
    }

    // The characters that matched, as the page writes them.
    std::string MatchText() const
    {
        std::string out;
        const std::size_t from = matchFrom_ - shownBase_;
        const std::size_t to = std::min(matchTo_ - shownBase_, from + kHitTextLength);
        for (std::size_t i = from; i < to && i < shown_.size(); ++i)
            AppendUtf8(out, shown_[i]);
        return out;
    }

private:
    static constexpr std::size_t kLead = 10;

    void AddBlank()
    {
        if (lastBlank_)
            return;
        lastBlank_ = true;
        pending_ = true;
        pendingFolded_ = U' ';
        pendingShown_ = shownBase_ + shown_.size();
        Show(U' ');
        Flush();
    }

    void Show(char32_t c)
    {
        if (found_ && Complete())
            return;
        shown_.push_back(c);
        // Before the match only the last stretch can still be part of the line.
        const std::size_t keep = 2 * (query_.Size() + kHitTextLength);
        if (!found_ && shown_.size() > 2 * keep) {
            const std::size_t drop = shown_.size() - keep;
            shown_.erase(0, drop);
            shownBase_ += drop;
        }
    }

    // Compares the folded character held back.
    void Flush()
    {
        if (!pending_)
            return;
        pending_ = false;
        if (found_)
            return;
        shownAt_[folded_ % shownAt_.size()] = pendingShown_;
        ++folded_;
        state_ = query_.Step(state_, pendingFolded_);
        if (state_ != query_.Size())
            return;
        found_ = true;
        matchFrom_ = shownAt_[(folded_ - query_.Size()) % shownAt_.size()];
        matchTo_ = shownBase_ + shown_.size();
        lineFrom_ = matchFrom_ + query_.Size() + kLead <= kHitTextLength ? 0 : matchFrom_ - std::min(matchFrom_, kLead);
        lineFrom_ = std::max(lineFrom_, shownBase_);
    }

    const FoldedQuery& query_;
    std::u32string shown_;
    std::size_t shownBase_ = 0;  // the place in the cell's shown text of shown_[0]
    std::vector<std::size_t> shownAt_;  // where the last folded characters begin in the shown text
    std::size_t folded_ = 0;
    std::size_t state_ = 0;
    bool lastBlank_ = true;
    bool pending_ = false;
    char32_t pendingFolded_ = 0;
    std::size_t pendingShown_ = 0;
    bool afterHalfWidthKana_ = false;
    bool found_ = false;
    std::size_t matchFrom_ = 0;
    std::size_t matchTo_ = 0;
    std::size_t lineFrom_ = 0;
};

// The room for the hits held at once; a hit beyond it is counted and left out.
struct HitBudget {
    std::size_t limit = kMaxHeldHitBytes;
    std::atomic<std::size_t> held{0};
    std::atomic<std::size_t> leftOut{0};
};

std::size_t HeldBytes(const PageHit& hit)
{
    return sizeof(SearchHit) + hit.cellText.capacity() + hit.matchText.capacity() + hit.anchor.capacity();
}

enum class TagRole { Other, Cell, Blank, Hidden };

TagRole RoleOf(std::string_view name)
{
    static constexpr std::string_view kCells[] = {"td", "th", "tr", "table", "tbody", "thead", "tfoot", "caption", "form"};
    static constexpr std::string_view kBlanks[] = {"p",  "br", "li", "hr", "ul", "ol", "dl", "dt", "dd", "h1", "h2",
                                                   "h3", "h4", "h5", "h6", "div", "pre", "center", "blockquote"};
    for (const std::string_view cell : kCells)
        if (name == cell)
            return TagRole::Cell;
    for (const std::string_view blank : kBlanks)
        if (name == blank)
            return TagRole::Blank;
    if (name == "noscript" || name == "textarea")
        return TagRole::Hidden;
    return TagRole::Other;
}

// The hour of an anchor named "L" and one or two digits.
std::optional<int> AnchorHour(std::string_view name)
{
    if (name.size() < 2 || name.size() > 3 || name[0] != 'L')
        return std::nullopt;
    int hour = 0;
    for (const char digit : name.substr(1)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        hour = hour * 10 + (digit - '0');
    }
    return hour;
}

// Reads a page once, token by token, and collects the cells whose text holds the query. Cells are the
// table cells; text between cells (outside any table) counts as a cell of its own. The text of
// noscript and textarea is no text of the page, nor is what the reader skips.
class PageSearcher {
public:
    PageSearcher(const FoldedQuery& query, std::vector<PageHit>& hits, HitBudget& budget, const std::atomic<bool>* cancel)
        : matcher_(query), hits_(hits), budget_(budget), cancel_(cancel)
    {
        matcher_.Reset();
    }

    // The bytes the reader looked at and the characters compared: the search's work on the page.
    std::size_t Steps() const { return steps_; }

    void Run(std::string_view page)
    {
        PageReader reader(page);
        PageToken token;
        for (std::size_t count = 1; reader.Next(token); ++count) {
            if (count % kTokensBetweenStopChecks == 0 && cancel_ != nullptr && *cancel_)
                break;
            steps_ = reader.BytesExamined() + characters_;
            if (token.kind == PageToken::Kind::Text) {
                if (hiddenUntil_.empty() && !(matcher_.Found() && matcher_.Complete()))
                    Text(token.text);
                continue;
            }
            const bool start = token.kind == PageToken::Kind::StartTag;
            if (!hiddenUntil_.empty()) {
                if (!start && token.name == hiddenUntil_)
                    hiddenUntil_.clear();
                continue;
            }
            switch (RoleOf(token.name)) {
            case TagRole::Cell:
                EndCell();
                if (start && (token.name == "td" || token.name == "th"))
                    ++cells_;
                break;
            case TagRole::Blank:
                matcher_.Blank();
                NoteMatch();
                break;
            case TagRole::Hidden:
                if (start)
                    hiddenUntil_ = token.name;
                break;
            case TagRole::Other:
                if (start && token.name == "a")
                    if (const PageAttribute* name = reader.Find(token, "name"))
                        Anchor(name->value);
                break;
            }
        }
        EndCell();
        steps_ = reader.BytesExamined() + characters_;
    }

private:
    void Text(std::string_view utf8)
    {
        for (std::size_t at = 0; at < utf8.size(); ++characters_) {
            const auto byte = static_cast<unsigned char>(utf8[at]);
            if (byte < 0x80) {
                matcher_.Character(byte);
                ++at;
            } else {
                const Utf8Step step = DecodeUtf8Step(utf8.substr(at));
                matcher_.Character(step.character);
                at += step.length;
            }
            NoteMatch();
        }
    }

    void NoteMatch()
    {
        if (matcher_.Found() && !matched_)
            Matched();
    }

    void Anchor(std::string_view name)
    {
        const std::optional<int> hour = AnchorHour(name);
        if (!hour)
            return;
        // A match that ends before the anchor belongs to the hour before it.
        matcher_.EndCell();
        NoteMatch();
        hour_ = *hour;
        anchor_ = name;
        if (!seenAnchor_) {
            seenAnchor_ = true;
            for (const std::size_t pending : pending_) {
                hits_[pending].hour = hour_;
                hits_[pending].anchor = anchor_;
            }
            pending_.clear();
        }
    }

    void Matched()
    {
        matched_ = true;
        PageHit hit;
        hit.cell = cells_ - 1;
        if (seenAnchor_) {
            hit.hour = hour_;
            hit.anchor = anchor_;
        } else {
            pending_.push_back(hits_.size());
        }
        hits_.push_back(std::move(hit));
    }

    void EndCell()
    {
        matcher_.EndCell();
        NoteMatch();
        if (matched_) {
            PageHit& hit = hits_.back();
            hit.cellText = matcher_.Line();
            hit.matchText = matcher_.MatchText();
            const std::size_t size = HeldBytes(hit);
            if (budget_.held.fetch_add(size) + size > budget_.limit) {
                budget_.held -= size;
                ++budget_.leftOut;
                if (!pending_.empty() && pending_.back() == hits_.size() - 1)
                    pending_.pop_back();
                hits_.pop_back();
            }
        }
        matched_ = false;
        matcher_.Reset();
    }

    CellMatcher matcher_;
    std::vector<PageHit>& hits_;
    HitBudget& budget_;
    const std::atomic<bool>* cancel_;
    std::size_t steps_ = 0;
    std::size_t characters_ = 0;
    std::string hiddenUntil_;
    bool matched_ = false;
    int cells_ = 0;
    int hour_ = 5;
    std::string anchor_;
    bool seenAnchor_ = false;
    // Hits above the first anchor, which take its hour once it comes.
    std::vector<std::size_t> pending_;
};

std::vector<PageHit> SearchPage(std::string_view page, const FoldedQuery& query, const FirstCharacterForms& first,
                                HitBudget& budget, const std::atomic<bool>* cancel, std::size_t* steps = nullptr)
{
    std::vector<PageHit> hits;
    if (!first.MayHold(page))
        return hits;
    PageSearcher searcher(query, hits, budget, cancel);
    searcher.Run(page);
    if (steps != nullptr)
        *steps = searcher.Steps();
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

std::vector<PageHit> SearchPageText(std::string_view page, const std::u32string& foldedQuery,
                                    const std::atomic<bool>* cancel, std::size_t* steps)
{
    if (steps != nullptr)
        *steps = 0;
    if (foldedQuery.empty())
        return {};
    const FoldedQuery query(foldedQuery);
    const FirstCharacterForms first(foldedQuery);
    HitBudget budget;
    return SearchPage(page, query, first, budget, cancel, steps);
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
    return SearchStore(htmlFolder, request, onHit, cancel, [](const std::filesystem::path& page, std::string& bytes) {
        return ReadStableFile(page, kMaxPageBytes, bytes);
    });
}

StoreSearchSummary SearchStore(const std::filesystem::path& htmlFolder, const StoreSearchRequest& request,
                               const std::function<void(const SearchHit&)>& onHit, const std::atomic<bool>& cancel,
                               const ReadStoredPage& readPage)
{
    StoreSearchSummary summary;
    if (!IsValidUtf8(request.text))
        return summary;
    const std::u32string folded = FoldQuery(request.text);
    if (folded.empty())
        return summary;
    const FoldedQuery query(folded);
    const FirstCharacterForms firstForms(folded);

    std::vector<StoredPageEntry> pages = ListDatedPages(htmlFolder);
    std::erase_if(pages, [&](const StoredPageEntry& page) {
        return (request.region != 0 && page.region != request.region) || (request.from && page.date < *request.from)
            || (request.to && page.date > *request.to);
    });

    // One page buffer for each worker thread, whose capacity the following dates reuse.
    std::vector<std::string> buffers(kMaxWorkers);
    for (std::size_t first = 0; first < pages.size() && !cancel;) {
        std::size_t last = first;
        while (last < pages.size() && pages[last].date == pages[first].date)
            ++last;

        // The pages of one date, shared among the workers; the hits are put in order afterwards.
        std::vector<PageResult> results(last - first);
        HitBudget budget;
        threads::ParallelFor(last - first, threads::ThreadsFor(last - first, kMaxWorkers), [&](std::size_t i, unsigned worker) {
            if (cancel)
                return;
            const StoredPageEntry& page = pages[first + i];
            std::string& bytes = buffers[worker];
            PageResult& result = results[i];
            result.read = readPage(htmlFolder / page.name, bytes);
            if (result.read)
                result.hits = SearchPage(bytes, query, firstForms, budget, &cancel);
        });
        if (cancel)
            break;

        summary.hitsLeftOut += budget.leftOut;
        std::vector<SearchHit> hits;
        for (std::size_t i = first; i < last; ++i) {
            PageResult& result = results[i - first];
            ++(result.read ? summary.pagesSearched : summary.pagesSkipped);
            for (PageHit& hit : result.hits)
                hits.push_back({pages[i].region, pages[i].date, hit.hour, std::move(hit.cellText), pages[i].name,
                                std::move(hit.anchor), hit.cell, std::move(hit.matchText)});
            result.hits = {};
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
