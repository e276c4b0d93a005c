#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sorenta {

// The list keeps one of two paths that differ only in letter case (images/a.gif, images/A.GIF), and
// a page refers to each under its own spelling. The image folder is case-sensitive here, so every
// other spelling of a fetched name gets the same picture (a hard link, or a copy where links fail).
// imageList holds the fetched paths, imagePaths every path the page refers to, both under root.
void ShareCaseVariants(const std::filesystem::path& imageFolder, const std::string& root,
                       const std::vector<std::string>& imageList, const std::vector<std::string>& imagePaths);

}  // namespace sorenta
