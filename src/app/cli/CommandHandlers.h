#pragma once

#include "app/cli/CliCommand.h"

namespace sorenta::cli {

// Each command's handler lives in the file named for the command (RewriteCommand.cpp, ...).
// RunImport and RunSurvey talk to a site: getsorenta-cli links NetworkPart.cpp in place of
// ImportCommand.cpp and SurveyCommand.cpp, whose handlers of these names start the network part
// (getsorenta-net) on the same arguments, so that the tool itself never loads the network libraries.
int RunRewrite(CliContext& context, const Arguments& arguments);
int RunAddress(CliContext& context, const Arguments& arguments);
int RunPageName(CliContext& context, const Arguments& arguments);
int RunIni(CliContext& context, const Arguments& arguments);
int RunDelete(CliContext& context, const Arguments& arguments);
int RunMediaExport(CliContext& context, const Arguments& arguments);
int RunMediaImport(CliContext& context, const Arguments& arguments);
int RunUnlha(CliContext& context, const Arguments& arguments);
int RunImport(CliContext& context, const Arguments& arguments);
int RunSurvey(CliContext& context, const Arguments& arguments);
int RunSearch(CliContext& context, const Arguments& arguments);
int RunRegions(CliContext& context, const Arguments& arguments);
int RunProgrammes(CliContext& context, const Arguments& arguments);
int RunRules(CliContext& context, const Arguments& arguments);
int RunNow(CliContext& context, const Arguments& arguments);
int RunXmltv(CliContext& context, const Arguments& arguments);
int RunIcal(CliContext& context, const Arguments& arguments);

}  // namespace sorenta::cli
