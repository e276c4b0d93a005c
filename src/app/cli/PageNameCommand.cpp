// pagename: the file name of a stored page.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ArgumentParsers.h"
#include "model/ListingStore.h"

#include <ostream>

namespace sorenta::cli {

int RunPageName(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 2 && arguments.size() != 3)
        throw UsageError("pagename には REGION DATE [KIND] を指定してください");
    const int region = ParseRegionArgument(arguments[0]);
    const Date date = ParseDateArgument(arguments[1]);
    // KIND defaults to 0, the kind of page that the now command looks for.
    const int kind = arguments.size() == 3 ? ParseIntArgument(arguments[2], "KIND") : 0;
    // The message can use the third argument because only a given KIND can be out of range; the
    // default of 0 passes.
    if (kind < 0 || kind > 255)
        throw UsageError("KIND は 0〜255 で指定してください: " + arguments[2]);
    context.out << LocalPageName(kind, region, date) << "\n";
    return 0;
}

}  // namespace sorenta::cli
