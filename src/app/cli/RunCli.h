#pragma once

#include "app/cli/RunTimer.h"
#include "model/Clock.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sorenta::cli {

// Runs getsorenta-cli with the arguments after the program's name, reading and writing only the
// given streams; returns the exit status (2 for bad arguments, with a one-line message). The clock
// says what day it is, the timer how long a run took.
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           const Clock& clock, const RunTimer& timer);

}  // namespace sorenta::cli
