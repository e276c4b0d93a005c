#pragma once

#include <filesystem>

namespace sorenta {

// Copies a file to target, replacing a file there: the bytes go to a temporary file beside the target,
// which is renamed over it once complete, so the target is never left half-written. The modification
// time is kept. False (target as it was) when any step fails.
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace sorenta
