#include "import/RewriteSlotPage.h"

#include "import/MarkerScan.h"
#include "model/ListingStore.h"

#include <cstddef>
#include <cstring>

namespace sorenta {

namespace {

using markerscan::FindMarker;
using markerscan::FindRewriteCandidate;
using markerscan::Marker;

// The probes pick bytes that tell each marker apart from its common neighbours ("<td>", "</td>", "<table").
constexpr Marker kHeadEnd{"<META", {0, 2, 4}};
constexpr Marker kFormStart{"<form name=\"your_station\">", {0, 2, 12}};
constexpr Marker kRowStart{"<tr>", {0, 2, 3}};
constexpr Marker kRowEnd{"</tr>", {0, 3, 4}};
constexpr Marker kFormEnd{"</form>", {0, 2, 6}};

constexpr bool ProbesInside(const Marker& marker)
{
    for (std::size_t offset : marker.probes)
        if (offset >= marker.text.size())
            return false;
    return true;
}
static_assert(ProbesInside(kHeadEnd) && ProbesInside(kFormStart) && ProbesInside(kRowStart)
              && ProbesInside(kRowEnd) && ProbesInside(kFormEnd));

constexpr std::string_view kHourCell = "<tr><td align=\"center\">";
constexpr std::string_view kImage = "IMG SRC=";
constexpr std::string_view kAnchorOpen = "<A NAME=\"L";
constexpr std::string_view kAnchorClose = "\">";
// The image path starts two bytes after the marker: past the opening quote and the path's first character.
constexpr std::size_t kPathOffset = kImage.size() + 2;

struct Span {
    std::size_t begin;
    std::size_t end;
};

// The cut text: at most three stretches of the page read as one text, without copying them. Past its end
// it reads as zero bytes, as the rest of a zero-filled cut buffer would.
class CutText {
public:
    explicit CutText(std::string_view page) : page_(page) {}

    void Keep(std::size_t begin, std::size_t end)
    {
        if (begin >= end)
            return;
        starts_[count_] = size_;
        spans_[count_++] = Span{begin, end};
        size_ += end - begin;
    }

    std::size_t size() const { return size_; }
    std::size_t spanStart(std::size_t s) const { return starts_[s]; }
    std::string_view spanText(std::size_t s) const
    {
        return page_.substr(spans_[s].begin, spans_[s].end - spans_[s].begin);
    }

    std::size_t SpanOf(std::size_t i) const
    {
        std::size_t s = 0;
        while (s + 1 < count_ && starts_[s + 1] <= i)
            ++s;
        return s;
    }

    char At(std::size_t i) const
    {
        if (i >= size_)
            return '\0';
        const std::size_t s = SpanOf(i);
        return page_[spans_[s].begin + (i - starts_[s])];
    }

    bool MatchesAt(std::size_t i, std::string_view marker) const
    {
        if (i >= size_ || size_ - i < marker.size())
            return false;
        const std::size_t s = SpanOf(i);
        if (i + marker.size() <= starts_[s] + (spans_[s].end - spans_[s].begin))
            return markerscan::MatchesAt(spanText(s), i - starts_[s], marker);
        for (std::size_t k = 0; k < marker.size(); ++k)
            if (markerscan::FoldCase(At(i + k)) != markerscan::FoldCase(marker[k]))
                return false;
        return true;
    }

    // The first double quote at or after from, or size() when none follows.
    std::size_t FindQuote(std::size_t from) const
    {
        for (std::size_t s = from < size_ ? SpanOf(from) : count_; s < count_; ++s) {
            const std::string_view text = spanText(s);
            const std::size_t local = from > starts_[s] ? from - starts_[s] : 0;
            const std::size_t quote = text.find('"', local);
            if (quote != std::string_view::npos)
                return starts_[s] + quote;
        }
        return size_;
    }

    // Appends the bytes from..to (to at most size()) less their zero bytes.
    void AppendWithoutZeroBytes(std::string& out, std::size_t from, std::size_t to) const
    {
        for (std::size_t s = from < to ? SpanOf(from) : count_; s < count_ && starts_[s] < to; ++s) {
            const std::string_view text = spanText(s);
            const std::size_t begin = from > starts_[s] ? from - starts_[s] : 0;
            const std::size_t end = to - starts_[s] < text.size() ? to - starts_[s] : text.size();
            AppendBytesWithoutZeros(out, text.substr(begin, end - begin));
        }
    }

private:
    static void AppendBytesWithoutZeros(std::string& out, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const void* zero = std::memchr(bytes.data(), 0, bytes.size());
            const std::size_t run =
                zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : bytes.size();
            out.append(bytes.data(), run);
            bytes.remove_prefix(run < bytes.size() ? run + 1 : run);
        }
    }

    std::string_view page_;
    Span spans_[3] = {};
    std::size_t starts_[3] = {};
    std::size_t count_ = 0;
    std::size_t size_ = 0;
};

// Pass 1 keeps at most three stretches of the page. The states wait for their markers one after the
// other, so each search starts where the previous marker was found.
CutText CutListing(std::string_view page, bool firstSlot)
{
    const std::size_t n = page.size();
    CutText cut(page);
    const std::size_t headEnd = FindMarker(page, 0, kHeadEnd);
    if (firstSlot)
        cut.Keep(0, headEnd);
    if (headEnd < n) {
        const std::size_t formStart = FindMarker(page, headEnd, kFormStart);
        if (formStart < n) {
            const std::size_t rowStart = FindMarker(page, formStart, kRowStart);
            cut.Keep(formStart, rowStart);
            if (rowStart < n) {
                // The first slot skips the four bytes of "<tr>" and keeps the rest of the first row.
                const std::size_t resume = firstSlot ? rowStart + kRowStart.text.size() : rowStart;
                const std::size_t rowEnd = FindMarker(page, resume, kRowEnd);
                const std::size_t formEnd = rowEnd < n ? FindMarker(page, rowEnd, kFormEnd) : n;
                cut.Keep(firstSlot ? resume : rowEnd, formEnd);
            }
        }
    }
    return cut;
}

// Pass 2 over the cut text. Between candidate positions every byte is appended as it is; at a candidate
// the hour cell, the image and the zero byte rules are applied in this order.
void RewriteCut(const CutText& cut, RewrittenSlot& result)
{
    const std::size_t n = cut.size();
    std::string& section = result.section;
    // Anchors add a few bytes per hour row and local image paths are mostly shorter than the site's,
    // so the section is seldom much longer than the cut text.
    section.reserve(n + n / 16 + 256);

    std::size_t p = 0;
    while (p < n) {
        const std::size_t s = cut.SpanOf(p);
        const std::string_view text = cut.spanText(s);
        const std::size_t local = p - cut.spanStart(s);
        // The quick test sees only this stretch; a marker that runs on into the next one still shows as a
        // candidate, because the test rejects a position only on bytes it could see.
        const std::size_t candidate = FindRewriteCandidate(text, local);
        section.append(text.data() + local, candidate - local);
        p = cut.spanStart(s) + candidate;
        if (candidate >= text.size())
            continue;

        if (cut.MatchesAt(p, kHourCell)) {
            const char first = cut.At(p + kHourCell.size());
            const char second = cut.At(p + kHourCell.size() + 1);
            section += kHourCell;
            section += kAnchorOpen;
            if (first != '\0')
                section.push_back(first);
            if (second != '<' && second != '\0')
                section.push_back(second);
            section += kAnchorClose;
            p += kHourCell.size();
        }
        if (cut.MatchesAt(p, kImage)) {
            const std::size_t start = p + kPathOffset;
            const std::size_t end = start < n ? cut.FindQuote(start) : n;
            std::string& path = result.imagePaths.emplace_back();
            if (start < end)
                cut.AppendWithoutZeroBytes(path, start, end);
            const std::size_t slash = path.rfind('/');
            section += kImage;
            section += '"';
            section += kImageReferencePrefix;
            section.append(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
            p = start < end ? end : start;
        }
        const char c = cut.At(p);
        if (c != '\0')
            section.push_back(c);
        ++p;
    }
}

}  // namespace

RewrittenSlot RewriteSlotPage(std::string_view page, bool firstSlot)
{
    RewrittenSlot result;
    RewriteCut(CutListing(page, firstSlot), result);
    return result;
}

}  // namespace sorenta
