#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sorenta {

// True when a directory search for the path finds an entry (file or folder).
bool FileExists(const std::filesystem::path& path);

// The names of the ordinary files of a folder, in the order the file system yields them: regular
// files that are not hidden (dot-files), no folders, no symbolic links. Empty when the folder is missing.
std::vector<std::string> ListOrdinaryFiles(const std::filesystem::path& folder);

}  // namespace sorenta
