// media-export, media-import, unlha: the store transfer and the archiver from the command line.
#include "app/cli/CliCommands.h"
#include "model/ListingStore.h"
#include "platform/Unlha.h"
#include "store/MediaExport.h"
#include "store/MediaImport.h"

#include <ostream>
#include <system_error>

namespace sorenta::cli {

namespace {

// Answers the folder picker with the folder given on the command line and prints the messages,
// failures on standard error.
class CliTransferUi final : public MediaTransferUi {
public:
    CliTransferUi(CliContext& context, std::string folder) : context_(context), folder_(std::move(folder)) {}

    // The prompts are ignored: every question gets the same folder.
    std::string ChooseFolder(const std::string&, const std::string&) override { return folder_; }
    // Only the latest message is kept, and it is printed once by Finish, when the outcome has
    // settled which stream it belongs to.
    void ShowMessage(const std::string& text) override { message_ = text; }
    // Runs the work on the calling thread, so it is complete when this returns.
    void RunWork(const std::function<void()>& work) override { work(); }
    void StoreChanged() override {}

    // Call after the transfer has returned: prints the kept message and turns the outcome into an
    // exit status.
    int Finish(MediaTransferOutcome outcome)
    {
        std::string text;
        // Messages may have CR LF line ends; dropping the CR leaves plain line feeds for the
        // terminal.
        for (char c : message_)
            if (c != '\r')
                text.push_back(c);
        // Outcomes not named here count as success, with status 0 and the message on standard
        // output.
        const bool failed = outcome == MediaTransferOutcome::Failed || outcome == MediaTransferOutcome::WrongFolder ||
                            outcome == MediaTransferOutcome::MissingArchive;
        if (!text.empty())
            (failed ? context_.err : context_.out) << text << "\n";
        return failed ? 1 : 0;
    }

private:
    // A reference, so the context must outlive this object.
    CliContext& context_;
    std::string folder_;
    std::string message_;
};

// Returns the single DIR argument as an absolute path; a missing, empty or extra argument is a
// usage error.
std::string FolderArgument(const Arguments& arguments, const char* command)
{
    if (arguments.size() != 1 || arguments[0].empty())
        throw UsageError(std::string(command) + " takes DIR");
    // The error-code form does not throw for a bad path, so the failure can be reported as a usage
    // error with status 2 instead of the general status 1.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(arguments[0], error);
    if (error)
        throw UsageError(std::string(command) + ": bad folder " + arguments[0]);
    return absolute.string();
}

int RunMediaExport(CliContext& context, const Arguments& arguments)
{
    // The folder is checked while the object is built, so a bad argument throws before the export
    // starts.
    CliTransferUi ui(context, FolderArgument(arguments, "media-export"));
    RememberedFolders folders;  // the command line remembers nothing
    return ui.Finish(ExportToMedia(context.programFolder, context.settings, folders, ui));
}

int RunMediaImport(CliContext& context, const Arguments& arguments)
{
    const std::string source = FolderArgument(arguments, "media-import");
    // The window's folder picker offers only folders that are there; a typed one may not be.
    std::error_code missing;
    // False both for a path that is absent and for one that is not a folder; with the error code
    // given, a failed lookup does not throw but ends here too.
    if (!std::filesystem::is_directory(source, missing)) {
        context.err << "「" << source << "」フォルダがありません\n";
        return 1;
    }
    CliTransferUi ui(context, source);
    // The program makes the store's folders when it starts; so does this command.
    std::error_code error;
    // Folders already there are no error. A failure is not reported at this point, and the import
    // is still tried.
    std::filesystem::create_directories(HtmlFolder(context.programFolder), error);
    std::filesystem::create_directories(ImageFolder(context.programFolder), error);
    RememberedFolders folders;
    return ui.Finish(ImportFromMedia(context.programFolder, context.settings, folders, ui));
}

int RunUnlha(CliContext& context, const Arguments& arguments)
{
    // The archiver's whole command line must arrive as one argument, so it has to be quoted in the
    // shell.
    if (arguments.size() != 1)
        throw UsageError("unlha takes one COMMANDLINE (quote it as a whole)");
    char report[1024];
    // The archiver writes its report into the buffer; a result of 0 is success and decides both
    // the stream and the status.
    const std::int32_t result = Unlha(nullptr, arguments[0].c_str(), report, sizeof report);
    (result == 0 ? context.out : context.err) << report << "\n";
    return result == 0 ? 0 : 1;
}

}  // namespace

// The description is part of the usage text in these three entries, so the gap is padded by hand:
// 16 characters of usage and 16 spaces make the 32 of PrintHelpLine's column.
const CliCommand kMediaExportCommand{"media-export", "media-export DIR                export the store under DIR/Lumadata (check6 picks the form)",
                                     RunMediaExport};
const CliCommand kMediaImportCommand{"media-import", "media-import DIR                import the store from the Lumadata folder DIR",
                                     RunMediaImport};
const CliCommand kUnlhaCommand{"unlha", "unlha COMMANDLINE               run the archiver: a \"ARCHIVE\" \"FOLDER/*\" or e \"ARCHIVE\" \"FOLDER/\"",
                               RunUnlha};

}  // namespace sorenta::cli
