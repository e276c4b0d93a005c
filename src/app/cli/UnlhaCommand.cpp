// unlha: the archiver entry, given its command line as the program gives it.
#include "app/cli/CommandHandlers.h"
#include "lzh/Unlha.h"

#include <ostream>

namespace sorenta::cli {

int RunUnlha(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 1)
        throw UsageError("unlha takes one COMMANDLINE (quote it as a whole)");
    char report[1024];
    const std::int32_t result = Unlha(nullptr, arguments[0].c_str(), report, sizeof report);
    (result == 0 ? context.out : context.err) << report << "\n";
    return result == 0 ? 0 : 1;
}

}  // namespace sorenta::cli
