#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <optional>
#include <string>

namespace sorenta::site {

// The detail page of the programme that a listing links to (/prog/{code}/{MMDD}/{channel}-{minute}.html),
// in Shift_JIS; nothing when that channel has no programme starting at that minute.
std::optional<std::string> ProgrammePage(RegionIndex region, const Date& day, int channelIndex, int startMinute);

}  // namespace sorenta::site
