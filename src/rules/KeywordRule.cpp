/*
 * Turns keyword rules into one settings value and back, describes them for people and tests
 * programmes against them. EncodeRule writes five fields; DecodeRule also takes a value with fewer
 * and leaves the missing limits open. Both ParseTimeRange and RuleMatches bring clock times into
 * the broadcast day with InBroadcastDay, so that a rule's minutes and a programme's can be
 * compared directly. Rule texts and programme texts are folded by FoldQuery alike before one is
 * looked for in the other.
 */
#include "rules/KeywordRule.h"

#include "model/SearchText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <tuple>

namespace sorenta {

namespace {

constexpr std::array<std::string_view, 7> kWeekdayLetters{"日", "月", "火", "水", "木", "金", "土"};
constexpr int kBroadcastDayStart = 5 * 60;
constexpr int kMinutesPerDay = 24 * 60;

// Fields of the stored value, separated by tabs: text, regions (comma list), channel, weekdays
// (letters), time range. A tab never stands in a field: the texts lose theirs when the rule is made.
constexpr char kSeparator = '\t';

// Empty fields are kept: "a,,b" gives three fields and an empty value gives one. The views point
// into the value's text and must not outlive it.
std::vector<std::string_view> SplitFields(std::string_view value, char separator)
{
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t at = value.find(separator);
        fields.push_back(value.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
        value.remove_prefix(at + 1);
    }
}

std::optional<int> ParseNumber(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be the number: "12x" stops short of the end and is refused, as is a
    // number too large for an int.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

std::optional<int> ParseClock(std::string_view text)
{
    const std::size_t colon = text.find(':');
    // The colon and exactly two characters must end the text, so "9:05" passes and "9:5" does not.
    if (colon == std::string_view::npos || text.size() - colon != 3)
        return std::nullopt;
    const std::optional<int> hour = ParseNumber(text.substr(0, colon));
    const std::optional<int> minute = ParseNumber(text.substr(colon + 1));
    if (!hour || !minute || *hour < 0 || *hour > 29 || *minute < 0 || *minute > 59 || colon > 2)
        return std::nullopt;
    return *hour * 60 + *minute;
}

// Minutes of the broadcast day, 5:00 (300) up to 29:00 (1740).
int InBroadcastDay(int minuteOfDay)
{
    // 1:30 and 25:30 both give 1530: the remainder is 90, which lies before 300, so a day is added
    // back.
    minuteOfDay %= kMinutesPerDay;
    return minuteOfDay < kBroadcastDayStart ? minuteOfDay + kMinutesPerDay : minuteOfDay;
}

std::string ClockText(int minutes)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// A range as "HH:MM-HH:MM" that ParseTimeRange reads back: an end past 29:59 (10:00 to 9:00 of the
// next morning) is written as the clock time, which the reading takes to the next day again.
std::string RangeText(int fromMinute, int toMinute)
{
    constexpr int kLatestClock = 30 * 60;
    // For 10:00 to 9:00 the end is 1980, past 1800, and is written as 540, "09:00"; ParseClock
    // would refuse "33:00".
    return ClockText(fromMinute) + "-" + ClockText(toMinute >= kLatestClock ? toMinute - kMinutesPerDay : toMinute);
}

bool Holds(std::string_view haystack, std::string_view needle)
{
    const std::u32string folded = FoldQuery(needle);
    // A needle that folds to nothing sets no limit, so every text holds it.
    return folded.empty() || FoldQuery(haystack).find(folded) != std::u32string::npos;
}

std::string WithoutTabs(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

}  // namespace

std::optional<unsigned> ParseWeekdays(std::string_view letters)
{
    unsigned bits = 0;
    while (!letters.empty()) {
        bool known = false;
        for (std::size_t day = 0; day < kWeekdayLetters.size(); ++day) {
            // A letter already taken is not matched again, so a repeated one ends as unknown and
            // the whole text is refused. An empty text never enters the loop and gives 0, which
            // means every day.
            if (letters.starts_with(kWeekdayLetters[day]) && (bits & (1u << day)) == 0) {
                bits |= 1u << day;
                letters.remove_prefix(kWeekdayLetters[day].size());
                known = true;
                break;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return bits;
}

std::string WeekdayLetters(unsigned weekdays)
{
    std::string letters;
    for (std::size_t day = 0; day < kWeekdayLetters.size(); ++day)
        if (weekdays & (1u << day))
            letters += kWeekdayLetters[day];
    return letters;
}

std::optional<std::pair<int, int>> ParseTimeRange(std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> from = ParseClock(text.substr(0, dash));
    const std::optional<int> to = ParseClock(text.substr(dash + 1));
    if (!from || !to)
        return std::nullopt;
    const int start = InBroadcastDay(*from);
    int end = InBroadcastDay(*to);
    // An end at or before the start lies on the next day: 23:00-05:00 gives 1380 and 300, and the
    // end becomes 1740. Equal times therefore span a full day.
    if (end <= start)
        end += kMinutesPerDay;
    return std::pair{start, end};
}

std::string EncodeRule(const KeywordRule& rule)
{
    std::string regions;
    for (const RegionIndex region : rule.regions)
        regions += (regions.empty() ? "" : ",") + std::to_string(region);
    std::string range;
    // Without a time limit the last field stays empty, which DecodeRule reads as any time.
    if (rule.fromMinute >= 0)
        range = RangeText(rule.fromMinute, rule.toMinute);
    return WithoutTabs(rule.text) + kSeparator + regions + kSeparator + WithoutTabs(rule.channel) + kSeparator +
           WeekdayLetters(rule.weekdays) + kSeparator + range;
}

std::optional<KeywordRule> DecodeRule(std::string_view value)
{
    const std::vector<std::string_view> fields = SplitFields(value, kSeparator);
    // A text that folds to nothing is refused because RuleMatches could never match it.
    // SplitFields keeps empty fields, so even a rule with no limits has its five.
    if (fields.empty() || FoldQuery(fields[0]).empty() || fields.size() > 5)
        return std::nullopt;
    KeywordRule rule;
    rule.text = std::string(fields[0]);
    if (fields.size() > 1 && !fields[1].empty()) {
        for (const std::string_view item : SplitFields(fields[1], ',')) {
            const std::optional<int> region = ParseNumber(item);
            // One bad region refuses the whole rule; skipping it could leave the list empty, which
            // would mean every region.
            if (!region || !IsRegionIndex(*region))
                return std::nullopt;
            rule.regions.push_back(*region);
        }
    }
    if (fields.size() > 2)
        rule.channel = std::string(fields[2]);
    if (fields.size() > 3) {
        const std::optional<unsigned> days = ParseWeekdays(fields[3]);
        if (!days)
            return std::nullopt;
        rule.weekdays = *days;
    }
    if (fields.size() > 4 && !fields[4].empty()) {
        const std::optional<std::pair<int, int>> range = ParseTimeRange(fields[4]);
        if (!range)
            return std::nullopt;
        std::tie(rule.fromMinute, rule.toMinute) = *range;
    }
    return rule;
}

std::string DescribeRule(const KeywordRule& rule)
{
    std::string text = "「" + rule.text + "」";
    if (!rule.regions.empty()) {
        text += " 地域:";
        for (std::size_t i = 0; i < rule.regions.size(); ++i)
            text += (i ? "," : "") + std::string(RegionAt(rule.regions[i]).DisplayName);
    }
    if (!rule.channel.empty())
        text += " 局:" + rule.channel;
    if (rule.weekdays != 0)
        text += " 曜日:" + WeekdayLetters(rule.weekdays);
    if (rule.fromMinute >= 0)
        text += " 時刻:" + RangeText(rule.fromMinute, rule.toMinute);
    return text;
}

bool RuleMatches(const KeywordRule& rule, const Programme& programme)
{
    // The limits are tested before the texts, so titles and descriptions are folded only for
    // programmes that pass them all.
    if (!rule.regions.empty()
        && std::find(rule.regions.begin(), rule.regions.end(), programme.region) == rule.regions.end())
        return false;
    if (!rule.channel.empty() && !Holds(programme.channel, rule.channel))
        return false;
    // The bits count from 0 and Weekday() from 1: a Monday is 2 and tests bit 1. The broadcast
    // date is used, so a start after midnight still belongs to the evening before.
    if (rule.weekdays != 0 && (rule.weekdays & (1u << (programme.broadcastDate.Weekday() - 1))) == 0)
        return false;
    if (rule.fromMinute >= 0) {
        const int minute = InBroadcastDay(programme.start.hour * 60 + programme.start.minute);
        // The end is exclusive: for 23:00-01:30, which is 1380 to 1530, a start at 1:29 (1529)
        // passes and one at 1:30 does not.
        if (minute < rule.fromMinute || minute >= rule.toMinute)
            return false;
    }
    const std::u32string wanted = FoldQuery(rule.text);
    if (wanted.empty())
        return false;
    // Title and description are searched apart, so the text has to stand whole in one of them.
    return FoldQuery(programme.title).find(wanted) != std::u32string::npos
           || FoldQuery(programme.description).find(wanted) != std::u32string::npos;
}

}  // namespace sorenta
