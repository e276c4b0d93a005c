#pragma once

#include "app/cli/RunCli.h"
#include "model/Clock.h"
#include "support/RunProcess.h"

#include <sstream>
#include <string>
#include <vector>

namespace sorenta {

// Runs the command-line tool inside the test, with the given standard input (and the timer that says
// how long a run took), and collects what it wrote to its two output streams and its exit status.
inline ProcessResult RunCliInProcess(const std::vector<std::string>& arguments, const std::string& input,
                                     const cli::RunTimer& timer)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const SystemClock clock;
    ProcessResult result;
    result.status = cli::RunCli(arguments, in, out, err, clock, timer);
    result.out = out.str();
    result.err = err.str();
    return result;
}

inline ProcessResult RunCliInProcess(const std::vector<std::string>& arguments, const std::string& input = {})
{
    return RunCliInProcess(arguments, input, cli::SteadyRunTimer());
}

}  // namespace sorenta
