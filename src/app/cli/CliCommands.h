#pragma once

#include "app/cli/CliContext.h"

namespace sorenta::cli {

// Each subcommand lives in the file that names its subject; cli_main.cpp lists them.
extern const CliCommand kRewriteCommand;
extern const CliCommand kAddressCommand;
extern const CliCommand kPageNameCommand;
extern const CliCommand kIniCommand;
extern const CliCommand kDeleteCommand;
extern const CliCommand kMediaExportCommand;
extern const CliCommand kMediaImportCommand;
extern const CliCommand kUnlhaCommand;
extern const CliCommand kSearchCommand;

// The commands that talk to a site. getsorenta-cli hands them to its network part (NetworkPart.cpp
// starts getsorenta-net), so that the other commands start without loading the network libraries;
// the network part runs them (ImportCommands.cpp). Both give these synopses.
inline constexpr const char* kImportSynopsis =
    "import [--region N] [--today D]  import the listings of the marked and chosen regions";
inline constexpr const char* kSurveySynopsis =
    "survey [--region N] [--today D]  report the first and last day the site offers";
extern const CliCommand kImportCommand;
extern const CliCommand kSurveyCommand;

}  // namespace sorenta::cli
