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
extern const CliCommand kImportCommand;
extern const CliCommand kSurveyCommand;
extern const CliCommand kSearchCommand;

}  // namespace sorenta::cli
