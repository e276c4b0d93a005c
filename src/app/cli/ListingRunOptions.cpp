#include "app/cli/ListingRunOptions.h"

#include "app/cli/ArgumentParsers.h"
#include "model/SettingsKeys.h"

namespace sorenta::cli {

std::string OneLine(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

std::string WithNewlines(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

ListingRunOptions ParseListingRunOptions(CliContext& context, const Arguments& arguments, const char* command)
{
    ListingRunOptions options;
    std::optional<RegionIndex> region;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--region" && i + 1 < arguments.size() && !region) {
            region = ParseRegionArgument(arguments[++i]);
            continue;
        }
        if (arguments[i] == "--today" && i + 1 < arguments.size() && !options.today) {
            options.today.emplace(ParseDateArgument(arguments[++i]), context.clock.Now().hour);
            continue;
        }
        throw UsageError(std::string(command) + ": unexpected argument " + arguments[i]);
    }
    if (region) {
        options.region = *region;
    } else {
        options.region = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
    }
    return options;
}

}  // namespace sorenta::cli
