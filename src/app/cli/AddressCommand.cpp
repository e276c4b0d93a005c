// address: the address of a slot page on the listings site.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ArgumentParsers.h"
#include "model/SiteAddress.h"

#include <ostream>

namespace sorenta::cli {

int RunAddress(CliContext& context, const Arguments& arguments)
{
    // The count is checked first, since the three arguments are then read by index.
    if (arguments.size() != 3)
        throw UsageError("address には REGION DATE HOUR を指定してください");
    const int region = ParseRegionArgument(arguments[0]);
    const Date date = ParseDateArgument(arguments[1]);
    const int hour = ParseIntArgument(arguments[2], "HOUR");
    // The bound is the signed 16-bit range, not 0 to 23, so an hour such as 25 or -1 goes on to
    // SitePageAddress.
    if (hour < -32768 || hour > 32767)
        throw UsageError("HOUR が範囲外です: " + arguments[2]);
    context.out << SitePageAddress(context.settings, region, date, hour) << "\n";
    return 0;
}

}  // namespace sorenta::cli
