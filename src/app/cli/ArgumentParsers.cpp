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
    if (error != std::errc() || ptr != end || text.empty())
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    return value;
}

int ParseRegionArgument(const std::string& text)
{
    const int region = ParseIntArgument(text, "REGION");
    if (region < 0 || region > kRegionCount)
        throw UsageError("REGION must be 0..47: " + text);
    return region;
}

sorenta::Date ParseDateArgument(const std::string& text)
{
    const std::optional<sorenta::Date> date = ParseDate(text);
    if (!date)
        throw UsageError("DATE must be yyyy/mm/dd: " + text);
    return *date;
}

}  // namespace sorenta::cli
