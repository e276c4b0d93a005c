#pragma once

#include "import/ImportRegionDays.h"

#include <vector>

namespace sorenta {

// Imports the days of the regions, region after region in the order given, as ImportRegionDays does
// for one. The requests of later days, and of the next region, are in flight while the current day's
// slot pages and images arrive (the current day's first, at most maxConnections at once), and the
// finished days are written on a thread of their own, one sync per page. What comes of a later day is
// held until every earlier day is done, so captions, pages, failures and stops come in day order as
// if the days ran one after the other: after a stop the current day completes and what was fetched
// ahead is thrown away; a failure of a later day counts only when its turn comes.
ImportOutcome ImportRegionsInOrder(const DayImportContext& context, const std::vector<RegionIndex>& regions);

}  // namespace sorenta
