#pragma once

#include "lzh/ArchiveResult.h"

#include <filesystem>
#include <string>

namespace sorenta::lzh {

// The archive's file name as the "a" command uses it: ".lzh" appended when the name has no extension.
std::filesystem::path ArchiveFileName(const std::filesystem::path& archive);

// Adds every ordinary file of folder whose name matches pattern ("*" and "?" wildcards) to the archive,
// each under its bare name in code page 932, compressed with -lh5- (or stored when that does not
// shrink it). Members of the same name are replaced, other members kept as they are. The new archive
// is written beside the old one and renamed over it, so a failed run leaves the old archive.
ArchiveResult AddToArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                           const std::string& pattern);

}  // namespace sorenta::lzh
