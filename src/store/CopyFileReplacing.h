#pragma once

#include <filesystem>
#include <utility>
#include <vector>

namespace sorenta {

// Copies a file to target, replacing a file there: the bytes go to a temporary file beside the target,
// which is renamed over it once complete, so the target is never left half-written. The modification
// time is kept. False (target as it was) when any step fails.
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies each (source, target) pair as CopyFileReplacing does, several at a time, since most of a
// copy's time is spent waiting for the file system; false when any copy failed.
bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies);

}  // namespace sorenta
