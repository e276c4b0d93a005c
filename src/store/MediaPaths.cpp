#include "store/MediaPaths.h"

namespace sorenta {

std::string CutTrailingMediaFolderName(const std::string& chosen)
{
    if (chosen.ends_with(kMediaFolderName))
        return chosen.substr(0, chosen.size() - kMediaFolderName.size());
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
