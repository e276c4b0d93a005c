#pragma once

#include "app/cli/CliCommand.h"
#include "programmes/Programme.h"
#include "rules/RuleCheck.h"

#include <string>

namespace sorenta::cli {

// The programmes of the stored pages of every region, from today's broadcast day on.
ProgrammeSource StoredProgrammesFrom(CliContext& context);

// A programme as the programme list prints it: date, start, stop, region, channel, title, marks, place.
std::string ProgrammeLine(const Programme& programme);

}  // namespace sorenta::cli
