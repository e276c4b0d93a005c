#pragma once

#include "app/cli/CliCommand.h"

#include <filesystem>
#include <string_view>

namespace sorenta::cli {

// The program that runs the commands that talk to a site: beside the executable (the build, a
// portable copy), else among the installed program's private files (../lib/getsorenta beside bin).
// Empty when neither holds it.
std::filesystem::path LocateNetworkPart(const std::filesystem::path& executableFolder);

// Replaces this process with the network part running the command on the program folder:
//   getsorenta-net --home FOLDER COMMAND [ARGUMENTS]
// Returns (with status 1, the reason printed) only when it cannot be started.
int RunInNetworkPart(CliContext& context, std::string_view command, const Arguments& arguments);

}  // namespace sorenta::cli
