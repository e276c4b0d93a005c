#pragma once

#include "model/Date.h"

namespace sorenta {

// The moment that many minutes after 1970/01/01 00:00 (the inverse of MinutesSinceEpoch): a calendar
// date with hour 0..23.
DateTime MomentAtMinutes(long long minutes);

// Listings give Japan's time, nine hours ahead of UTC all year.
inline constexpr long long kJapanOffsetMinutes = 9 * 60;

}  // namespace sorenta
