// media-import: a store copy read from removable media, as the import-from-media button does it.
#include "app/cli/CommandHandlers.h"
#include "app/cli/CliTransferUi.h"
#include "model/ListingStore.h"
#include "store/MediaImport.h"

#include <ostream>
#include <system_error>

namespace sorenta::cli {

int RunMediaImport(CliContext& context, const Arguments& arguments)
{
    const std::string source = FolderArgument(arguments, "media-import");
    // The window's folder picker offers only folders that are there; a typed one may not be.
    std::error_code missing;
    if (!std::filesystem::is_directory(source, missing)) {
        context.err << "「" << source << "」フォルダがありません\n";
        return 1;
    }
    CliTransferUi ui(context, source);
    // The program makes the store's folders when it starts; so does this command.
    std::error_code error;
    std::filesystem::create_directories(HtmlFolder(context.programFolder), error);
    std::filesystem::create_directories(ImageFolder(context.programFolder), error);
    RememberedFolders folders;
    return ui.Finish(ImportFromMedia(context.programFolder, context.settings, folders, ui));
}

}  // namespace sorenta::cli
