#include "import/RewriteSlotPage.h"

#include "import/MarkerScan.h"

#include <cstddef>
#include <cstring>

namespace sorenta {

namespace {

using markerscan::FindMarker;
using markerscan::FindRewriteCandidate;
using markerscan::Marker;
using markerscan::MatchesAt;

// The probes pick bytes that tell each marker apart from its common neighbours ("<td>", "</td>", "<meta").
constexpr Marker kHeadEnd{"<META", {0, 2, 3, 4}};
constexpr Marker kFormStart{"<form name=\"your_station\">", {0, 2, 12, 25}};
constexpr Marker kRowStart{"<tr>", {0, 1, 2, 3}};
constexpr Marker kRowEnd{"</tr>", {0, 2, 3, 4}};
constexpr Marker kFormEnd{"</form>", {0, 2, 3, 6}};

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
constexpr std::string_view kLocalImage = "IMG SRC=\"../image/";
// The image path starts two bytes after the marker: past the opening quote and the path's first character.
constexpr std::size_t kPathOffset = kImage.size() + 2;

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Pass 1 keeps at most three stretches of the page. The states wait for their markers one after the
// other, so each search starts where the previous marker was found.
std::string CutListing(std::string_view page, bool firstSlot)
{
    const std::size_t n = page.size();
    Span spans[3];
    std::size_t count = 0;
    auto keep = [&](std::size_t begin, std::size_t end) {
        if (begin < end)
            spans[count++] = Span{begin, end};
    };

    const std::size_t headEnd = FindMarker(page, 0, kHeadEnd);
    if (firstSlot)
        keep(0, headEnd);
    if (headEnd < n) {
        const std::size_t formStart = FindMarker(page, headEnd, kFormStart);
        if (formStart < n) {
            const std::size_t rowStart = FindMarker(page, formStart, kRowStart);
            keep(formStart, rowStart);
            if (rowStart < n) {
                // The first slot skips the four bytes of "<tr>" and keeps the rest of the first row.
                const std::size_t resume = firstSlot ? rowStart + kRowStart.text.size() : rowStart;
                const std::size_t rowEnd = FindMarker(page, resume, kRowEnd);
                const std::size_t formEnd = rowEnd < n ? FindMarker(page, rowEnd, kFormEnd) : n;
                keep(firstSlot ? resume : rowEnd, formEnd);
            }
        }
    }

    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += spans[i].end - spans[i].begin;
    std::string cut;
    cut.reserve(total);
    for (std::size_t i = 0; i < count; ++i)
        cut.append(page.data() + spans[i].begin, spans[i].end - spans[i].begin);
    return cut;
}

void AppendWithoutZeroBytes(std::string& out, std::string_view bytes)
{
    while (!bytes.empty()) {
        const void* zero = std::memchr(bytes.data(), 0, bytes.size());
        const std::size_t run = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : bytes.size();
        out.append(bytes.data(), run);
        bytes.remove_prefix(run < bytes.size() ? run + 1 : run);
    }
}

// Pass 2 over the cut text. Past the cut text the cut buffer holds only zero bytes: no marker matches
// there, nothing of it is appended, and a read there sees zero.
void RewriteCut(std::string_view cut, RewrittenSlot& result)
{
    const std::size_t n = cut.size();
    auto byteAt = [&](std::size_t i) { return i < n ? cut[i] : '\0'; };
    std::string& section = result.section;
    // An hour cell grows by at most 14 bytes per 23 it consumes; an image by at most 8 per 10.
    section.reserve(n + n / 23 * 14 + 64);

    std::size_t p = 0;
    while (p < n) {
        const std::size_t candidate = FindRewriteCandidate(cut, p);
        section.append(cut.data() + p, candidate - p);
        p = candidate;
        if (p >= n)
            break;

        if (MatchesAt(cut, p, kHourCell)) {
            const char first = byteAt(p + kHourCell.size());
            const char second = byteAt(p + kHourCell.size() + 1);
            section += kHourCell;
            section += kAnchorOpen;
            if (first != '\0')
                section.push_back(first);
            if (second != '<' && second != '\0')
                section.push_back(second);
            section += kAnchorClose;
            p += kHourCell.size();
        }
        if (MatchesAt(cut, p, kImage)) {
            const std::size_t start = p + kPathOffset;
            std::size_t end = n;
            if (start < n) {
                const void* quote = std::memchr(cut.data() + start, '"', n - start);
                if (quote)
                    end = static_cast<std::size_t>(static_cast<const char*>(quote) - cut.data());
            }
            const std::string_view path = start < end ? cut.substr(start, end - start) : std::string_view();
            std::string& reported = result.imagePaths.emplace_back();
            AppendWithoutZeroBytes(reported, path);
            const std::size_t slash = path.rfind('/');
            section += kLocalImage;
            AppendWithoutZeroBytes(section, slash == std::string_view::npos ? path : path.substr(slash + 1));
            p = start + path.size();
        }
        const char c = byteAt(p);
        if (c != '\0')
            section.push_back(c);
        ++p;
    }
}

}  // namespace

RewrittenSlot RewriteSlotPage(std::string_view page, bool firstSlot)
{
    RewrittenSlot result;
    const std::string cut = CutListing(page, firstSlot);
    RewriteCut(cut, result);
    return result;
}

}  // namespace sorenta
