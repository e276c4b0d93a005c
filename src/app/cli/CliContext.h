#pragma once

#include "model/Clock.h"
#include "model/Date.h"
#include "model/SettingsFile.h"

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorenta::cli {

// What every subcommand gets: the program folder, its settings file, the clock and the streams.
struct CliContext {
    std::filesystem::path programFolder;
    SettingsFile settings;
    const Clock& clock;
    std::ostream& out;
    std::ostream& err;
};

// Thrown for bad arguments: main prints the message on one line and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Arguments = std::vector<std::string>;

// A subcommand: name, one-line synopsis for --help, and the function that runs it (returns the exit status).
struct CliCommand {
    const char* name;
    const char* synopsis;
    int (*run)(CliContext& context, const Arguments& arguments);
};

// Parsers shared by the subcommands; they throw UsageError.
int ParseRegionArgument(const std::string& text);

sorenta::Date ParseDateArgument(const std::string& text);
int ParseIntArgument(const std::string& text, const char* what);

}  // namespace sorenta::cli
