#pragma once

#include "import/DayImportContext.h"

#include <vector>

namespace sorenta {

// Imports the days of the regions, region after region in the order given. A region's days run from
// yesterday (or ten days back when "check1" is not 1) to today + 25; a stored day is kept when "check3"
// is 1; a day whose first slot page is shorter than kOfferedPageLength is not offered. A written day's
// page goes to a temporary file that replaces the stored page only after the trailer and the day's
// images; the day's earlier page stays when the day is stopped or fails. The requests of later days,
// and of the next region, are in flight while the current day's slot pages and images arrive (the
// current day's first, at most maxConnections at once), and the finished days are written on a thread
// of their own, one sync per page. What comes of a later day is held until every earlier day is done,
// so captions, pages, failures and stops come in day order as if the days ran one after the other:
// after a stop the current day completes and what was fetched ahead is thrown away; a failure of a
// later day counts only when its turn comes.
ImportOutcome ImportRegionsInOrder(const DayImportContext& context, const std::vector<RegionIndex>& regions);

}  // namespace sorenta
