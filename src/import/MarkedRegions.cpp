#include "import/MarkedRegions.h"

namespace sorenta {

// The comparison is exact, so a value such as "true" leaves the region unmarked.
bool IsRegionMarked(const SettingsFile& settings, RegionIndex region)
{
    return settings.ReadIniString("Ken", RegionAt(region).SiteCode, "False") == "True";
}

}  // namespace sorenta
