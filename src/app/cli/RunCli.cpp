// The tool's start: the options before the command, the program folder, --help and the command table.
#include "app/cli/RunCli.h"

#include "app/cli/CliCommand.h"
#include "model/ProgramFolder.h"

#include <istream>
#include <ostream>
#include <string_view>

namespace sorenta::cli {

namespace {

// The descriptions line up in one column; a usage too long for it puts its description on the next line.
void PrintHelpLine(std::ostream& out, std::string_view usage, std::string_view description)
{
    constexpr std::size_t kUsageWidth = 32;
    if (description.empty()) {
        out << "  " << usage << "\n";
        return;
    }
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
    for (const CliCommand& command : CliCommands())
        PrintHelpLine(out, command.usage, command.description);
    PrintHelpLine(out, "--help", "show this text");
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           const Clock& clock)
{
    ProgramFolderChoice folder = ChooseProgramFolder();
    bool givenByHome = false;
    std::size_t next = 0;
    try {
        while (next < arguments.size() && arguments[next].starts_with("--")) {
            if (arguments[next] == "--help") {
                PrintHelp(out, folder, givenByHome);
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
            PrintHelp(err, folder, givenByHome);
            return 2;
        }
        const std::string& name = arguments[next++];
        const CliCommand* command = FindCliCommand(name);
        if (command == nullptr)
            throw UsageError("unknown command " + name + " (see --help)");
        if (!givenByHome)
            PrepareProgramFolder(folder);
        const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
        if (rest.size() == 1 && rest[0] == "--help") {
            out << "usage: getsorenta-cli " << command->usage << "\n";
            if (!command->description.empty())
                out << "  " << command->description << "\n";
            return 0;
        }
        CliContext context{folder.folder, SettingsFile(SettingsFilePath(folder.folder)), clock, in, out, err};
        return command->run(context, rest);
    } catch (const UsageError& error) {
        err << "getsorenta-cli: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        err << "getsorenta-cli: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace sorenta::cli
