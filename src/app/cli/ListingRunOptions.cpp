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
        const std::string& option = arguments[i];
        if (option != "--region" && option != "--today")
            throw UsageError(std::string(command) + ": 不明な引数です: " + option);
        if (i + 1 >= arguments.size())
            throw UsageError(option + (option == "--region" ? " には地域の番号 1〜47 を指定してください（一覧は regions）"
                                                            : " には日付 yyyy/mm/dd を指定してください"));
        if (option == "--region" ? region.has_value() : options.today.has_value())
            throw UsageError(option + " は一度だけ指定してください");
        const std::string& value = arguments[++i];
        if (option == "--region")
            region = ParseRegionArgument(value);
        else
            options.today.emplace(ParseDateArgument(value), context.clock.Now().hour);
    }
    if (region) {
        options.region = *region;
    } else {
        options.region = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
    }
    return options;
}

}  // namespace sorenta::cli
