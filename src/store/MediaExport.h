#pragma once

#include "store/MediaTransferUi.h"

namespace sorenta {

// The export to removable media ("書"): the store as plain folders or, when "check6" of section
// "Past" is not 0, as the archives html.lzh and image.lzh, in the folder "Lumadata" under the chosen one.
MediaTransferOutcome ExportToMedia(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                   RememberedFolders& folders, MediaTransferUi& ui);

}  // namespace sorenta
