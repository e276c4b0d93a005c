#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta::site {

// Images that only one slot page of a day shows, so a client that skips a slot misses them.
inline constexpr std::string_view kEarlySlotImage = "/images/mark/asa.gif";    // only in 05
inline constexpr std::string_view kLateSlotImage = "/images/mark/shinya.gif";  // only in 25
// The same file name in two letter cases, shown by the 09 and 17 pages.
inline constexpr std::string_view kMorningCaseImage = "/images/a.gif";
inline constexpr std::string_view kEveningCaseImage = "/images/A.GIF";

struct SlotPageKey {
    RegionIndex region = 0;
    Date day;
    int startHour = 5;  // 5, 9, 13, 17, 21 or 25
    // The "i.html" form of the page, with a reservation link on every programme.
    bool reservationLinks = false;
};

// The whole slot page in Shift_JIS: head with META tags, navigation, the listing form with the
// channel row and four hour rows, footer. Same key, same bytes.
std::string SlotPage(const SlotPageKey& key);

// The slot page with short programme cells, padded with a comment to exactly `length` bytes; cut to
// `length` bytes when even the short page is longer.
std::string SlotPageOfLength(const SlotPageKey& key, std::size_t length);

}  // namespace sorenta::site
