#pragma once

#include "app/cli/CliCommand.h"

#include <string>

namespace sorenta::cli {

// After an import: the keyword rules' new hits, or the failure, printed and shown on the desktop,
// so that a run of the daily timer is never silent.
void AnnounceImportEnd(CliContext& context, bool failed, const std::string& failure);

}  // namespace sorenta::cli
