// The commands of getsorenta-cli: one row each, its handler in the file named for it.
#include "app/cli/CliCommand.h"
#include "app/cli/CommandHandlers.h"

#include <algorithm>
#include <array>

namespace sorenta::cli {

namespace {

constexpr std::array kCommands{
    CliCommand{"rewrite", "rewrite [--first] [IN [OUT]]", "rewrite a slot page into its stored section", RunRewrite},
    CliCommand{"address", "address REGION DATE HOUR", "print a slot page's address on the site", RunAddress},
    CliCommand{"pagename", "pagename REGION DATE [KIND]", "print a stored page's file name", RunPageName},
    CliCommand{"ini", "ini get SECTION KEY [DEFAULT] | getint SECTION KEY DEFAULT | set SECTION KEY VALUE", "",
               RunIni},
    CliCommand{"delete", "delete --all | --old | --until DATE",
               "delete stored pages (all, before yesterday, up to DATE)", RunDelete},
    CliCommand{"media-export", "media-export DIR", "export the store under DIR/Lumadata (check6 picks the form)",
               RunMediaExport},
    CliCommand{"media-import", "media-import DIR", "import the store from the Lumadata folder DIR", RunMediaImport},
    CliCommand{"unlha", "unlha COMMANDLINE", "run the archiver: a \"ARCHIVE\" \"FOLDER/*\" or e \"ARCHIVE\" \"FOLDER/\"",
               RunUnlha},
    CliCommand{"import", "import [--region N] [--today D]", "import the listings of the marked and chosen regions",
               RunImport},
    CliCommand{"survey", "survey [--region N] [--today D]", "report the first and last day the site offers",
               RunSurvey},
    CliCommand{"search", "search TEXT [--region N] [--from DATE] [--to DATE]",
               "the stored cells whose text holds TEXT (exit 1: none)", RunSearch},
};

}  // namespace

std::span<const CliCommand> CliCommands() { return kCommands; }

const CliCommand* FindCliCommand(std::string_view name)
{
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CliCommand& command) { return command.name == name; });
    return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace sorenta::cli
