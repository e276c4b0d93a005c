// media-export: the store exported to removable media, as the export button does it.
#include "app/cli/CommandHandlers.h"
#include "app/cli/CliTransferUi.h"
#include "store/MediaExport.h"

namespace sorenta::cli {

int RunMediaExport(CliContext& context, const Arguments& arguments)
{
    CliTransferUi ui(context, FolderArgument(arguments, "media-export"));
    RememberedFolders folders;  // the command line remembers nothing
    return ui.Finish(ExportToMedia(context.programFolder, context.settings, folders, ui));
}

}  // namespace sorenta::cli
