/*
 * Turns programmes into XMLTV text in three stages. Add renders the inner elements of a programme
 * at once and stores them with its times and an index into the channel list. Resolve sorts those
 * entries and cuts or drops overlapping ones in place. Write runs Resolve first, then passes the
 * header, channels and programmes to a callback, and Text gathers those pieces into one string.
 * Add clears the resolved flag, so programmes may still be added after a Resolve and the next one
 * sorts again.
 */
#include "programmes/XmltvDocument.h"

#include "model/Region.h"
#include "programmes/CalendarMinutes.h"
#include "programmes/ExportText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace sorenta {

namespace {

// Copies each stretch of plain characters with one append and stops only where an entity is
// needed: for "A&B" it appends "A", then the entity, then "B".
void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    // The characters to escape all lie below "?": bytes above it (all of those of other scripts) need
    // no closer look.
    const auto special = [attribute](unsigned char c) {
        return c < '?' && (c == '&' || c == '<' || c == '>' || (attribute && c == '"'));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t run = i;
        while (run < text.size() && !special(static_cast<unsigned char>(text[run])))
            ++run;
        out.append(text.data() + i, run - i);
        // The run reached the end, so there is no character left to escape and text[run] would lie
        // outside the view.
        if (run == text.size())
            break;
        i = run;
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += text[i];
        }
    }
}

void AppendElement(std::string& out, std::string_view name, std::string_view text, bool japanese)
{
    out += "    <";
    out += name;
    if (japanese)
        out += " lang=\"ja\"";
    out += '>';
    AppendEscaped(out, text, false);
    out += "</";
    out += name;
    out += ">\n";
}

// Pads with zeros on the left but never cuts: 7 at width 2 gives 07, while 12345 at width 4 stays
// 12345.
void AppendDigits(std::string& out, int value, int width)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    for (auto n = end - digits; n < width; ++n)
        out.push_back('0');
    out.append(digits, end);
}

// yyyymmddhhmmss +0900
void AppendXmltvTime(std::string& out, const DateTime& moment)
{
    // The year is split into two pairs so that all six parts are two digits wide: 2024 becomes 20
    // and 24.
    const int parts[] = {moment.date.year / 100, moment.date.year % 100, moment.date.month, moment.date.day,
                         moment.hour, moment.minute};
    // The usual case overwrites a fixed template. Part k goes to positions 2k and 2k + 1, so the
    // minutes (k = 5) land on 10 and 11 and the seconds keep the template's 00.
    if (moment.date.year >= 1000 && std::all_of(std::begin(parts), std::end(parts), [](int part) { return part >= 0 && part < 100; })) {
        char text[] = "00000000000000 +0900";
        for (std::size_t k = 0; k < std::size(parts); ++k) {
            text[2 * k] = static_cast<char>('0' + parts[k] / 10);
            text[2 * k + 1] = static_cast<char>('0' + parts[k] % 10);
        }
        out.append(text, sizeof text - 1);
        return;
    }
    // Reached for years below 1000 and for parts that do not fit two digits, such as the year
    // 10000, whose first pair would be 100.
    AppendDigits(out, moment.date.year, 4);
    AppendDigits(out, moment.date.month, 2);
    AppendDigits(out, moment.date.day, 2);
    AppendDigits(out, moment.hour, 2);
    AppendDigits(out, moment.minute, 2);
    out += "00 +0900";
}

std::string Trimmed(std::string_view text) { return ExportText(text, true); }

// The elements inside <programme>, in the order the DTD gives them; empty when there is no title.
std::string ProgrammeBody(const Programme& programme)
{
    const std::string title = ExportText(programme.title, true);
    // From here on the body holds at least the title element, so Add can take an empty body to
    // mean a missing title.
    if (title.empty())
        return {};
    std::string body;
    AppendElement(body, "title", title, true);
    const std::string description = ExportText(programme.description, false);
    if (!description.empty())
        AppendElement(body, "desc", description, true);

    // Marks may come in any order while their elements have fixed places, so the loop only
    // collects them and the elements are written afterwards.
    bool onscreen = false, signedForDeaf = false, isNew = false, repeat = false, last = false;
    // Marks with no flag of their own become categories, each once, in the order they first
    // appear.
    std::vector<std::string> categories;
    for (const std::string& raw : programme.marks) {
        const std::string mark = Trimmed(raw);
        if (mark == "字幕")
            onscreen = true;
        else if (mark == "手話")
            signedForDeaf = true;
        else if (mark == "新")
            isNew = true;
        else if (mark == "再")
            repeat = true;
        else if (mark == "終")
            last = true;
        else if (!mark.empty() && std::find(categories.begin(), categories.end(), mark) == categories.end())
            categories.push_back(mark);
    }
    for (const std::string& category : categories)
        AppendElement(body, "category", category, true);
    const std::string address = Trimmed(programme.detailAddress);
    if (!address.empty())
        AppendElement(body, "url", address, false);
    if (repeat)
        body += "    <previously-shown/>\n";
    if (last)
        body += "    <last-chance/>\n";
    if (isNew)
        body += "    <new/>\n";
    if (onscreen)
        body += "    <subtitles type=\"onscreen\"/>\n";
    if (signedForDeaf)
        body += "    <subtitles type=\"deaf-signed\"/>\n";
    return body;
}

}  // namespace

std::string XmltvTime(long long minutesSinceEpoch)
{
    const DateTime moment = MomentAtMinutes(minutesSinceEpoch);
    std::string text;
    AppendXmltvTime(text, moment);
    return text;
}

// Works byte by byte, so a character of three UTF-8 bytes becomes "---". Leading, doubled and
// trailing dots are dropped, as an empty part would otherwise arise: ".a..b c." gives "a.b-c".
std::string XmltvChannelId(std::string_view id, int region)
{
    std::string out;
    for (const char c : id) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (c == '.' && !out.empty() && out.back() != '.')
            out += '.';
        else if (c != '.')
            out += word ? c : '-';
    }
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    if (out.empty())
        out = "channel";
    // An id "5" in region 13 becomes "5.13"; one that already has a dot does not get the region.
    if (out.find('.') == std::string::npos)
        out += "." + std::to_string(region);
    return out;
}

XmltvDocument::XmltvDocument(std::string generatorName) : generatorName_(std::move(generatorName)) {}

void XmltvDocument::Add(const Programme& programme)
{
    resolved_ = false;
    const long long start = MinutesSinceEpoch(programme.start);
    const long long stop = MinutesSinceEpoch(programme.stop);
    std::string body = ProgrammeBody(programme);
    if (body.empty() || stop <= start) {
        ++leftOut_;
        return;
    }
    std::string id = XmltvChannelId(programme.channelId, programme.region);
    // The index stored is the place the new channel takes in the push_back below, so the two must
    // stay together. Raw ids that clean up to the same text share one channel, which keeps the
    // name and region it was first given.
    auto [found, added] = channelIndex_.try_emplace(id, channels_.size());
    if (added) {
        std::string name = Trimmed(programme.channel);
        // The map holds its own copy of the id, so it can still serve as the name after id has
        // been moved away.
        channels_.push_back({std::move(id), name.empty() ? found->first : std::move(name), programme.region});
    }
    entries_.push_back({found->second, start, stop, std::move(body)});
}

std::size_t XmltvDocument::Resolve()
{
    if (resolved_)
        return entries_.size();
    resolved_ = true;
    // The sort must be stable: programmes with equal starts stay in the order they were added,
    // which decides which of them survives below.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.start < b.start;
    });
    // Survivors are packed at the front: entries before kept are final, except that the last one's
    // stop may still be cut.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (kept > 0 && entries_[kept - 1].channel == entry.channel) {
            Entry& previous = entries_[kept - 1];
            if (entry.start == previous.start) {
                ++leftOut_;
                continue;
            }
            // 60-120 followed by 90-150 becomes 60-90, while 60-80 keeps its end and the gap
            // stays. Starts differ here, so a cut programme still ends after it begins.
            previous.stop = std::min(previous.stop, entry.start);
        }
        // Skips moving an entry onto itself while nothing has been dropped yet.
        if (kept != i)
            entries_[kept] = std::move(entry);
        ++kept;
    }
    entries_.resize(kept);
    return kept;
}

bool XmltvDocument::Write(const std::function<bool(std::string_view)>& write)
{
    Resolve();
    // A threshold, not a limit: it is checked after a whole programme, so a piece may be longer,
    // and the header and all channels go into the first piece whatever their size.
    constexpr std::size_t kPiece = 1 << 16;
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv generator-info-name=\"";
    AppendEscaped(out, generatorName_, true);
    out += "\">\n";
    std::vector<bool> used(channels_.size(), false);
    for (const Entry& entry : entries_)
        used[entry.channel] = true;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        if (!used[c])
            continue;
        const Channel& channel = channels_[c];
        out += "  <channel id=\"";
        AppendEscaped(out, channel.id, true);
        out += "\">\n";
        AppendElement(out, "display-name", channel.name, true);
        const std::string_view regionName = RegionAt(channel.region).DisplayName;
        if (!regionName.empty())
            AppendElement(out, "display-name", channel.name + " (" + std::string(regionName) + ")", true);
        out += "  </channel>\n";
    }
    for (const Entry& entry : entries_) {
        out += "  <programme start=\"";
        AppendXmltvTime(out, MomentAtMinutes(entry.start));
        out += "\" stop=\"";
        AppendXmltvTime(out, MomentAtMinutes(entry.stop));
        out += "\" channel=\"";
        AppendEscaped(out, channels_[entry.channel].id, true);
        out += "\">\n";
        // Already escaped when Add built it; escaping again would spoil its tags.
        out += entry.body;
        out += "  </programme>\n";
        if (out.size() >= kPiece) {
            if (!write(out))
                return false;
            out.clear();
        }
    }
    out += "</tv>\n";
    // This last piece holds at least the closing tag, so write is called even when there are no
    // programmes.
    return write(out);
}

std::string XmltvDocument::Text()
{
    std::string text;
    Write([&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

}  // namespace sorenta
