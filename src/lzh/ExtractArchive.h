#pragma once

#include "lzh/ArchiveResult.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace sorenta::lzh {

struct ExtractOptions {
    // The bytes that new files may take in a folder; nothing when that cannot be told (no check then).
    // Unset: what the file system reports.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
    // Members decoded at once; 0 for one per core (fewer for a small archive).
    unsigned threads = 0;
};

// Extracts every file member of the archive into folder under the last segment of its name,
// replacing files of that name. Directory and link members and unusable names are skipped. Each file
// is written to a temporary file in folder and renamed over its name only once its length and CRC
// have checked out, so nothing is written outside folder and no damaged file replaces a good one.
// Nothing is written when the members' declared sizes add up to more than the folder's free space,
// and no member is decoded past its declared size. Members are independent and decode on several
// threads; members of one name are written in their order, so the last good one stays.
ArchiveResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                             const ExtractOptions& options = {});

}  // namespace sorenta::lzh
