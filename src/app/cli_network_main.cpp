// getsorenta-net: the network part of the command-line tool. getsorenta-cli starts it in its own place
// for the commands that talk to a site, so that only these load the network libraries:
//   getsorenta-net --home FOLDER COMMAND [ARGUMENTS]
#include "app/cli/RunCli.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 3 || arguments[0] != "--home") {
        std::cerr << "getsorenta-net: getsorenta-cli から起動されるプログラムです（getsorenta-cli --help）\n";
        return 2;
    }
    if (arguments[2] != "import" && arguments[2] != "survey") {
        std::cerr << "getsorenta-net: " << arguments[2] << " は扱えません（import と survey だけです）\n";
        return 2;
    }
    // Failures read as those of every other command of getsorenta-cli.
    const sorenta::SystemClock clock;
    const sorenta::cli::SteadyRunTimer timer;
    return sorenta::cli::RunCli(arguments, std::cin, std::cout, std::cerr, clock, timer);
}
