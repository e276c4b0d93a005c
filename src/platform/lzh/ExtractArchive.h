#pragma once

#include "platform/lzh/ArchiveResult.h"

#include <filesystem>

namespace sorenta::lzh {

// Extracts every file member of the archive into folder under the last segment of its name,
// replacing files of that name. Directory and link members and unusable names are skipped. Each file
// is written to a temporary file in folder and renamed over its name only once its length and CRC
// have checked out, so nothing is written outside folder and no damaged file replaces a good one.
ArchiveResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace sorenta::lzh
