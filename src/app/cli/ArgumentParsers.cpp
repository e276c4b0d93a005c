/*
 * Turns argument text into checked integers, region numbers and dates, and throws UsageError with
 * the rejected text when a check fails. The region parser goes through the integer parser first,
 * so "abc" is reported as not an integer and 48 as out of range.
 */
#include "app/cli/ArgumentParsers.h"

#include "app/cli/CliCommand.h"
#include "model/Region.h"

#include <charconv>

namespace sorenta::cli {

int ParseIntArgument(const std::string& text, const char* what)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The end check refuses trailing characters, as in "12x". Overflow, a leading blank and a
    // leading plus sign make from_chars itself fail.
    if (error != std::errc() || ptr != end || text.empty())
        throw UsageError(std::string(what) + " は整数で指定してください: " + text);
    return value;
}

int ParseRegionArgument(const std::string& text)
{
    // 0 stands for no region in the settings file; on the command line a region is always named.
    const int region = ParseIntArgument(text, "REGION");
    if (!IsRegionIndex(region))
        throw UsageError("地域は番号 1〜47 で指定してください（一覧は regions）: " + text);
    return region;
}

sorenta::Date ParseDateArgument(const std::string& text)
{
    const std::optional<sorenta::Date> date = ParseDate(text);
    if (!date)
        throw UsageError("日付は yyyy/mm/dd の形の暦にある日で指定してください: " + text);
    return *date;
}

}  // namespace sorenta::cli
