#pragma once

#include "app/cli/CliCommand.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta::cli {

// Writes a command's document to standard output, or to the file given with --output: through a
// temporary file beside it that is renamed over it once complete, so a failed run leaves the file as it
// was. `produce` hands over the document in pieces and returns what the last write returned.
// False when the file could not be written.
bool WriteCommandOutput(CliContext& context, const std::optional<std::string>& file,
                        const std::function<bool(const std::function<bool(std::string_view)>&)>& produce);

}  // namespace sorenta::cli
