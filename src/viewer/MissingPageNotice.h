#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <filesystem>
#include <string>

namespace sorenta {

// What the view shows in place of a stored page that is not in the store: which region and day are
// missing (or that the region has no page at all, or that no region is chosen) and how to get
// them: 取込む for a day in the range an import visits (fetchable), else which days it can fetch.
// Lines are joined with "\n".
std::string MissingPageNotice(RegionIndex region, const Date& day, bool regionHasPages, const Date& fetchableFirst,
                              const Date& fetchableLast);

// True when the html folder holds a stored page of the region (any day).
bool RegionHasStoredPages(const std::filesystem::path& programFolder, RegionIndex region);

}  // namespace sorenta
