// ical: the stored programmes whose title or description holds a text, as an iCalendar file.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/BoundedNumber.h"
#include "app/cli/CommandHandlers.h"
#include "app/cli/OutputFile.h"
#include "app/cli/ProgrammeSource.h"
#include "model/SearchText.h"
#include "programmes/IcalDocument.h"

#include <ctime>
#include <ostream>

namespace sorenta::cli {

namespace {

// One week in minutes, 10080, the highest value --alarm takes.
constexpr int kLongestAlarm = 7 * 24 * 60;

// The clock's local time as UTC, for the file's time stamps.
DateTime UtcOf(const DateTime& local)
{
    // tm counts years from 1900 and months from 0, so 2024/03/05 is stored as 124, 2 and 5. The
    // conversion back at the end undoes both shifts.
    std::tm fields{};
    fields.tm_year = local.date.year - 1900;
    fields.tm_mon = local.date.month - 1;
    fields.tm_mday = local.date.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    // A negative value lets mktime work out whether daylight saving time applies at that moment.
    fields.tm_isdst = -1;
    const std::time_t moment = std::mktime(&fields);
    std::tm utc{};
    // If either conversion fails, the local time is returned unchanged rather than stopping the
    // export.
    if (moment == static_cast<std::time_t>(-1) || gmtime_r(&moment, &utc) == nullptr)
        return local;
    return {{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday}, utc.tm_hour, utc.tm_min};
}


bool Holds(std::string_view text, const std::u32string& foldedQuery)
{
    // The text is folded in the same way as the query, so the two compare in one form. The caller
    // folds the query once, while this runs for each title or description.
    return FoldQuery(text).find(foldedQuery) != std::u32string::npos;
}

}  // namespace

// Takes the source of programmes as a parameter, so the parsing, matching and output work with any
// source; RunIcal supplies the stored pages.
int RunIcalFrom(CliContext& context, const Arguments& arguments, const ProgrammeSource& source)
{
    std::optional<std::string> text;
    std::optional<std::string> output;
    std::optional<int> alarm;
    RegionIndex region = 0;
    std::optional<Date> from;
    std::optional<Date> to;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After a lone "--" nothing is an option any more, so a TEXT that itself begins with "--"
        // can be given.
        const bool option = !optionsEnded && argument.starts_with("--");
        if (option && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (option) {
            if (argument != "--region" && argument != "--from" && argument != "--to" && argument != "--alarm"
                && argument != "--output")
                throw UsageError("ical: 不明なオプションです: " + argument);
            if (i + 1 >= arguments.size())
                throw UsageError("ical: " + argument + " には値を指定してください");
            // The next argument is taken as the value whatever it looks like, and the index moves
            // past it. A repeated option overwrites the earlier value.
            const std::string& value = arguments[++i];
            if (argument == "--region") {
                region = ParseRegionArgument(value);
            } else if (argument == "--from" || argument == "--to") {
                (argument == "--from" ? from : to) = ParseDateArgument(value);
            } else if (argument == "--alarm") {
                alarm = BoundedNumber("ical", argument, value, 0, kLongestAlarm);
            } else {
                if (value.empty())
                    throw UsageError("ical: --output にはファイル名を指定してください");
                output = value;
            }
            continue;
        }
        if (text)
            throw UsageError("ical に指定できる TEXT は一つです（空白を含むときは引用符で囲む）");
        text = argument;
    }
    // A missing TEXT and one that folds to nothing end in the same error. An empty query would be
    // found in every programme. Past this check text is known to be set, which the message for no
    // matches relies on.
    const std::u32string query = text ? FoldQuery(*text) : std::u32string();
    if (query.empty())
        throw UsageError("ical には空白だけでない TEXT を指定してください");
    if (from && to && *to < *from)
        throw UsageError("--to の日付が --from より前です");

    std::vector<RegionIndex> regions;
    // Region 0 means that --region was not given and selects every region; otherwise the list
    // holds just the chosen one.
    for (RegionIndex r = 1; r <= kRegionCount; ++r) {
        if (region == 0 || r == region)
            regions.push_back(r);
    }
    std::vector<Programme> found;
    const StoredProgrammesSummary read = source(regions, from, to, [&](const Programme& programme) {
        // Title and description are joined by "or" in one test, so a programme that matches in
        // both is added once.
        if (Holds(programme.title, query) || Holds(programme.description, query))
            found.push_back(programme);
    });
    // Unreadable pages are only reported; the programmes found on the other pages are still
    // written and the status is unaffected.
    if (read.pagesUnreadable > 0)
        context.err << "ical: 番組を読めないページが " << read.pagesUnreadable << " 件ありました\n";
    if (found.empty()) {
        context.err << "ical: 「" << *text << "」を含む番組はありません\n";
        return 1;
    }
    const std::string calendar = IcalendarText(found, {UtcOf(context.clock.Now()), alarm});
    // The calendar text is complete before any output starts, so a search without matches returns
    // earlier and leaves an existing output file alone.
    if (!WriteCommandOutput(context, output, [&](const auto& write) { return write(calendar); })) {
        context.err << "ical: " << (output ? *output : std::string("標準出力")) << " に書けませんでした\n";
        return 1;
    }
    // The summary is given only when a file was named, and on standard error like the other
    // messages, so a calendar sent to standard output is not mixed with them.
    if (output)
        context.err << "ical: " << found.size() << " 番組を " << *output << " に書きました\n";
    return 0;
}

int RunIcal(CliContext& context, const Arguments& arguments)
{
    return RunIcalFrom(context, arguments, StoredProgrammeSource(context));
}

}  // namespace sorenta::cli
