/*
 * Reads a listing table into programmes with start and stop. Tokens from the page reader drive
 * ListingReader, which keeps a column grid across row spans, takes the channels from the heading
 * row before the first hour row, and then opens a programme at each clock time that begins a line
 * in a channel's cell. Reading gives starts alone; ReadProgrammePage then sorts by column and
 * derives each stop from the next start, the following day's first start or the end of the
 * broadcast day. ReadFirstStarts runs the same reader but leaves off once each channel has a
 * start.
 */
#include "programmes/ProgrammePage.h"

#include "pages/PageReader.h"

#include <algorithm>
#include <array>
#include <optional>

namespace sorenta {

namespace {

// A listing wider than this, or a cell spanning more rows than this, is no listing of ours; the
// bounds keep the grid's work per row small whatever a page writes.
constexpr int kMaxColumns = 128;
constexpr int kMaxRowSpan = 64;
// Bounds the text gathered from hour and heading cells; a programme's texts have a bound of their
// own.
constexpr std::size_t kMaxCellTextBytes = 1024;
constexpr std::size_t kMaxMarks = 32;
constexpr std::size_t kMaxMarkBytes = 128;
constexpr int kDayMinutes = 24 * 60;
// A broadcast day runs from 5:00 to 5:00 of the next morning (29:00).
constexpr int kBroadcastDayEnd = 29 * 60;

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The number of bytes of a digit (ASCII or full-width) at the front of s, and its value.
std::optional<std::pair<int, std::size_t>> DigitAt(std::string_view s, std::size_t i)
{
    // The pair holds the value first, then the bytes read: 1 for an ASCII digit, 3 for a
    // full-width one.
    if (i < s.size() && s[i] >= '0' && s[i] <= '9')
        return std::pair{s[i] - '0', std::size_t{1}};
    // U+FF10..U+FF19: EF BC 90..99.
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBC) {
        const auto last = static_cast<unsigned char>(s[i + 2]);
        if (last >= 0x90 && last <= 0x99)
            return std::pair{last - 0x90, std::size_t{3}};
    }
    return std::nullopt;
}

struct Number {
    int first = 0;          // the value
    std::size_t second = 0; // the bytes read
    int digits = 0;
};

// One to maxDigits digits from i on, and no further digit.
std::optional<Number> NumberAt(std::string_view s, std::size_t i, int maxDigits = 2)
{
    const auto first = DigitAt(s, i);
    if (!first)
        return std::nullopt;
    Number number{first->first, first->second, 1};
    for (; number.digits < maxDigits; ++number.digits) {
        const auto next = DigitAt(s, i + number.second);
        if (!next)
            break;
        number.first = number.first * 10 + next->first;
        number.second += next->second;
    }
    // A digit past the limit refuses the whole number: with two digits allowed, "123" gives
    // nothing rather than 12.
    if (DigitAt(s, i + number.second))
        return std::nullopt;
    return number;
}

// The index may equal the size, where substr gives an empty view, but must not pass it, where
// substr throws.
bool HasAt(std::string_view s, std::size_t i, std::string_view what) { return s.substr(i, what.size()) == what; }

// Steps over ASCII blanks and the ideographic blank, which takes three bytes in UTF-8. Gives
// s.size() when nothing else is left.
std::size_t SkipBlanks(std::string_view s, std::size_t i)
{
    for (;;) {
        if (i < s.size() && IsAsciiBlank(s[i]))
            ++i;
        else if (HasAt(s, i, "\u3000"))
            i += 3;
        else
            return i;
    }
}

struct ClockTime {
    int hour = 0;
    int minute = 0;
    std::size_t length = 0;  // bytes read from the text's start
};

// A clock time at the start of s: H:MM or HH:MM (ASCII or full-width digits and colon), or H時MM分.
std::optional<ClockTime> ClockAt(std::string_view s)
{
    const auto hour = NumberAt(s, 0);
    // Hours up to 29 are let through, so that times after midnight written as 25:30 are read.
    if (!hour || hour->first > 29)
        return std::nullopt;
    std::size_t i = hour->second;
    bool kanji = false;
    if (HasAt(s, i, ":"))
        i += 1;
    else if (HasAt(s, i, "\uFF1A"))
        i += 3;
    else if (HasAt(s, i, "時")) {
        i += 3;
        kanji = true;
    } else
        return std::nullopt;
    const auto minute = NumberAt(s, i);
    // After a colon the minute needs two digits, so "5:3" is no time, while "5時3分" is. An hour
    // without a minute, as in "5時", is none either.
    if (!minute || minute->first > 59 || (!kanji && minute->digits != 2))
        return std::nullopt;
    i += minute->second;
    // The closing 分 may be missing: "5時30" is read too.
    if (kanji && HasAt(s, i, "分"))
        i += 3;
    return ClockTime{hour->first, minute->first, i};
}

// The hour of an hour row's first cell: one or two digits, optionally 時 ("5 時", "２５時"); hours
// 0..4 are those of the next morning, written 24..28 on the broadcast day.
int HourOfCell(std::string_view text)
{
    std::size_t i = SkipBlanks(text, 0);
    const auto number = NumberAt(text, i);
    if (!number || number->first > 28)
        return -1;
    i = SkipBlanks(text, i + number->second);
    if (HasAt(text, i, "時"))
        i = SkipBlanks(text, i + 3);
    // Anything after the hour makes the cell no hour cell, so a text that merely begins with a
    // number is not taken for one.
    if (i != text.size())
        return -1;
    // 4 gives 28 and 5 stays 5, so a valid result lies in 5..28 and -1 is free to mean "no hour".
    return number->first < 5 ? number->first + 24 : number->first;
}

// Appends text with every ASCII blank as a space, as long as `out` stays under `limit` bytes; a cut
// falls between characters.
void AppendLimited(std::string& out, std::string_view text, std::size_t limit)
{
    if (out.size() >= limit)
        return;
    std::size_t take = std::min(text.size(), limit - out.size());
    // text[take] is the first byte left out. While it is a continuation byte the cut lies inside a
    // character, so it moves back: with room for 4 bytes of two kana, take ends at 3.
    if (take < text.size())
        while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
            --take;
    const std::size_t start = out.size();
    out.append(text.data(), take);
    for (std::size_t i = start; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) < ' ' && IsAsciiBlank(out[i]))
            out[i] = ' ';
}

// Blanks collapsed to one space, each line trimmed, empty lines dropped.
std::string Tidy(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool lineHasText = false;
    bool blank = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n' || c == ' ') {
            // A line feed ends the line, while a blank leaves it open. Neither is written here:
            // the separator waits for the next word, so none is left at an end. " a  b \n\n c"
            // gives "a b\nc".
            lineHasText = lineHasText && c == ' ';
            blank = c == ' ';
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size()) {
            const auto next = static_cast<unsigned char>(text[end]);
            if (next <= ' ' && (next == ' ' || next == '\n'))
                break;
            ++end;
        }
        if (lineHasText && blank)
            out.push_back(' ');
        else if (!lineHasText && !out.empty())
            out.push_back('\n');
        lineHasText = true;
        blank = false;
        out.append(text.data() + i, end - i);
        i = end;
    }
    return out;
}

// A programme's text, tidied as it comes in (as Tidy would leave it), while the bound counts the bytes
// as written: every character, blank and line break.
class TidyText {
public:
    // Appends text, every ASCII blank as a space, as long as the text as written stays under `limit`
    // bytes; a cut falls between characters.
    void Append(std::string_view text, std::size_t limit)
    {
        // The limit is held against the bytes taken in, not those kept, so a long run of blanks
        // uses it up as well.
        if (written_ >= limit)
            return;
        std::size_t take = std::min(text.size(), limit - written_);
        if (take < text.size())
            while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
                --take;
        written_ += take;
        for (std::size_t i = 0; i < take;) {
            // A line feed inside the text is a blank like the others here; a new line comes from
            // LineBreak alone.
            if (IsAsciiBlank(text[i])) {
                blank_ = true;
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < take && !(static_cast<unsigned char>(text[end]) <= ' ' && IsAsciiBlank(text[end])))
                ++end;
            // The line feed is written with the first word after it, so several breaks in a row
            // give one, and none stands at the front.
            if (!lineHasText_) {
                if (!text_.empty())
                    text_.push_back('\n');
                // The state lasts between calls: a word that arrives in two pieces is joined
                // without a blank, as blank_ is then still false.
                lineHasText_ = true;
            } else if (blank_) {
                text_.push_back(' ');
            }
            blank_ = false;
            text_.append(text.data() + i, end - i);
            i = end;
        }
    }

    // A line break, as long as the text as written stays under `limit` bytes.
    void LineBreak(std::size_t limit)
    {
        if (written_ >= limit)
            return;
        // A break costs one byte of the limit even if it is never written out.
        ++written_;
        lineHasText_ = false;
        blank_ = false;
    }

    void Clear()
    {
        text_.clear();
        written_ = 0;
        lineHasText_ = false;
        blank_ = false;
    }

    // The tidy text; the buffer stays for the next programme.
    std::string Copy() const { return text_; }

private:
    // Does not end in a blank or line feed, since a separator is added just before the word that
    // follows it.
    std::string text_;
    // Bytes taken in since Clear(), blanks and breaks among them; not the length of text_.
    std::size_t written_ = 0;
    bool lineHasText_ = false;
    bool blank_ = false;
};

bool IsBlockElement(std::string_view name)
{
    // A name added here must not be four letters long or longer than ten, since the check below
    // turns those away before the list is searched; "blockquote" has just ten.
    static constexpr std::string_view kBlocks[] = {"div", "p", "li", "ul", "ol", "dl", "dt", "dd", "center",
                                                   "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "hr"};
    // Tags that are no block come often (span, b, font): most are told by their length alone.
    if (name.size() > 10 || name.size() == 4 || name.empty())
        return false;
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// A span that is missing, unreadable, zero or of more than three digits counts as 1, and a large
// one is cut to the limit: a colspan of "200" gives 128, "1000" gives 1.
int SpanValue(const PageAttribute* attribute, int limit)
{
    if (attribute == nullptr)
        return 1;
    const auto number = NumberAt(attribute->value, SkipBlanks(attribute->value, 0), 3);
    if (!number || number->first < 1)
        return 1;
    return std::min(number->first, limit);
}

// "kokyo1" of "../image/kokyo1.gif": the base name in lower case, letters, digits, "-" and "_" only.
std::string ImageBaseName(std::string_view source)
{
    const std::size_t slash = source.find_last_of("/\\");
    if (slash != std::string_view::npos)
        source.remove_prefix(slash + 1);
    // The first dot ends the name, so "a.b.gif" gives "a".
    const std::size_t dot = source.find('.');
    if (dot != std::string_view::npos)
        source = source.substr(0, dot);
    std::string name;
    for (const char c : source.substr(0, 64)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            name.push_back(c);
        else if (c >= 'A' && c <= 'Z')
            name.push_back(static_cast<char>(c - 'A' + 'a'));
        else
            return {};
    }
    return name;
}

// "A1" gives "4131". No more than 48 bytes are used, so longer names may come out alike;
// FixHeading tells equal ids apart by column.
std::string HexOf(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes.substr(0, 48)) {
        out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kHex[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// Removes "." and ".." segments from an absolute path.
std::string WithoutDotSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    // The path must begin with "/", which is stepped over here. The loop also runs with start at
    // the end of the path, so that a closing slash gives a last empty segment and is kept.
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            // A ".." with nothing before it is dropped, so the result does not climb above the
            // root.
            if (!segments.empty())
                segments.pop_back();
            // A closing ".." or "." leaves a directory, marked by an empty segment: "/a/b/.."
            // gives "/a/".
            if (end == path.size())
                segments.emplace_back();
        } else if (segment == ".") {
            if (end == path.size())
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string_view segment : segments)
        out += "/" + std::string(segment);
    return out.empty() ? "/" : out;
}

std::string TwoDigits(int value)
{
    return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// A link's target made absolute on the listings site. A relative target stands beside the slot page
// (/tables/mmdd/GBS/code/); targets that lead nowhere on a site (fragments, scripts, mail) give nothing.
std::string AbsoluteAddress(std::string_view target, const ProgrammePageSource& source)
{
    while (!target.empty() && IsAsciiBlank(target.front()))
        target.remove_prefix(1);
    while (!target.empty() && IsAsciiBlank(target.back()))
        target.remove_suffix(1);
    if (target.empty() || target.front() == '#' || target.size() > 2048)
        return {};
    // One pass: no control character or blank, and where the first ":", "/", and "?" or "#" stand.
    std::size_t colon = std::string_view::npos;
    std::size_t firstSlash = std::string_view::npos;
    std::size_t query = std::string_view::npos;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const char c = target[i];
        if (static_cast<unsigned char>(c) <= ' ')
            return {};
        if (c == ':' && colon == std::string_view::npos)
            colon = i;
        else if ((c == '?' || c == '#') && query == std::string_view::npos)
            query = i;
        // Despite its name this is also set by "?" and "#", whichever of the three stands first.
        if ((c == '/' || c == '?' || c == '#') && firstSlash == std::string_view::npos)
            firstSlash = i;
    }
    if (target.starts_with("http://") || target.starts_with("https://"))
        return std::string(target);
    if (target.starts_with("//")) {
        // A target that names a host but no scheme takes the scheme of the listings root, or http
        // if the root has none.
        const std::size_t rootColon = source.listingsRoot.find(':');
        return (rootColon == std::string::npos ? std::string("http") : source.listingsRoot.substr(0, rootColon)) + ":"
            + std::string(target);
    }
    // A colon is a scheme's mark only before any slash, "?" or "#": in "a.html?t=5:00" it belongs
    // to the query, and the target is relative.
    if (colon != std::string_view::npos && (firstSlash == std::string_view::npos || colon < firstSlash))
        return {};  // another scheme: javascript:, mailto:, ...
    const std::string_view path = target.substr(0, query);
    const std::string_view rest = query == std::string_view::npos ? std::string_view() : target.substr(query);
    // Most links are site paths without a "." segment: they stand as written.
    if (path.starts_with("/") && path.find("/.") == std::string_view::npos) {
        // A segment that merely begins with a dot fails the test above too, but comes out of the
        // longer way unchanged.
        std::string address;
        address.reserve(source.listingsRoot.size() + target.size());
        address.append(source.listingsRoot).append(target);
        return address;
    }
    std::string absolute;
    if (path.starts_with("/"))
        absolute = std::string(path);
    else
        absolute = "/tables/" + TwoDigits(source.broadcastDate.month) + TwoDigits(source.broadcastDate.day) + "/GBS/"
            + std::string(RegionAt(source.region).SiteCode) + "/" + std::string(path);
    // Dot segments are taken out of the path alone; the query and fragment are put back as
    // written. The path begins with "/", so the root is joined without one.
    return source.listingsRoot + WithoutDotSegments(absolute) + std::string(rest);
}

// The only attributes the listing is read from.
constexpr std::string_view kAttributesRead[] = {"colspan", "rowspan", "alt", "src", "href"};

// An empty id marks a column without a channel, such as the hour column; ChannelOf turns it into
// null.
struct Channel {
    std::string name;
    std::string id;
};

struct HeadingCell {
    int column = 0;
    int span = 1;
    std::string name;
    // Empty when the name came from the cell's text instead of an image.
    std::string imageSource;
};

// A programme as its cell is read.
struct Building {
    int column = 0;
    int span = 1;  // a cell over several columns airs its programmes on each of their channels
    int minutes = 0;  // after 0:00 of the broadcast date
    int hour = 5;
    int cell = -1;
    TidyText body;
    // Text inside the first link, kept apart from the body because it becomes the title if there
    // is any.
    TidyText linkText;
    std::string link;
    // Set by the first link with an href even if its address comes out empty, so that a later link
    // does not take its place.
    bool linkSeen = false;
    std::vector<std::string> marks;
    // How many blocks were open in the cell at the clock time; the programme ends when fewer are.
    int startDepth = 0;
};

// The programme being read, if any; its text buffers are kept from one programme to the next.
class BuildingSlot {
public:
    explicit operator bool() const { return active_; }
    Building* operator->() { return &building_; }
    Building& operator*() { return building_; }

    // The text buffers are moved out and back around the fresh Building so that their memory is
    // used again. They must be cleared, as reset() leaves the old text in them.
    void emplace()
    {
        TidyText body = std::move(building_.body);
        TidyText linkText = std::move(building_.linkText);
        body.Clear();
        linkText.Clear();
        building_ = Building{};
        building_.body = std::move(body);
        building_.linkText = std::move(linkText);
        active_ = true;
    }
    void reset() { active_ = false; }

private:
    Building building_;
    bool active_ = false;
};

// What a cell's programme becomes for one column. The programme's own start and stop stay unset
// until ReadProgrammePage works them out from minutes, which count from 0:00 of the broadcast
// date.
struct Started {
    int column = 0;
    Programme programme;
    int minutes = 0;
};

// Serves one page: Run() once, then take the results. The state falls into three layers, for the
// table (spans, channels), the cell (column, depth, line start) and the programme being built.
// Ending an outer layer ends the inner ones first, so a page that leaves out end tags still gives
// its programmes.
class ListingReader {
public:
    ListingReader(std::string_view page, const ProgrammePageSource& source, bool firstStartsOnly)
        : reader_(page), source_(source), firstStartsOnly_(firstStartsOnly)
    {
        reader_.KeepOnlyAttributes(kAttributesRead);
    }

    void Run()
    {
        PageToken token;
        while (!done_ && reader_.Next(token)) {
            if (token.kind == PageToken::Kind::Text)
                OnText(token.text);
            else if (token.kind == PageToken::Kind::StartTag)
                OnStartTag(token);
            else
                OnEndTag(token.name);
        }
        // Closes what the page left open, so a programme cut off by the page's end is still
        // recorded.
        EndTable();
    }

    bool HeadingFound() const { return headingFixed_; }
    std::vector<Started>& Programmes() { return started_; }
    const std::vector<Channel>& Channels() const { return channels_; }

private:
    void OnStartTag(const PageToken& token)
    {
        const std::string_view name = token.name;
        if (name == "table") {
            if (inCell_) {
                // A table inside a cell is counted, not entered: its rows and cells act as line
                // breaks in the outer cell's text, and the grid does not change.
                ++nestedTables_;
                Boundary(false);
            } else {
                EndTable();
            }
        } else if (name == "tr") {
            if (nestedTables_ > 0)
                Boundary(false);
            else {
                EndRow();
                BeginRow();
            }
        } else if (name == "td" || name == "th") {
            // Counted before the test for nesting, so that a programme's cell number agrees with a
            // count of all cells on the page.
            ++cellsBegun_;
            if (nestedTables_ > 0)
                Boundary(false);
            else {
                if (!inRow_)
                    BeginRow();
                // Must come before BeginCell: it still needs the old cell's column and text, and
                // it sets the row's hour and may fix the heading, both of which decide whether the
                // new cell holds programmes.
                EndCell();
                BeginCell(SpanValue(reader_.Find(token, "colspan"), kMaxColumns),
                          SpanValue(reader_.Find(token, "rowspan"), kMaxRowSpan));
            }
        } else if (!inCell_) {
            return;
        } else if (name == "img") {
            const PageAttribute* alt = reader_.Find(token, "alt");
            // The first image with an alt text names the cell; later ones change nothing.
            if (collecting_ && cellImage_.empty()) {
                const PageAttribute* src = reader_.Find(token, "src");
                if (alt != nullptr && !alt->value.empty()) {
                    cellImage_ = Tidy(std::string_view(alt->value).substr(0, kMaxCellTextBytes));
                    cellImageSource_ = src != nullptr ? std::string_view(src->value).substr(0, 512) : std::string_view();
                }
            }
            // Images before the first clock time of a cell belong to no programme and leave no
            // mark.
            if (building_ && alt != nullptr && building_->marks.size() < kMaxMarks) {
                std::string mark = Tidy(std::string_view(alt->value).substr(0, kMaxMarkBytes));
                if (!mark.empty())
                    building_->marks.push_back(std::move(mark));
            }
        } else if (name == "a") {
            if (building_ && !building_->linkSeen) {
                const PageAttribute* href = reader_.Find(token, "href");
                if (href != nullptr) {
                    building_->linkSeen = true;
                    building_->link = AbsoluteAddress(href->value, source_);
                    inFirstLink_ = true;
                }
            }
        } else if (name == "br") {
            Boundary(false);
        } else if (IsBlockElement(name)) {
            // An hr has no end tag, so counting it would leave the depth one too high for the rest
            // of the cell.
            if (name != "hr")
                ++depth_;
            Boundary(false);
        }
    }

    void OnEndTag(std::string_view name)
    {
        if (name == "table") {
            if (nestedTables_ > 0) {
                --nestedTables_;
                Boundary(false);
            } else {
                EndTable();
            }
        } else if (name == "tr") {
            if (nestedTables_ > 0)
                Boundary(false);
            else
                EndRow();
        } else if (name == "td" || name == "th") {
            if (nestedTables_ > 0)
                Boundary(false);
            else
                EndCell();
        } else if (!inCell_) {
            return;
        } else if (name == "a") {
            inFirstLink_ = false;
        } else if (IsBlockElement(name)) {
            // A stray end tag must not take the depth below zero.
            if (depth_ > 0)
                --depth_;
            // With "5:00" inside a div the start depth is 1, and the closing div brings the depth
            // to 0, which ends the programme. With the time directly in the cell the start depth
            // is 0, so a paragraph that closes after it gives just a line break.
            Boundary(building_ && depth_ < building_->startDepth);
        }
    }

    // A line break or a block's edge: the programme's text goes on on a new line, and a clock time may
    // start the next programme; `closes` when the block that held the programme's start has ended.
    void Boundary(bool closes)
    {
        atLineStart_ = true;
        if (closes)
            FinishProgramme();
        else if (building_)
            (inFirstLink_ ? building_->linkText : building_->body).LineBreak(kMaxProgrammeTextBytes);
        // Keeps the words on both sides of a break apart in the hour or heading cell's text.
        if (collecting_)
            AppendLimited(cellText_, " ", kMaxCellTextBytes);
    }

    void OnText(std::string_view text)
    {
        if (!inCell_)
            return;
        if (collecting_)
            AppendLimited(cellText_, text, kMaxCellTextBytes);
        if (!programmeCell_)
            return;
        // A clock time counts at the start of a line alone, so one in the middle of a description
        // opens no programme.
        if (atLineStart_) {
            const std::size_t start = SkipBlanks(text, 0);
            // Blanks alone leave the line start standing, so a time that follows in the next
            // token, behind a tag, is still found. The blank itself is passed on to keep words
            // apart.
            if (start == text.size()) {
                if (building_)
                    AppendText(" ");
                return;
            }
            atLineStart_ = false;
            if (const auto clock = ClockAt(text.substr(start))) {
                const std::size_t after = start + clock->length;
                // ClockAt already refuses a third digit in the minute, so this matters after 分:
                // "5時30分10" is text, not a start.
                if (!DigitAt(text, after)) {
                    StartProgramme(*clock);
                    text.remove_prefix(SkipBlanks(text, after));
                }
            }
        }
        // No programme is open before a cell's first time, after the page's limit or when just the
        // first starts are read; the text is then dropped.
        if (building_)
            AppendText(text);
    }

    // A programme must be open, which both callers in OnText check. Link text and body each have
    // the full limit.
    void AppendText(std::string_view text)
    {
        (inFirstLink_ ? building_->linkText : building_->body).Append(text, kMaxProgrammeTextBytes);
    }

    void StartProgramme(const ClockTime& clock)
    {
        // The programme before must be recorded first, both because emplace() overwrites it and
        // because it counts towards the limit below.
        FinishProgramme();
        if (started_.size() >= kMaxProgrammesPerPage) {
            done_ = true;
            return;
        }
        int hour = clock.hour;
        // In the rows after midnight a time may be written 0:30 or 24:30; both become 24 * 60 + 30
        // = 1470, so that minutes keep rising through the broadcast day.
        if (rowHour_ >= 24 && hour < 24)
            hour += 24;
        building_.emplace();
        building_->column = cellColumn_;
        building_->span = cellSpan_;
        building_->minutes = hour * 60 + clock.minute;
        building_->hour = rowHour_;
        // The count already includes the current cell, so one less is its number from 0.
        building_->cell = cellsBegun_ - 1;
        building_->startDepth = depth_;
        inFirstLink_ = false;
        if (firstStartsOnly_) {
            for (int column = cellColumn_; column < cellColumn_ + cellSpan_; ++column) {
                const Channel* channel = ChannelOf(column);
                // emplace leaves a channel's earlier entry alone, so the first start read stays.
                // Reading stops once as many channels have one as the heading gave.
                if (channel != nullptr && firstStarts_.emplace(channel->id, building_->minutes).second
                    && firstStarts_.size() >= channelCount_)
                    done_ = true;
            }
            building_.reset();
            // An empty entry, there to be counted, so that the limit on programmes holds in this
            // mode too.
            started_.emplace_back();
        }
    }

    void FinishProgramme()
    {
        inFirstLink_ = false;
        if (!building_)
            return;
        Building& b = *building_;
        Programme p;
        p.region = source_.region;
        p.broadcastDate = source_.broadcastDate;
        p.hour = b.hour;
        p.cell = b.cell;
        p.pageName = source_.pageName;
        p.marks = std::move(b.marks);
        p.detailAddress = std::move(b.link);
        std::string linkTitle = b.linkText.Copy();
        std::string body = b.body.Copy();
        // Link text, where there is any, is the title and the whole body the description. Without
        // it the body's first line is the title and the remaining lines the description.
        if (!linkTitle.empty()) {
            std::replace(linkTitle.begin(), linkTitle.end(), '\n', ' ');
            p.title = std::move(linkTitle);
            p.description = std::move(body);
        } else {
            const std::size_t line = body.find('\n');
            p.title = body.substr(0, line);
            if (line != std::string::npos) {
                body.erase(0, line + 1);
                p.description = std::move(body);
            }
        }
        // Each column with a channel airs it; the last one takes the programme itself, the others a copy.
        int lastColumn = -1;
        // The min keeps the unsigned subtraction from wrapping round.
        std::size_t room = kMaxProgrammesPerPage - std::min(started_.size(), kMaxProgrammesPerPage);
        // Finds the last column to be filled before anything is moved. Columns without a channel
        // use no room: with room for 2, a cell over three channels fills the first two.
        for (int column = b.column; column < b.column + b.span && room > 0; ++column)
            if (ChannelOf(column) != nullptr) {
                lastColumn = column;
                --room;
            }
        for (int column = b.column; column <= lastColumn; ++column) {
            const Channel* channel = ChannelOf(column);
            if (channel == nullptr)
                continue;
            Started& started = started_.emplace_back();
            started.column = column;
            started.minutes = b.minutes;
            // The move must wait for the last column, since the copies for the columns before it
            // are made from p. If no column qualifies, lastColumn stays -1 and the programme is
            // dropped.
            started.programme = column == lastColumn ? std::move(p) : p;
            started.programme.channel = channel->name;
            started.programme.channelId = channel->id;
        }
        building_.reset();
    }

    void BeginRow()
    {
        inRow_ = true;
        cursor_ = 0;
        rowHour_ = -1;
        firstCellPending_ = true;
        // An hour cell that spans several rows still covers column 0: this row has that hour and
        // no hour cell of its own, so its first cell may hold programmes.
        if (spanLeft_[0] > 0 && spanHour0_ >= 0) {
            rowHour_ = spanHour0_;
            firstCellPending_ = false;
        }
        rowCells_.clear();
    }

    void EndRow()
    {
        EndCell();
        if (!inRow_)
            return;
        inRow_ = false;
        // A column's count includes the row in which its cell began: a rowspan of 1 falls to 0
        // here, and one of 3 keeps the column taken for two more rows.
        for (int c = 0; c < width_; ++c)
            if (spanLeft_[static_cast<std::size_t>(c)] > 0)
                --spanLeft_[static_cast<std::size_t>(c)];
        if (headingFixed_ || rowHour_ >= 0)
            return;
        const auto named = std::count_if(rowCells_.begin(), rowCells_.end(), [](const HeadingCell& cell) { return !cell.name.empty(); });
        // A later row with two names or more replaces an earlier one, while a row with fewer
        // leaves it standing, so a caption between heading and hours does no harm.
        if (rowCells_.size() >= 2 && named >= 2)
            heading_ = std::move(rowCells_);
        rowCells_.clear();
    }

    void EndTable()
    {
        // Must come first, as ending the row and its cell still uses the grid cleared below. The
        // channels are not cleared: hour rows in a later table go on using them.
        EndRow();
        spanLeft_.fill(0);
        width_ = 0;
        spanHour0_ = -1;
    }

    void BeginCell(int colspan, int rowspan)
    {
        // Steps over columns still taken by cells from rows above. If the first column is taken
        // and the second free, the row's first cell lands in the second.
        while (cursor_ < kMaxColumns && spanLeft_[static_cast<std::size_t>(cursor_)] > 0)
            ++cursor_;
        inCell_ = true;
        isFirstCell_ = firstCellPending_;
        firstCellPending_ = false;
        depth_ = 0;
        nestedTables_ = 0;
        atLineStart_ = true;
        cellText_.clear();
        cellImage_.clear();
        cellImageSource_.clear();
        if (cursor_ >= kMaxColumns) {
            // Past the last column a cell has no place in the grid: no channel is found for it and
            // its programmes are not read.
            cellColumn_ = -1;
            cellSpan_ = 0;
        } else {
            cellColumn_ = cursor_;
            cellSpan_ = std::min(colspan, kMaxColumns - cursor_);
            for (int c = cursor_; c < cursor_ + cellSpan_; ++c)
                spanLeft_[static_cast<std::size_t>(c)] = rowspan;
            cursor_ += cellSpan_;
            width_ = std::max(width_, cursor_);
        }
        // Text is gathered where it may be an hour or a channel's name: in a row's first cell, and
        // in all cells until the heading is fixed.
        collecting_ = isFirstCell_ || !headingFixed_;
        // Relies on the row's hour, which EndCell has set from the first cell or BeginRow has
        // carried down from a row above.
        programmeCell_ = headingFixed_ && rowHour_ >= 0 && !isFirstCell_ && cellColumn_ >= 0;
        if (programmeCell_) {
            programmeCell_ = false;
            for (int column = cellColumn_; column < cellColumn_ + cellSpan_; ++column)
                programmeCell_ = programmeCell_ || ChannelOf(column) != nullptr;
        }
    }

    // Gives null for a column outside the heading or without a channel. The pointer stays good
    // while programmes are read, as channels_ grows in FixHeading alone, before the first of them.
    const Channel* ChannelOf(int column) const
    {
        if (column < 0 || static_cast<std::size_t>(column) >= channels_.size())
            return nullptr;
        const Channel& channel = channels_[static_cast<std::size_t>(column)];
        return channel.id.empty() ? nullptr : &channel;
    }

    void EndCell()
    {
        if (!inCell_)
            return;
        // Comes before the cell's state is given up, since a programme does not run on into the
        // next cell.
        FinishProgramme();
        inCell_ = false;
        nestedTables_ = 0;
        if (isFirstCell_) {
            // A first cell that is no hour gives -1, so the other cells of that row, a repeated
            // heading for example, are not read for programmes.
            rowHour_ = HourOfCell(Tidy(cellText_));
            // Kept for column 0 alone, the one column BeginRow looks at for a spanning hour.
            spanHour0_ = rowHour_ >= 0 && cellColumn_ == 0 ? rowHour_ : -1;
            if (rowHour_ >= 0 && !headingFixed_) {
                FixHeading();
                // The hour cell is no heading cell, so it must not reach rowCells_.
                return;
            }
        }
        if (!headingFixed_ && cellColumn_ >= 0 && rowCells_.size() < static_cast<std::size_t>(kMaxColumns)) {
            HeadingCell& cell = rowCells_.emplace_back();
            cell.column = cellColumn_;
            cell.span = cellSpan_;
            // An image's alt text goes before the cell's own text.
            cell.name = !cellImage_.empty() ? cellImage_ : Tidy(cellText_);
            std::replace(cell.name.begin(), cell.name.end(), '\n', ' ');
            cell.imageSource = cellImage_.empty() ? std::string() : cellImageSource_;
        }
    }

    // The first hour row: the last row before it that names two columns or more names the channels.
    void FixHeading()
    {
        // Hours without a heading before them cannot be tied to channels: reading stops and
        // HeadingFound() stays false.
        if (heading_.empty()) {
            done_ = true;
            return;
        }
        headingFixed_ = true;
        const std::string code(RegionAt(source_.region).SiteCode);
        std::vector<std::string> used;
        // The hour cell's column holds no channel.
        const int hourColumn = cellColumn_;
        for (const HeadingCell& cell : heading_) {
            if (cell.name.empty() || cell.column == hourColumn)
                continue;
            std::string base = ImageBaseName(cell.imageSource);
            // Without a usable image name the id comes from the bytes of the channel's name, which
            // keeps it ASCII and the same wherever the name is the same.
            if (base.empty())
                base = "ch" + HexOf(cell.name);
            std::string id = base + "." + (code.empty() ? std::string("jp") : code);
            for (int k = 0; k < cell.span; ++k) {
                std::string columnId = id;
                // An id already used gets its column number: an image "kokyo1" over columns 3 and
                // 4 gives "kokyo1" for the first and "kokyo1-4" for the second, each followed by
                // the region's code.
                if (std::find(used.begin(), used.end(), columnId) != used.end())
                    columnId = base + "-" + std::to_string(cell.column + k) + "." + (code.empty() ? std::string("jp") : code);
                used.push_back(columnId);
                const std::size_t column = static_cast<std::size_t>(cell.column + k);
                // The columns skipped by the resize have an empty id and so count as having no
                // channel.
                if (channels_.size() <= column)
                    channels_.resize(column + 1);
                channels_[column] = Channel{cell.name, columnId};
                // Counts channels without the gaps, which channels_.size() includes; the test for
                // having all first starts needs this number.
                ++channelCount_;
            }
        }
        heading_.clear();
    }

    PageReader reader_;
    // Held by reference, so the source must outlive the reader.
    const ProgrammePageSource& source_;
    bool firstStartsOnly_ = false;
    bool done_ = false;

    bool headingFixed_ = false;
    // The best heading row so far; emptied once FixHeading has made channels of it.
    std::vector<HeadingCell> heading_;
    std::vector<HeadingCell> rowCells_;
    std::vector<Channel> channels_;
    std::size_t channelCount_ = 0;

    // For each column, the rows it is still taken, the current one included.
    std::array<int, kMaxColumns> spanLeft_{};
    int width_ = 0;
    // The hour of the last hour cell in column 0, for the rows its span covers; -1 when there is
    // none.
    int spanHour0_ = -1;
    bool inRow_ = false;
    // The column from which the row's next cell looks for a free place.
    int cursor_ = 0;
    // 5..28, or -1 while the row has shown no hour.
    int rowHour_ = -1;
    bool firstCellPending_ = false;

    // Every td and th begun so far, nested ones too.
    int cellsBegun_ = 0;
    bool inCell_ = false;
    bool isFirstCell_ = false;
    bool collecting_ = false;
    bool programmeCell_ = false;
    int cellColumn_ = -1;
    int cellSpan_ = 0;
    int depth_ = 0;
    int nestedTables_ = 0;
    // True from a cell's start or a line's edge until the first text that is not blank.
    bool atLineStart_ = true;
    std::string cellText_;
    std::string cellImage_;
    std::string cellImageSource_;

    BuildingSlot building_;
    bool inFirstLink_ = false;
    std::vector<Started> started_;

public:
    // Minutes after 0:00 of the page's own date, by channel id; filled in the first-starts mode
    // alone and moved out by ReadFirstStarts.
    FirstStarts firstStarts_;
};

// 1530 minutes (25:30) give one day on and 90 minutes, so 1:30 of the next date. The count must
// not be negative, as the remainders would be too.
DateTime MomentOf(const Date& broadcastDate, int minutes)
{
    return DateTime{broadcastDate.AddDays(minutes / kDayMinutes), minutes % kDayMinutes / 60, minutes % 60};
}

}  // namespace

ProgrammePage ReadProgrammePage(std::string_view cp932Page, const ProgrammePageSource& source, const FirstStarts& nextDay)
{
    ListingReader reader(cp932Page, source, false);
    reader.Run();
    ProgrammePage page;
    // The page goes back without programmes and with the status it was made with.
    if (!reader.HeadingFound())
        return page;
    std::vector<Started>& started = reader.Programmes();
    if (started.empty()) {
        page.status = ProgrammePageStatus::NoClockTime;
        return page;
    }
    page.status = ProgrammePageStatus::Read;
    // The programmes stay where they were read; only their keys are sorted, the index keeping the
    // order read among equal keys.
    struct Key {
        int column = 0;
        int minutes = 0;
        std::size_t index = 0;
    };
    std::vector<Key> keys(started.size());
    for (std::size_t i = 0; i < started.size(); ++i)
        keys[i] = Key{started[i].column, started[i].minutes, i};
    // Each column in time order; rows come in time order, so this mostly keeps the order read.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.column != b.column ? a.column < b.column : a.minutes != b.minutes ? a.minutes < b.minutes : a.index < b.index;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        Started& s = started[k.index];
        std::size_t next = i + 1;
        // Programmes with the same start in one column share the stop of the next later start;
        // taking the direct neighbour would give the first of them no length.
        while (next < keys.size() && keys[next].column == k.column && keys[next].minutes == k.minutes)
            ++next;
        int stop = kBroadcastDayEnd;
        if (next < keys.size() && keys[next].column == k.column) {
            stop = keys[next].minutes;
        } else {
            // The last programme of a column runs to the channel's first start on the next day,
            // counted on from this date: 5:00 is 300 + 1440 = 1740, the same as 29:00. Without
            // such an entry, or with one not after this start, 29:00 stands.
            const auto found = nextDay.find(s.programme.channelId);
            if (found != nextDay.end() && found->second + kDayMinutes > k.minutes)
                stop = found->second + kDayMinutes;
        }
        // A programme that starts after 29:00, at 29:30 say, gets no length rather than a negative
        // one.
        stop = std::max(stop, k.minutes);
        s.programme.start = MomentOf(source.broadcastDate, k.minutes);
        s.programme.stop = MomentOf(source.broadcastDate, stop);
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // The result is ordered by time, then column. This sort must follow the loop above, which
        // needs the programmes of a column side by side.
        return a.minutes != b.minutes ? a.minutes < b.minutes : a.column != b.column ? a.column < b.column : a.index < b.index;
    });
    page.programmes.reserve(keys.size());
    for (const Key& k : keys)
        page.programmes.push_back(std::move(started[k.index].programme));
    return page;
}

FirstStarts ReadFirstStarts(std::string_view cp932Page, RegionIndex region)
{
    ProgrammePageSource source;
    // The region is all that is needed: its site code goes into the channel ids, which must match
    // those of the page before. No programme is built in this mode, so the date and page name are
    // not used.
    source.region = region;
    ListingReader reader(cp932Page, source, true);
    reader.Run();
    return std::move(reader.firstStarts_);
}

std::string_view ProgrammePageStatusText(ProgrammePageStatus status)
{
    switch (status) {
    case ProgrammePageStatus::Read: return "読めました";
    case ProgrammePageStatus::NoHeadingRow: return "チャンネル名の見出し行がありません";
    case ProgrammePageStatus::NoClockTime: return "番組の開始時刻がありません";
    }
    // Reached by a value outside the enumeration.
    return "";
}

}  // namespace sorenta
