#pragma once

#include "app/cli/CliCommand.h"
#include "model/Clock.h"
#include "model/Region.h"

#include <optional>
#include <string>

namespace sorenta::cli {

// A caption or message on one line: each CR LF becomes a blank.
std::string OneLine(std::string text);

// A message with each CR LF made a newline.
std::string WithNewlines(std::string text);

// The options of import and survey.
struct ListingRunOptions {
    // --region N, or the chosen region saved in "place" (a value outside 0..47 counts as none).
    RegionIndex region = 0;
    // --today D: the run's idea of today (for demonstrations and tests), else the system's.
    std::optional<FixedClock> today;

    const Clock& ClockOr(const Clock& system) const { return today ? *today : system; }
};

// Reads --region and --today; UsageError, naming the command, for anything else.
ListingRunOptions ParseListingRunOptions(CliContext& context, const Arguments& arguments, const char* command);

}  // namespace sorenta::cli
