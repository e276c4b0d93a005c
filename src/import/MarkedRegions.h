#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"

namespace sorenta {

// Whether an import run covers the region besides the chosen one: its "Ken" value is exactly "True".
bool IsRegionMarked(const SettingsFile& settings, RegionIndex region);

}  // namespace sorenta
