#pragma once

#include "app/cli/RunTimer.h"
#include "model/Clock.h"
#include "model/SettingsFile.h"

#include <filesystem>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta::cli {

// What every command gets: the program folder, its settings file, the clocks and the streams.
struct CliContext {
    std::filesystem::path programFolder;
    SettingsFile settings;
    const Clock& clock;
    const RunTimer& timer;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// The exit status of an import that Ctrl-C stopped after the day in progress (0 done, 1 failed, 2 bad
// arguments, 130 ended at once by a second Ctrl-C).
inline constexpr int kExitStopped = 3;

// Thrown for bad arguments: the tool prints the message (Japanese, one line) and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Arguments = std::vector<std::string>;

// One command of the tool; all of them are listed in CommandTable.cpp.
struct CliCommand {
    std::string_view name;
    std::string_view usage;        // the name and its arguments, as --help shows them
    std::string_view description;  // what it does, one line in Japanese (empty when the usage says it all)
    int (*run)(CliContext& context, const Arguments& arguments);  // the exit status
};

// Every command, in the order --help lists them.
std::span<const CliCommand> CliCommands();

// The command of that name, or nullptr.
const CliCommand* FindCliCommand(std::string_view name);

}  // namespace sorenta::cli
