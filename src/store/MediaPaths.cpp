/*
 * Plain string work on the folder paths chosen for export and import; the disk is never consulted.
 */
#include "store/MediaPaths.h"

namespace sorenta {

std::string CutTrailingMediaFolderName(const std::string& chosen)
{
    // A path typed with a trailing "/" names the same folder.
    std::string_view folder(chosen);
    // Stops at one character, so the root "/" survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.ends_with(kMediaFolderName))
        return std::string(folder.substr(0, folder.size() - kMediaFolderName.size()));
    // The untrimmed text goes back: "/media/usb/" keeps its slash, and JoinPath adds no second
    // one.
    return chosen;
}

bool PassesMediaNameCheck(const std::string& chosen) { return chosen.find(kMediaFolderName) != std::string::npos; }

std::string JoinPath(const std::string& folder, std::string_view piece)
{
    if (folder.empty())
        return std::string(piece);
    if (folder.back() == '/')
        return folder + std::string(piece);
    return folder + "/" + std::string(piece);
}

}  // namespace sorenta
