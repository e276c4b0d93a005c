// regions: the region numbers, names and site codes; the site code is the region's key in [Ken].
#include "app/cli/CommandHandlers.h"
#include "model/Region.h"

#include <ostream>
#include <string>

namespace sorenta::cli {

namespace {

// Every region name is written in full-width characters, two terminal columns each.
std::size_t NameColumns(std::string_view name)
{
    std::size_t characters = 0;
    for (char c : name)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    return characters * 2;
}

}  // namespace

int RunRegions(CliContext& context, const Arguments& arguments)
{
    if (!arguments.empty())
        throw UsageError("regions に引数は要りません: " + arguments[0]);
    // "番号  名前    キー", the names padded to the longest (three characters).
    constexpr std::size_t kNameColumns = 6;
    for (RegionIndex index = 1; index <= kRegionCount; ++index) {
        const Region& region = RegionAt(index);
        const std::string number = std::to_string(index);
        context.out << std::string(2 - number.size(), ' ') << number << "  " << region.DisplayName
                    << std::string(kNameColumns - NameColumns(region.DisplayName) + 2, ' ') << region.SiteCode << "\n";
    }
    return 0;
}

}  // namespace sorenta::cli
