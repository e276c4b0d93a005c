#pragma once

#include "import/ImportRegionDays.h"

#include <filesystem>

namespace sorenta {

// Writes one offered day's page from its six slot pages, fetched together and appended in slot order
// into a temporary file that replaces page only after the trailer; then fetches the day's images and
// the two mark images. False (with the failure detail set) when the run has to end: a slot page did
// not come, or the page file could not be written; the earlier page is left as it was.
bool WriteDayPage(const DayImportContext& context, RegionIndex region, const Date& day, const std::filesystem::path& page);

}  // namespace sorenta
