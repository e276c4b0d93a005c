// getsorenta-cli: the command-line tool over the same core and program folder as the program.
#include "app/cli/RunCli.h"

#include <iostream>

int main(int argc, char** argv)
{
    const sorenta::SystemClock clock;
    const sorenta::cli::SteadyRunTimer timer;
    return sorenta::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr, clock,
                                timer);
}
