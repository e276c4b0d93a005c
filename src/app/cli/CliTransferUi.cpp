/*
 * Ends a command-line transfer and prepares its folder argument. Finish prints what ShowMessage
 * last stored, so it belongs after the transfer, and turns the outcome into the exit status.
 */
#include "app/cli/CliTransferUi.h"

#include <ostream>
#include <system_error>

namespace sorenta::cli {

int CliTransferUi::Finish(MediaTransferOutcome outcome)
{
    std::string text;
    // Messages may carry CR LF line ends; only the LF is kept for the terminal.
    for (char c : message_)
        if (c != '\r')
            text.push_back(c);
    // Outcomes not named here count as success: their message goes to standard output and the
    // status is 0.
    const bool failed = outcome == MediaTransferOutcome::Failed || outcome == MediaTransferOutcome::WrongFolder ||
                        outcome == MediaTransferOutcome::MissingArchive;
    if (!text.empty())
        (failed ? context_.err : context_.out) << text << "\n";
    return failed ? 1 : 0;
}

std::string FolderArgument(const Arguments& arguments, const char* command)
{
    if (arguments.size() != 1 || arguments[0].empty())
        throw UsageError(std::string(command) + " にはフォルダ DIR を一つ指定してください");
    std::error_code error;
    // Resolves against the current directory without requiring the folder to exist.
    const std::filesystem::path absolute = std::filesystem::absolute(arguments[0], error);
    if (error)
        throw UsageError(std::string(command) + ": フォルダ名が正しくありません: " + arguments[0]);
    return absolute.string();
}

}  // namespace sorenta::cli
