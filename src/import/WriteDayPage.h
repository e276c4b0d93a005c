#pragma once

#include "import/ImportRegionDays.h"

#include <filesystem>

namespace sorenta {

// Writes one offered day's page from its six slot pages, fetched together and appended in slot order
// into a temporary file; then fetches the day's images and the two mark images, and only then does
// the temporary file replace page. Failed (with the failure detail set) when the run has to end: a
// slot page or an image did not come in time, or the page file could not be written; Stopped when the
// day's transfers were aborted for a stop. Either way the earlier page is left as it was.
ImportOutcome WriteDayPage(const DayImportContext& context, RegionIndex region, const Date& day,
                           const std::filesystem::path& page);

}  // namespace sorenta
