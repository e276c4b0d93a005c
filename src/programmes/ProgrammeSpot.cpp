/*
 * Finds which programme of a stored listing page a place in the page belongs to. A page is first
 * read into programmes, with the next day's page supplying where the last ones stop. A pointer
 * spot or a search hit is then matched to them by table cell, and within a cell by clock time and
 * title or by the matched text. The lookups return pointers into the caller's vector, so these
 * hold only while that vector lives unchanged.
 */
#include "programmes/ProgrammeSpot.h"

#include "files/StableFileRead.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "text/Utf8.h"

#include <algorithm>

namespace sorenta {

namespace {

// A stored page is six slots of some 50 KB; anything far larger is no page of ours.
constexpr std::size_t kMaxPageBytes = 16 * 1024 * 1024;

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == 0xA0 || c == 0x3000; }

// Runs of blanks as one space, none at either end.
std::u32string Collapsed(std::string_view utf8)
{
    std::u32string out;
    bool blank = false;
    for (const char32_t c : DecodeUtf8(utf8)) {
        if (IsBlank(c)) {
            // A blank is only noted here and written before the next visible character, so
            // trailing blanks never reach the output; leading ones are dropped because out is
            // still empty.
            blank = !out.empty();
            continue;
        }
        if (blank)
            out.push_back(U' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

// Both sides are collapsed first, so differing line breaks or ideographic spaces do not prevent a
// match. An empty or all-blank part counts as shown; callers that need a real title must check for
// that themselves.
bool Shows(std::string_view text, std::string_view part)
{
    const std::u32string needle = Collapsed(part);
    return needle.empty() || Collapsed(text).find(needle) != std::u32string::npos;
}

// Full-width digits and colon as ASCII.
char32_t Narrow(char32_t c)
{
    if (c >= 0xFF10 && c <= 0xFF19)
        return U'0' + (c - 0xFF10);
    return c == 0xFF1A ? U':' : c;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Time of day without a date, so 1:10 of the next morning equals any other 1:10.
struct Clock {
    int hour = 0;  // 0..23
    int minute = 0;
    bool operator==(const Clock&) const = default;
};

// The clock times of the text in order: H:MM, HH:MM or H時MM(分), the hour up to 29 (of the next morning).
std::vector<Clock> ClocksOf(std::string_view utf8)
{
    std::u32string text = DecodeUtf8(utf8);
    std::transform(text.begin(), text.end(), text.begin(), Narrow);
    std::vector<Clock> clocks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U':' && text[i] != U'時')
            continue;
        // Counts the whole run of digits before the separator, so that 123:45 is rejected rather
        // than read as 23:45. The test digits < i keeps the unsigned index from wrapping at the
        // start of the text.
        std::size_t digits = 0;
        while (digits < i && IsDigit(text[i - 1 - digits]))
            ++digits;
        if (digits < 1 || digits > 2 || i + 2 >= text.size() || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]))
            continue;
        // A third digit after the separator means this is no minute, as in 1:234.
        if (i + 3 < text.size() && IsDigit(text[i + 3]))
            continue;
        const int hour = digits == 2 ? static_cast<int>((text[i - 2] - U'0') * 10 + (text[i - 1] - U'0'))
                                     : static_cast<int>(text[i - 1] - U'0');
        const int minute = static_cast<int>((text[i + 1] - U'0') * 10 + (text[i + 2] - U'0'));
        // Hours past midnight are folded to match a programme's start: 25:10 becomes 1:10, while
        // 30:00 is dropped.
        if (hour <= 29 && minute <= 59)
            clocks.push_back(Clock{hour % 24, minute});
    }
    return clocks;
}

Clock ClockOf(const Programme& programme) { return Clock{programme.start.hour, programme.start.minute}; }

std::string ReadBytes(const std::filesystem::path& path)
{
    std::string bytes;
    if (!ReadStableFile(path, kMaxPageBytes, bytes))
        bytes.clear();
    return bytes;
}

}  // namespace

std::optional<ProgrammePage> ReadStoredPageProgrammes(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                                      const std::string& pageName)
{
    // The length is tested first, since the lines below index the first two characters.
    if (pageName.size() != 14 || pageName[0] < '0' || pageName[0] > '9' || pageName[1] < '0' || pageName[1] > '9')
        return std::nullopt;
    const RegionIndex region = (pageName[0] - '0') * 10 + (pageName[1] - '0');
    const std::optional<Date> date = PageDate(pageName);
    // Rebuilding the name and comparing it refuses anything that merely resembles a page name,
    // before it is joined to the folder.
    if (!IsRegionIndex(region) || !date || LocalPageName(0, region, *date) != pageName)
        return std::nullopt;
    const std::filesystem::path html = HtmlFolder(programFolder);
    std::string page;
    if (!ReadStableFile(html / pageName, kMaxPageBytes, page))
        return std::nullopt;
    ProgrammePageSource source{region, *date, pageName, ListingsSiteRoot(settings)};
    FirstStarts nextDay;
    // A next page that is missing or fails to read gives empty bytes; nextDay then stays empty and
    // the page is still read.
    const std::string next = ReadBytes(html / LocalPageName(0, region, date->AddDays(1)));
    if (!next.empty())
        nextDay = ReadFirstStarts(next, region);
    return ReadProgrammePage(page, source, nextDay);
}

const Programme* ProgrammeAtSpot(const std::vector<Programme>& programmes, const PageSpot& spot)
{
    const std::vector<Clock> before = ClocksOf(spot.textBefore);
    std::vector<const Programme*> inCell;
    for (const Programme& programme : programmes)
        if (spot.cell >= 0 && programme.cell == spot.cell)
            inCell.push_back(&programme);
    const Programme* chosen = inCell.empty() ? nullptr : inCell.front();
    // The last clock time before the pointer that starts a programme of the cell (a description may
    // name other times).
    for (auto clock = before.rbegin(); !inCell.empty() && clock != before.rend(); ++clock) {
        // Searching backwards skips times that start nothing here: with programmes at 19:00 and
        // 19:30 and "19:00 ... 18:45" before the pointer, 18:45 matches none and 19:00 is chosen.
        const auto found = std::find_if(inCell.begin(), inCell.end(), [&](const Programme* p) { return ClockOf(*p) == *clock; });
        if (found != inCell.end()) {
            chosen = *found;
            break;
        }
    }
    if (chosen != nullptr && Shows(spot.cellText, chosen->title))
        return chosen;
    if (before.empty())
        return nullptr;
    // The cell number is ignored here and only the nearest time counts. Empty titles are excluded
    // because Shows would accept them in any cell.
    for (const Programme& programme : programmes)
        if (ClockOf(programme) == before.back() && !programme.title.empty() && Shows(spot.cellText, programme.title))
            return &programme;
    return nullptr;
}

const Programme* ProgrammeOfHit(const std::vector<Programme>& programmes, int cell, std::string_view matchText)
{
    if (cell < 0)
        return nullptr;
    const Programme* first = nullptr;
    int count = 0;
    for (const Programme& programme : programmes) {
        if (programme.cell != cell)
            continue;
        // A cell over several columns airs one programme on each: they count once.
        if (first != nullptr && ClockOf(programme) == ClockOf(*first) && programme.title == first->title)
            continue;
        if (first == nullptr)
            first = &programme;
        ++count;
    }
    // One distinct programme needs no text match, and with none first is still nullptr.
    if (count <= 1)
        return first;
    const Programme* holder = nullptr;
    for (const Programme& programme : programmes)
        if (programme.cell == cell && (Shows(programme.title, matchText) || Shows(programme.description, matchText)))
            holder = holder == nullptr ? &programme : holder;
    return holder;
}

}  // namespace sorenta
