#pragma once

#include "model/Date.h"
#include "programmes/Programme.h"

#include <optional>
#include <string>
#include <vector>

namespace sorenta {

struct IcalOptions {
    // When the file is made, in UTC (every event's DTSTAMP).
    DateTime stampUtc;
    // A display alarm that many minutes before each programme starts.
    std::optional<int> alarmMinutes;
};

// An iCalendar file (RFC 5545) with one event a programme: times in UTC, lines ended by CR LF and folded
// at 75 octets between characters, text escaped. The UID stays the same for a programme over runs: it
// is made of the region, the channel and the start.
std::string IcalendarText(const std::vector<Programme>& programmes, const IcalOptions& options);

// One content line folded as the file writes it: at most 75 octets a line, continuation lines starting
// with a blank, never splitting a UTF-8 sequence; each line ends with CR LF.
std::string FoldedIcalLine(std::string_view line);

// The text of an event's UID.
std::string IcalUid(const Programme& programme);

}  // namespace sorenta
