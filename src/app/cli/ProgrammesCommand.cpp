// programmes: the programmes read from the stored pages, one line (or one JSON object) each.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/CommandHandlers.h"
#include "programmes/StoredProgrammes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>

namespace sorenta::cli {

namespace {

// Zero-padded to `width` digits, as "%0*d" writes a number that is not negative.
void AppendNumber(std::string& out, int value, int width)
{
    // An int needs at most 11 characters with its sign, so to_chars always fits here; it writes no
    // terminator, and the digits are appended by range.
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    // Only missing digits are padded, nothing is cut: with width 2, 7 gives "07" and 123 stays
    // "123".
    for (auto n = end - digits; n < width; ++n)
        out.push_back('0');
    out.append(digits, end);
}

// Two digits of a number 0..99 into `at`.
void PutTwoDigits(char* at, int value)
{
    // Works only for 0..99, which callers must check first: 100 would put ':' in the first place,
    // the character after '9'.
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// Writes yyyy/mm/dd. Ordinary dates take the fixed ten-character path; the others go number by
// number through AppendNumber, so an odd value is still written out rather than garbled.
void AppendDate(std::string& out, const Date& date)
{
    // These bounds say what PutTwoDigits can write, not what the calendar allows: month 0 or day
    // 99 passes and is printed as it stands.
    if (date.year < 1000 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 || date.day > 99) {
        AppendNumber(out, date.year, 4);
        out.push_back('/');
        AppendNumber(out, date.month, 2);
        out.push_back('/');
        AppendNumber(out, date.day, 2);
        return;
    }
    // For 2024/3/9 the year is put as 20 and 24, the month as "03" at index 5 and the day as "09"
    // at index 8, giving "2024/03/09".
    char text[10] = {0, 0, 0, 0, '/', 0, 0, '/', 0, 0};
    PutTwoDigits(text, date.year / 100);
    PutTwoDigits(text + 2, date.year % 100);
    PutTwoDigits(text + 5, date.month);
    PutTwoDigits(text + 8, date.day);
    out.append(text, sizeof text);
}

// The date, a space, then HH:MM. Hours are not wrapped at 24, so an hour of 25 with minute 5 is
// printed "25:05".
void AppendMoment(std::string& out, const DateTime& moment)
{
    AppendDate(out, moment.date);
    if (moment.hour < 0 || moment.hour > 99 || moment.minute < 0 || moment.minute > 99) {
        out.push_back(' ');
        AppendNumber(out, moment.hour, 2);
        out.push_back(':');
        AppendNumber(out, moment.minute, 2);
        return;
    }
    // The leading space is part of the buffer because it separates the time from the date just
    // appended.
    char text[6] = {' ', 0, 0, ':', 0, 0};
    PutTwoDigits(text + 1, moment.hour);
    PutTwoDigits(text + 4, moment.minute);
    out.append(text, sizeof text);
}

// A field of a tab-separated line: tabs and line breaks become spaces.
void AppendField(std::string& out, std::string_view text)
{
    // Remembers where this field begins, so that the replacement leaves the tabs already written
    // between earlier columns alone.
    const std::size_t from = out.size();
    out.append(text);
    std::replace_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                    [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
}

// Appends `text` as a quoted JSON string. Stretches that need no escape are copied in one go, and
// the loop stops only at a quote, a backslash or a control character. Bytes of 0x80 and above pass
// unchanged, so the output is valid UTF-8 only if the input is.
void AppendJson(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = i;
        // Without the cast, a signed char would make the bytes of Japanese text negative, and they
        // would be escaped as control characters.
        while (run < text.size() && text[run] != '"' && text[run] != '\\' && static_cast<unsigned char>(text[run]) >= 0x20)
            ++run;
        out.append(text.substr(i, run - i));
        // The run reached the end, so there is no character at `run` left to escape.
        if (run == text.size())
            break;
        const char c = text[run];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escape;
        }
        i = run + 1;
    }
    out.push_back('"');
}

// One line of eight tab-separated columns, the last being the page name with "#L" and the hour.
// The channel id, description and detail address are left to the JSON form.
void AppendTsvLine(std::string& out, const Programme& p)
{
    AppendDate(out, p.broadcastDate);
    out.push_back('\t');
    AppendMoment(out, p.start);
    out.push_back('\t');
    AppendMoment(out, p.stop);
    out.push_back('\t');
    AppendNumber(out, p.region, 1);
    out.push_back('\t');
    AppendField(out, p.channel);
    out.push_back('\t');
    AppendField(out, p.title);
    out.push_back('\t');
    for (std::size_t i = 0; i < p.marks.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        AppendField(out, p.marks[i]);
    }
    out.push_back('\t');
    out += p.pageName;
    out += "#L";
    AppendNumber(out, p.hour, 1);
    out.push_back('\n');
}

// Key order is fixed by the code below. No separator or line break is added here, since the flush
// in RunProgrammes knows whether another object came before.
void AppendJsonObject(std::string& out, const Programme& p)
{
    // Dates and times hold only digits, signs and separators, so they can be quoted directly
    // without AppendJson.
    const auto moment = [&](const DateTime& m) {
        out.push_back('"');
        AppendMoment(out, m);
        out.push_back('"');
    };
    out += "{\"broadcastDate\":\"";
    AppendDate(out, p.broadcastDate);
    out += "\",\"start\":";
    moment(p.start);
    out += ",\"stop\":";
    moment(p.stop);
    out += ",\"region\":";
    AppendNumber(out, p.region, 1);
    out += ",\"channel\":";
    AppendJson(out, p.channel);
    out += ",\"channelId\":";
    AppendJson(out, p.channelId);
    out += ",\"title\":";
    AppendJson(out, p.title);
    out += ",\"description\":";
    AppendJson(out, p.description);
    out += ",\"marks\":[";
    for (std::size_t i = 0; i < p.marks.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        AppendJson(out, p.marks[i]);
    }
    out += "],\"detailAddress\":";
    AppendJson(out, p.detailAddress);
    out += ",\"page\":";
    AppendJson(out, p.pageName);
    out += ",\"anchor\":\"L";
    AppendNumber(out, p.hour, 1);
    out += "\"}";
}

// A line of the list, kept in the date's text buffer until the date is complete.
struct Line {
    // Minutes since the epoch, the first sort key.
    long long start = 0;
    int region = 0;
    // An offset into the buffer rather than a pointer or view, because the buffer may move in
    // memory as more lines are appended.
    std::size_t from = 0;
    std::size_t size = 0;
};

}  // namespace

// Parses the options, then streams the matching programmes with at most one date's lines held for
// sorting. Returns 0 if something was printed and 1 if nothing matched; bad arguments leave as
// UsageError.
int RunProgrammes(CliContext& context, const Arguments& arguments)
{
    std::vector<RegionIndex> regions;
    std::optional<Date> from;
    std::optional<Date> to;
    std::optional<std::string> channel;
    bool json = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The name is checked before the value, so an unknown option in last place is reported as
        // unknown and not as lacking a value.
        if (argument != "--region" && argument != "--from" && argument != "--to" && argument != "--channel"
            && argument != "--format")
            throw UsageError("programmes: 不明な引数です: " + argument);
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " には値を指定してください");
        // Stepping i here makes the loop pass over the value, which is taken as it is even if it
        // begins with "--". --region adds up when repeated; for the other options the last one
        // counts.
        const std::string& value = arguments[++i];
        if (argument == "--region")
            regions.push_back(ParseRegionArgument(value));
        else if (argument == "--from")
            from = ParseDateArgument(value);
        else if (argument == "--to")
            to = ParseDateArgument(value);
        else if (argument == "--channel")
            channel = value;
        else if (value == "tsv" || value == "json")
            json = value == "json";
        else
            throw UsageError("--format には tsv か json を指定してください: " + value);
    }
    // Equal dates are allowed and select a single day.
    if (from && to && *to < *from)
        throw UsageError("--to の日付が --from より前です");

    // The pages come date by date; one date's lines are ordered by start, then region, then the
    // listing's column order, and written before the next date is read.
    std::vector<Line> lines;
    std::string text;  // the lines of the date
    std::string chunk;
    // Empty until the first programme that passes the channel filter.
    std::optional<Date> current;
    // Runs over all dates, since it decides the JSON separators, the closing bracket and the exit
    // status.
    std::size_t count = 0;
    if (json)
        context.out << "[";
    // Sorts and writes the lines held for one date, then empties the buffers for the next. With no
    // lines it writes nothing, so calling it before the first programme does no harm.
    const auto flush = [&] {
        // Stability matters: lines equal in start and region keep the order they arrived in, which
        // is the listing's column order.
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return a.start != b.start ? a.start < b.start : a.region < b.region;
        });
        // Output is gathered into pieces of about 64 KiB (65536 bytes), so the stream is not
        // called for each line.
        constexpr std::size_t kChunk = 1 << 16;
        for (const Line& line : lines) {
            // The separator goes before each object: a bare line break for the very first, a comma
            // and line break afterwards, also across dates.
            if (json)
                chunk += count == 0 ? "\n" : ",\n";
            chunk.append(text, line.from, line.size);
            ++count;
            if (chunk.size() >= kChunk) {
                context.out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                chunk.clear();
            }
        }
        context.out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
        lines.clear();
        text.clear();
    };
    ForEachStoredProgramme(context.programFolder, context.settings, regions, from, to, [&](const Programme& p) {
        // The given channel may be either the name or the id, and must match in full.
        if (channel && p.channel != *channel && p.channelId != *channel)
            return;
        // An empty optional differs from every date, so the first programme enters here too. The
        // flush has to come before its line is added, or it would be sorted among the previous
        // date's lines.
        if (current != p.broadcastDate) {
            flush();
            current = p.broadcastDate;
        }
        // Taken before the append; the growth of the buffer afterwards is the line's size.
        const std::size_t at = text.size();
        if (json)
            AppendJsonObject(text, p);
        else
            AppendTsvLine(text, p);
        lines.push_back(Line{MinutesSinceEpoch(p.start), p.region, at, text.size() - at});
    });
    // No change of date follows the last one, so its lines are still waiting.
    flush();
    // With no programmes the output is "[]" on one line; otherwise the bracket closes on a line of
    // its own.
    if (json)
        context.out << (count == 0 ? "]\n" : "\n]\n");
    context.out.flush();
    // The note goes to the error stream, so that standard output still holds nothing but the list.
    if (count == 0)
        context.err << "programmes: 条件に合う番組はありません\n";
    return count > 0 ? 0 : 1;
}

}  // namespace sorenta::cli
