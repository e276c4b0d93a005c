/*
 * Writes programmes as calendar events, each content line passing through FoldedIcalLine, which
 * adds the line ends. Titles, descriptions and channel names go through ExportText before
 * EscapedText: the first leaves the line feed as the one kind of line break, the second writes it
 * as two plain characters, so a text cannot open a content line of its own. Clock times are turned
 * to minutes, moved from Japan time to UTC and written out again.
 */
#include "programmes/IcalDocument.h"

#include "model/Region.h"
#include "programmes/CalendarMinutes.h"
#include "programmes/ExportText.h"

#include <cstdio>

namespace sorenta {

namespace {

// TEXT values: backslash, semicolon and comma escaped, line breaks as \n.
std::string EscapedText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string UtcText(long long minutesUtc)
{
    const DateTime moment = MomentAtMinutes(minutesUtc);
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00Z", moment.date.year, moment.date.month, moment.date.day,
                  moment.hour, moment.minute);
    return text;
}

// The offset is taken off the minute count, not the hour, so an early morning programme falls on
// the day before in UTC.
std::string UtcTime(long long minutesJapan) { return UtcText(minutesJapan - kJapanOffsetMinutes); }

// An address fit for a URI value: printable ASCII without blanks, else nothing.
bool IsPlainAddress(std::string_view address)
{
    if (address.empty())
        return false;
    for (const char c : address) {
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\')
            return false;
    }
    return true;
}

}  // namespace

std::string FoldedIcalLine(std::string_view line)
{
    constexpr std::size_t kLimit = 75;
    std::string out;
    std::size_t room = kLimit;
    std::size_t at = 0;
    // A continuation line spends one octet on its leading blank, so room falls to 74 after the
    // first cut: 200 ASCII bytes give pieces of 75, 74 and 51.
    while (line.size() - at > room) {
        std::size_t cut = at + room;
        // Step back to the start of the UTF-8 sequence that would be split.
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        // Nothing but continuation bytes in reach: the cut is made at the full width, as a cut at
        // the start would loop forever.
        if (cut == at)
            cut = at + room;
        out.append(line.substr(at, cut - at));
        out += "\r\n ";
        at = cut;
        room = kLimit - 1;
    }
    out.append(line.substr(at));
    out += "\r\n";
    return out;
}

// The start is written as the Japan clock time, not UTC. A programme whose start moves gets
// another UID.
std::string IcalUid(const Programme& programme)
{
    const DateTime start = MomentAtMinutes(MinutesSinceEpoch(programme.start));
    char time[16];
    std::snprintf(time, sizeof time, "%04d%02d%02dT%02d%02d", start.date.year, start.date.month, start.date.day,
                  start.hour, start.minute);
    std::string channel;
    for (const char c : programme.channelId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-';
        channel += plain ? c : '_';
    }
    return std::string(time) + "-" + std::to_string(programme.region) + "-" + channel + "@getsorenta";
}

std::string IcalendarText(const std::vector<Programme>& programmes, const IcalOptions& options)
{
    std::string out;
    const auto line = [&](std::string_view text) { out += FoldedIcalLine(text); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//GetSorenta//GetSorenta 0.1//JA");
    line("CALSCALE:GREGORIAN");
    const std::string stamp = UtcText(MinutesSinceEpoch(options.stampUtc));
    for (const Programme& programme : programmes) {
        const long long start = MinutesSinceEpoch(programme.start);
        long long stop = MinutesSinceEpoch(programme.stop);
        // A stop before the start gives an event of no length.
        if (stop <= start)
            stop = start;
        const std::string title = ExportText(programme.title, true);
        line("BEGIN:VEVENT");
        line("UID:" + EscapedText(IcalUid(programme)));
        line("DTSTAMP:" + stamp);
        line("DTSTART:" + UtcTime(start));
        line("DTEND:" + UtcTime(stop));
        line("SUMMARY:" + EscapedText(title));
        const std::string description = ExportText(programme.description, false);
        if (!description.empty())
            line("DESCRIPTION:" + EscapedText(description));
        std::string place = ExportText(programme.channel, true);
        const std::string_view regionName = RegionAt(programme.region).DisplayName;
        // Gives "name (region)", or "(region)" alone when the channel's name is empty.
        if (!regionName.empty())
            place += (place.empty() ? "" : " ") + std::string("(") + std::string(regionName) + ")";
        if (!place.empty())
            line("LOCATION:" + EscapedText(place));
        // A URI value is not escaped as TEXT is, so an address that fails the check is left out.
        if (IsPlainAddress(programme.detailAddress))
            line("URL:" + programme.detailAddress);
        if (options.alarmMinutes) {
            line("BEGIN:VALARM");
            line("ACTION:DISPLAY");
            // A display alarm needs a description, so an untitled programme gets a general word.
            line("DESCRIPTION:" + EscapedText(title.empty() ? std::string("番組") : title));
            // The minus sign puts the alarm before the start: 10 gives "-PT10M".
            line("TRIGGER:-PT" + std::to_string(*options.alarmMinutes) + "M");
            line("END:VALARM");
        }
        line("END:VEVENT");
    }
    line("END:VCALENDAR");
    return out;
}

}  // namespace sorenta
