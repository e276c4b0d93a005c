// programmes: the programmes read from the stored pages, one line (or one JSON object) each.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/CommandHandlers.h"
#include "programmes/StoredProgrammes.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace sorenta::cli {

namespace {

std::string Moment(const DateTime& moment)
{
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", moment.hour, moment.minute);
    return moment.date.ToText() + " " + time;
}

// A field of a tab-separated line: tabs and line breaks become spaces.
std::string Field(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string Json(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string TsvLine(const Programme& p)
{
    std::string marks;
    for (const std::string& mark : p.marks)
        marks += (marks.empty() ? "" : ",") + Field(mark);
    return p.broadcastDate.ToText() + "\t" + Moment(p.start) + "\t" + Moment(p.stop) + "\t" + std::to_string(p.region) + "\t"
        + Field(p.channel) + "\t" + Field(p.title) + "\t" + marks + "\t" + p.pageName + "#L" + std::to_string(p.hour) + "\n";
}

std::string JsonObject(const Programme& p)
{
    std::string marks;
    for (const std::string& mark : p.marks)
        marks += (marks.empty() ? "" : ",") + Json(mark);
    return "{\"broadcastDate\":" + Json(p.broadcastDate.ToText()) + ",\"start\":" + Json(Moment(p.start))
        + ",\"stop\":" + Json(Moment(p.stop)) + ",\"region\":" + std::to_string(p.region) + ",\"channel\":" + Json(p.channel)
        + ",\"channelId\":" + Json(p.channelId) + ",\"title\":" + Json(p.title) + ",\"description\":" + Json(p.description)
        + ",\"marks\":[" + marks + "],\"detailAddress\":" + Json(p.detailAddress) + ",\"page\":" + Json(p.pageName)
        + ",\"anchor\":" + Json("L" + std::to_string(p.hour)) + "}";
}

struct Line {
    long long start = 0;
    int region = 0;
    std::string text;
};

}  // namespace

int RunProgrammes(CliContext& context, const Arguments& arguments)
{
    std::vector<RegionIndex> regions;
    std::optional<Date> from;
    std::optional<Date> to;
    std::optional<std::string> channel;
    bool json = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument != "--region" && argument != "--from" && argument != "--to" && argument != "--channel"
            && argument != "--format")
            throw UsageError("programmes: 不明な引数です: " + argument);
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " には値を指定してください");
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
    if (from && to && *to < *from)
        throw UsageError("--to の日付が --from より前です");

    // The pages come date by date; one date's lines are ordered by start, then region, then the
    // listing's column order, and written before the next date is read.
    std::vector<Line> lines;
    std::optional<Date> current;
    std::size_t count = 0;
    if (json)
        context.out << "[";
    const auto flush = [&] {
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return a.start != b.start ? a.start < b.start : a.region < b.region;
        });
        for (const Line& line : lines) {
            if (json)
                context.out << (count == 0 ? "\n" : ",\n");
            context.out << line.text;
            ++count;
        }
        lines.clear();
    };
    ForEachStoredProgramme(context.programFolder, context.settings, regions, from, to, [&](const Programme& p) {
        if (channel && p.channel != *channel && p.channelId != *channel)
            return;
        if (current != p.broadcastDate) {
            flush();
            current = p.broadcastDate;
        }
        lines.push_back(Line{MinutesSinceEpoch(p.start), p.region, json ? JsonObject(p) : TsvLine(p)});
    });
    flush();
    if (json)
        context.out << (count == 0 ? "]\n" : "\n]\n");
    context.out.flush();
    if (count == 0)
        context.err << "programmes: 条件に合う番組はありません\n";
    return count > 0 ? 0 : 1;
}

}  // namespace sorenta::cli
