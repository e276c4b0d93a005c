// unlha: the archiver entry, given its command line as the program gives it.
#include "app/cli/CommandHandlers.h"
#include "lzh/Unlha.h"

#include <ostream>

namespace sorenta::cli {

int RunUnlha(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 1)
        throw UsageError("unlha にはコマンドライン全体を一つの引数で指定してください（引用符で囲む）");
    char report[1024];
    const std::int32_t result = Unlha(nullptr, arguments[0].c_str(), report, sizeof report);
    if (result == 0) {
        context.out << report << "\n";
        return 0;
    }
    // The archiver's own words, after a lead that says it failed.
    context.err << "アーカイバが失敗しました: " << report << "\n";
    return 1;
}

}  // namespace sorenta::cli
