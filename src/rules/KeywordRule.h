#pragma once

#include "model/Region.h"
#include "programmes/Programme.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// A saved search: programmes whose title or description holds the text, matched as the listing
// search matches, optionally only in some regions, on one channel, on some weekdays and at a time
// of day. Weekdays and times are those of the broadcast day: a programme at 25:30 of a Monday's
// page is a Monday programme at 25:30.
struct KeywordRule {
    std::string text;
    std::vector<RegionIndex> regions;  // empty: every region
    std::string channel;               // empty: every channel; else a text the channel's name holds
    unsigned weekdays = 0;             // bit (weekday - 1), Sunday = 1 .. Saturday = 7; 0: every day
    int fromMinute = -1;               // start at or after, in minutes of the broadcast day (5:00 = 300)
    int toMinute = -1;                 // start before; -1 with fromMinute: any time

    bool operator==(const KeywordRule&) const = default;
};

// The weekday letters 日月火水木金土 (in any order, each once) as weekday bits; nothing for other text.
std::optional<unsigned> ParseWeekdays(std::string_view letters);
std::string WeekdayLetters(unsigned weekdays);

// "HH:MM-HH:MM" with hours 0..29 (23:00-25:30 and 23:00-01:30 mean the same); nothing otherwise.
std::optional<std::pair<int, int>> ParseTimeRange(std::string_view text);

// The rule as one settings value and back; nothing for a value that is not a rule.
std::string EncodeRule(const KeywordRule& rule);
std::optional<KeywordRule> DecodeRule(std::string_view value);

// The rule in one line for people: text and limits.
std::string DescribeRule(const KeywordRule& rule);

bool RuleMatches(const KeywordRule& rule, const Programme& programme);

}  // namespace sorenta
