#pragma once

#include <string>
#include <string_view>

namespace sorenta {

// The name of the store copy's folder on the media.
inline constexpr std::string_view kMediaFolderName = "Lumadata";

// The export's target folder: the chosen folder without a trailing "Lumadata" (exact case), so
// "/media/usb/Lumadata", "/media/usb/Lumadata/" and "/media/usb/" give the same layout;
// "/media/usb/MyLumadata" gives "/media/usb/My".
std::string CutTrailingMediaFolderName(const std::string& chosen);

// The import's name check: "Lumadata" anywhere in the path, exact case.
bool PassesMediaNameCheck(const std::string& chosen);

// folder + "/" + piece, without doubling the "/" of a folder that already ends in one ("/" and
// "Lumadata/html" give "/Lumadata/html"); just piece when folder is empty.
std::string JoinPath(const std::string& folder, std::string_view piece);

}  // namespace sorenta
