// delete: the deletion of stored pages, without the dialog's confirmation.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ArgumentParsers.h"
#include "store/StoredPageDeletion.h"

#include <ostream>

namespace sorenta::cli {

int RunDelete(CliContext& context, const Arguments& arguments)
{
    DeletionRule rule = DeletionRule::All;
    Date chosen;
    // Each form must match the whole argument list, so a mix such as "--all --old" is refused
    // before any page is listed or deleted.
    if (arguments.size() == 1 && arguments[0] == "--all")
        rule = DeletionRule::All;
    else if (arguments.size() == 1 && arguments[0] == "--old")
        rule = DeletionRule::BeforeYesterday;
    else if (arguments.size() == 2 && arguments[0] == "--until") {
        rule = DeletionRule::UpToDate;
        chosen = ParseDateArgument(arguments[1]);
    } else
        throw UsageError("delete には --all、--old、--until yyyy/mm/dd のどれかを指定してください");

    const StoredPages pages = ListStoredPages(context.programFolder);
    // chosen is set only for --until; for the other rules it is passed along with its default
    // value.
    const std::vector<std::string> covered =
        PagesCoveredBy(pages.fileNames, LastDeletedDate(rule, context.clock.Today(), chosen));
    // Having nothing to delete counts as success.
    if (covered.empty()) {
        context.out << "削除するファイルがありません\n";
        return 0;
    }
    const int deleted = DeleteListedPages(context.programFolder, covered, std::nullopt);
    context.out << deleted << " 個のファイルを削除しました\n";
    // A partial deletion fails the command: with 5 pages covered and 3 deleted, standard output
    // reports 3, standard error reports 2, and the status is 1.
    if (deleted < static_cast<int>(covered.size())) {
        context.err << "delete: " << covered.size() - static_cast<std::size_t>(deleted)
                    << " 個のファイルを削除できませんでした\n";
        return 1;
    }
    return 0;
}

}  // namespace sorenta::cli
