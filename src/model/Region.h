#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sorenta {

// 1..47; 0 means no region chosen.
using RegionIndex = int;

constexpr RegionIndex kRegionCount = 47;

struct Region {
    std::string_view DisplayName;
    // The region's folder on the listings site and its key in section "Ken".
    std::string_view SiteCode;
    // The weekly-weather area.
    std::string_view AreaCode;
    // JIS X 0401 prefecture code.
    std::uint8_t PrefectureCode;
};

// Rows 0..47; row 0 is "no region" with empty texts and code 0.
const std::array<Region, kRegionCount + 1>& Regions();

// The row of an index, or row 0 for an index outside 0..47.
const Region& RegionAt(RegionIndex index);

constexpr bool IsRegionIndex(int value) { return value >= 1 && value <= kRegionCount; }

}  // namespace sorenta
