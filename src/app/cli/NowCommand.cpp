// now: what every channel of a region shows at a moment, and what comes next.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/CommandHandlers.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "programmes/OnAir.h"
#include "programmes/StoredProgrammes.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

namespace sorenta::cli {

namespace {

// "yyyy/mm/dd HH:MM"
DateTime ParseMoment(const std::string& text)
{
    // Splits the text at the first blank. Without one there is no date, and the test below stops
    // before it computes a position from npos.
    const std::size_t blank = text.find(' ');
    int hour = -1;
    int minute = -1;
    char rest = 0;
    const std::optional<Date> date = blank == std::string::npos ? std::nullopt : ParseDate(text.substr(0, blank));
    // Exactly two conversions are wanted: a further character would fill rest and make it three.
    // The length test also asks for five characters after the blank, so "2026/01/05 9:05" with its
    // four is refused.
    if (!date || std::sscanf(text.c_str() + blank + 1, "%2d:%2d%c", &hour, &minute, &rest) != 2 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || text.size() - blank - 1 != 5)
        throw UsageError("--at は \"yyyy/mm/dd HH:MM\" です: " + text);
    return DateTime{*date, hour, minute};
}

std::string Clock(const DateTime& moment)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", moment.hour, moment.minute);
    return text;
}

// A missing programme still yields its two tabs, so every output line has seven fields: the
// channel, then start, stop and title twice.
std::string Fields(const std::optional<Programme>& programme)
{
    if (!programme)
        return "\t\t";
    return Clock(programme->start) + '\t' + Clock(programme->stop) + '\t' + programme->title;
}

}  // namespace

int RunNow(CliContext& context, const Arguments& arguments)
{
    // The saved region is only a starting value that --region replaces; it is not checked until
    // after the loop, so a bad saved value does no harm when the option is given.
    RegionIndex region = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
    DateTime moment = context.clock.Now();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument != "--region" && argument != "--at")
            throw UsageError("now: 不明なオプションです: " + argument);
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " には値を指定してください");
        const std::string& value = arguments[++i];
        if (argument == "--region") {
            region = ParseRegionArgument(value);
            if (region == 0)
                throw UsageError("--region は 1..47 です");
        } else {
            moment = ParseMoment(value);
        }
    }
    if (!IsRegionIndex(region)) {
        context.err << "まず地域を指定してください\n";
        return 1;
    }
    // The page is looked up by the broadcast day of the moment, not by its calendar date.
    const Date day = BroadcastHourAt(moment).day;
    std::error_code error;
    // Only this day's page of kind 0 is required; the neighbouring days may be missing. A path
    // that cannot be examined counts as not there, as the error code keeps exists from throwing.
    if (!std::filesystem::exists(HtmlFolder(context.programFolder) / LocalPageName(0, region, day), error)) {
        context.err << day.ToText() << " の" << RegionAt(region).DisplayName
                    << "の番組表は取り込まれていません (取込む で取り込めます)\n";
        return 1;
    }
    std::vector<Programme> programmes;
    // The days on either side are read too, so that a programme across the day's edge, or the next
    // one after it, can be found: for 2026/01/05 the range is 01/04 to 01/06.
    ForEachStoredProgramme(context.programFolder, context.settings, {region}, day.AddDays(-1), day.AddDays(1),
                           [&](const Programme& programme) { programmes.push_back(programme); });
    const std::vector<ChannelNow> channels = OnAirAt(programmes, moment);
    for (const ChannelNow& channel : channels)
        context.out << channel.channel << '\t' << Fields(channel.current) << '\t' << Fields(channel.next) << '\n';
    // Status 1 with nothing printed means that the stored pages gave no channel for the moment.
    return channels.empty() ? 1 : 0;
}

}  // namespace sorenta::cli
