/*
 * Builds the detail page of one programme, which is found by region, day, position of the channel
 * and exact start minute. The channel list and the day's schedule are fetched again on each call,
 * so the address alone is enough to find the programme. The text is put together in UTF-8 and
 * converted as a whole at the end; an empty optional means that no such programme exists.
 */
#include "ProgrammePage.h"

#include "Programmes.h"
#include "text/CodePage932.h"

#include <cstdio>

namespace sorenta::site {

std::optional<std::string> ProgrammePage(RegionIndex region, const Date& day, int channelIndex, int startMinute)
{
    const std::vector<Channel> channels = ChannelsOf(region);
    // The index is a position in the region's channel list, not the channel number shown on the
    // page.
    if (channelIndex < 0 || channelIndex >= static_cast<int>(channels.size()))
        return std::nullopt;
    for (const Programme& programme : ScheduleOf(region, day, channelIndex)) {
        // Only an exact start matches; a minute in the middle of a programme finds nothing.
        if (programme.start != startMinute)
            continue;
        const Channel& channel = channels[static_cast<std::size_t>(channelIndex)];
        const int end = programme.start + programme.length;
        char times[64];
        // Minutes count from midnight and may pass 1440: a start of 1500 with length 30 prints as
        // 1:00～1:30.
        std::snprintf(times, sizeof times, "%d:%02d～%d:%02d", programme.start / 60 % 24, programme.start % 60,
                      end / 60 % 24, end % 60);
        std::string out = "<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n<TITLE>"
            + programme.title + " - まるごとテレビ番組表</TITLE>\n</HEAD>\n<BODY bgcolor=\"#ffffff\">\n";
        out += "<table border=\"0\" cellpadding=\"6\" cellspacing=\"0\" width=\"640\">\n<tr><td bgcolor=\"#dde4f0\"><img src=\""
            + channel.logoPath + "\" width=\"60\" height=\"20\" alt=\"\"> " + std::to_string(channel.number) + "ch "
            + channel.name + "</td></tr>\n";
        out += "<tr><td><font size=\"+1\"><b>" + programme.title + "</b></font>";
        for (const MarkImage& mark : programme.marks)
            out += "<img src=\"" + std::string(mark.path) + "\" width=\"14\" height=\"14\" alt=\"" + std::string(mark.alt) + "\">";
        out += "</td></tr>\n<tr><td>" + std::to_string(day.year) + "年" + std::to_string(day.month) + "月" + std::to_string(day.day)
            + "日　" + times + "（" + std::to_string(programme.length) + "分）　" + std::string(RegionAt(region).DisplayName)
            + "</td></tr>\n<tr><td>" + (programme.description.empty() ? std::string("番組の詳しい内容はありません。") : programme.description)
            + "</td></tr>\n</table>\n<hr>\n<a href=\"javascript:history.back()\">番組表にもどる</a>\n</BODY>\n</HTML>\n";
        return Utf8ToCp932(out);
    }
    return std::nullopt;
}

}  // namespace sorenta::site
