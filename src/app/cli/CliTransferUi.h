#pragma once

#include "app/cli/CliCommand.h"
#include "store/MediaTransferUi.h"

#include <string>

namespace sorenta::cli {

// Answers the folder picker with the folder given on the command line and prints the messages,
// failures on standard error.
class CliTransferUi final : public MediaTransferUi {
public:
    CliTransferUi(CliContext& context, std::string folder) : context_(context), folder_(std::move(folder)) {}

    std::string ChooseFolder(const std::string&, const std::string&) override { return folder_; }
    void ShowMessage(const std::string& text) override { message_ = text; }
    void RunWork(const std::function<void()>& work) override { work(); }
    void StoreChanged() override {}

    // Prints the message (without CRs) and gives the exit status of the outcome.
    int Finish(MediaTransferOutcome outcome);

private:
    CliContext& context_;
    std::string folder_;
    std::string message_;
};

// The DIR argument of media-export and media-import, made absolute; UsageError when missing or bad.
std::string FolderArgument(const Arguments& arguments, const char* command);

}  // namespace sorenta::cli
