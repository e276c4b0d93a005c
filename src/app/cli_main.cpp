// getsorenta-cli: the command-line tool over the same core and program folder as the program.
#include "app/cli/CliCommands.h"
#include "model/ProgramFolder.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>

namespace {

using namespace sorenta;
using namespace sorenta::cli;

constexpr std::array kCommands{
    &kRewriteCommand,
    &kAddressCommand,
    &kPageNameCommand,
    &kIniCommand,
    &kDeleteCommand,
    &kMediaExportCommand,
    &kMediaImportCommand,
    &kUnlhaCommand,
    &kImportCommand,
    &kSurveyCommand,
    &kSearchCommand,
};

// A synopsis is the usage, two blanks, then what the command does; the descriptions line up in one
// column, and a usage too long for it puts its description on the next line.
void PrintHelpLine(std::ostream& out, std::string_view synopsis)
{
    constexpr std::size_t kUsageWidth = 32;
    const std::size_t gap = synopsis.find("  ");
    if (gap == std::string_view::npos) {
        out << "  " << synopsis << "\n";
        return;
    }
    const std::string_view usage = synopsis.substr(0, gap);
    std::string_view description = synopsis.substr(gap);
    description.remove_prefix(std::min(description.find_first_not_of(' '), description.size()));
    out << "  " << usage;
    if (usage.size() + 2 > kUsageWidth)
        out << "\n" << std::string(2 + kUsageWidth, ' ');
    else
        out << std::string(kUsageWidth - usage.size(), ' ');
    out << description << "\n";
}

const char* SourceText(ProgramFolderSource source)
{
    switch (source) {
    case ProgramFolderSource::Environment:
        return "from $GETSORENTA_HOME";
    case ProgramFolderSource::UserDataFolder:
        return "the user's data folder";
    case ProgramFolderSource::ExecutableFolder:
        break;
    }
    return "the folder of the executable";
}

void PrintHelp(std::ostream& out, const ProgramFolderChoice& folder, bool givenByHome)
{
    out << "usage: getsorenta-cli [--home DIR] COMMAND [ARGUMENTS]\n"
           "\n"
           "The program folder holds the settings file, html and image: DIR given with --home,\n"
           "else $GETSORENTA_HOME, else "
        << (IsInstalledBuild() ? "the folder of the executable when a settings file lies there,\n"
                                 "else $XDG_DATA_HOME/GetSorenta (~/.local/share/GetSorenta)"
                               : "the folder of the executable")
        << ".\n"
        << "In use: " << folder.folder.string() << " (" << (givenByHome ? "given with --home" : SourceText(folder.source))
        << ")\n"
           "Dates are yyyy/mm/dd.\n"
           "\n"
           "commands:\n";
    for (const CliCommand* command : kCommands)
        PrintHelpLine(out, command->synopsis);
    PrintHelpLine(out, "--help  show this text");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ProgramFolderChoice folder = ChooseProgramFolder();
    bool givenByHome = false;
    std::size_t next = 0;
    try {
        while (next < arguments.size() && arguments[next].starts_with("--")) {
            if (arguments[next] == "--help") {
                PrintHelp(std::cout, folder, givenByHome);
                return 0;
            }
            if (arguments[next] == "--home") {
                if (next + 1 >= arguments.size() || arguments[next + 1].empty())
                    throw UsageError("--home needs a folder");
                folder = {std::filesystem::absolute(arguments[next + 1]), ProgramFolderSource::Environment};
                givenByHome = true;
                next += 2;
                continue;
            }
            throw UsageError("unknown option " + arguments[next]);
        }
        if (next >= arguments.size()) {
            PrintHelp(std::cerr, folder, givenByHome);
            return 2;
        }
        const std::string name = arguments[next++];
        for (const CliCommand* command : kCommands) {
            if (name != command->name)
                continue;
            if (!givenByHome)
                PrepareProgramFolder(folder);
            const std::filesystem::path& programFolder = folder.folder;
            SystemClock clock;
            CliContext context{programFolder, SettingsFile(SettingsFilePath(programFolder)), clock, std::cout, std::cerr};
            const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
            if (rest.size() == 1 && rest[0] == "--help") {
                std::cout << "usage: getsorenta-cli " << command->synopsis << "\n";
                return 0;
            }
            return command->run(context, rest);
        }
        throw UsageError("unknown command " + name + " (see --help)");
    } catch (const UsageError& error) {
        std::cerr << "getsorenta-cli: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "getsorenta-cli: " << error.what() << "\n";
        return 1;
    }
}
