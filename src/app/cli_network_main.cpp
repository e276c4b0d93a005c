// getsorenta-net: the network part of the command-line tool. getsorenta-cli starts it in its own place
// for the commands that talk to a site, so that only these load the network libraries:
//   getsorenta-net --home FOLDER COMMAND [ARGUMENTS]
#include "app/cli/CliCommands.h"

#include <array>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    using namespace sorenta;
    using namespace sorenta::cli;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 3 || arguments[0] != "--home") {
        std::cerr << "getsorenta-net: started by getsorenta-cli only (getsorenta-cli --help)\n";
        return 2;
    }
    const std::filesystem::path programFolder = arguments[1];
    for (const CliCommand* command : std::array{&kImportCommand, &kSurveyCommand}) {
        if (arguments[2] != command->name)
            continue;
        // Failures read as those of every other command of getsorenta-cli.
        try {
            SystemClock clock;
            CliContext context{programFolder, SettingsFile(SettingsFilePath(programFolder)), clock, std::cout, std::cerr};
            return command->run(context, Arguments(arguments.begin() + 3, arguments.end()));
        } catch (const UsageError& error) {
            std::cerr << "getsorenta-cli: " << error.what() << "\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "getsorenta-cli: " << error.what() << "\n";
            return 1;
        }
    }
    std::cerr << "getsorenta-net: no command " << arguments[2] << "\n";
    return 2;
}
