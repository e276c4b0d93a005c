#pragma once

#include "store/MediaTransferUi.h"

namespace sorenta {

// The import from removable media ("読"): reads back what the export wrote, from the chosen
// "Lumadata" folder, into the store.
MediaTransferOutcome ImportFromMedia(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                     RememberedFolders& folders, MediaTransferUi& ui);

}  // namespace sorenta
