/*
 * Builds the Japanese text of desktop notices: a summary with one line for each hit shown, or a
 * fixed title over the message of a failed import.
 */
#include "rules/HitNotice.h"

#include "model/Region.h"

#include <array>
#include <cstdio>

namespace sorenta {

namespace {

// A notice shows a few titles; the rest are counted.
constexpr std::size_t kTitlesShown = 3;

constexpr std::array<std::string_view, 7> kWeekdayNames{"日", "月", "火", "水", "木", "金", "土"};

}  // namespace

std::string HitLine(const Programme& programme)
{
    char when[32];
    std::snprintf(when, sizeof when, "%d/%d(", programme.start.date.month, programme.start.date.day);
    char clock[16];
    std::snprintf(clock, sizeof clock, ") %02d:%02d ", programme.start.hour, programme.start.minute);
    std::string line = when;
    // Weekday() counts from 1 for Sunday and the table from 0. The letter goes between the two
    // formatted pieces, which is why the first ends with the opening bracket and the second begins
    // with the closing one.
    line += kWeekdayNames[static_cast<std::size_t>(programme.start.date.Weekday() - 1)];
    line += clock;
    line += programme.channel + " " + programme.title;
    if (IsRegionIndex(programme.region))
        line += " [" + std::string(RegionAt(programme.region).DisplayName) + "]";
    return line;
}

NoticeText NoticeForHits(const std::vector<RuleHit>& hits)
{
    NoticeText notice;
    notice.summary = std::to_string(hits.size()) + " 件の番組が見つかりました";
    for (std::size_t i = 0; i < hits.size() && i < kTitlesShown; ++i)
        notice.body += (i ? "\n" : "") + HitLine(hits[i].programme);
    // With 5 hits, 3 are listed and this line counts the other 2; with 3 or fewer it is left out.
    if (hits.size() > kTitlesShown)
        notice.body += "\nほか " + std::to_string(hits.size() - kTitlesShown) + " 件";
    return notice;
}

NoticeText NoticeForFailedImport(std::string_view message)
{
    return {"番組表の取込みに失敗しました", std::string(message)};
}

}  // namespace sorenta
