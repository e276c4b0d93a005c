/*
 * Formats a programme as a tab-separated line and supplies the stored programmes as a source that
 * calls a visitor for each.
 */
#include "app/cli/StoredProgrammes.h"

#include "model/ViewerState.h"
#include "programmes/StoredProgrammes.h"

#include <cstdio>

namespace sorenta::cli {

namespace {

std::string MomentText(const DateTime& moment)
{
    char text[24];
    // An ordinary moment takes 16 characters, as in "2024/03/09 25:05"; snprintf cuts anything
    // beyond the buffer.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", moment.date.year, moment.date.month, moment.date.day,
                  moment.hour, moment.minute);
    return text;
}

}  // namespace

std::string ProgrammeLine(const Programme& programme)
{
    std::string marks;
    for (const std::string& mark : programme.marks)
        marks += (marks.empty() ? "" : ",") + mark;
    return programme.broadcastDate.ToText() + '\t' + MomentText(programme.start) + '\t' + MomentText(programme.stop) +
           '\t' + std::to_string(programme.region) + '\t' + programme.channel + '\t' + programme.title + '\t' + marks +
           '\t' + programme.pageName + "#" + std::to_string(programme.hour);
}

ProgrammeSource StoredProgrammesFrom(CliContext& context)
{
    // Fixed when the source is made, so later calls start from the same day. The context itself is
    // held by reference and must outlive the source.
    const Date today = BroadcastHourAt(context.clock.Now()).day;
    return [&context, today](const std::function<void(const Programme&)>& visit) {
        // The empty list stands for every region, and there is no last date.
        ForEachStoredProgramme(context.programFolder, context.settings, {}, today, std::nullopt, visit);
    };
}

}  // namespace sorenta::cli
