#pragma once

#include "files/FileLayer.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace sorenta {

// Copies each (source, target) pair, replacing a file at target: the bytes go to a temporary file beside
// the target, renamed over it once complete, so no target is left half-written; modification times are
// kept. Several copies run at a time, since most of a copy's time is spent waiting for the file system.
// False when any copy failed (that target as it was). With kFile each copy
// is on the disk before its rename; kFileAndFolder also flushes each target folder once, after its
// last copy. failure, when given, is told why the first target that could not be written was not.
bool CopyFilesReplacing(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        FileSync sync, WriteFailure* failure = nullptr);

}  // namespace sorenta
