#pragma once

#include "model/SettingsFile.h"
#include "viewer/StoreTransfer.h"

#include <filesystem>

namespace sorenta {

// The export to and import from removable media of the store of a program folder.
class MediaStoreTransfer final : public StoreTransfer {
public:
    MediaStoreTransfer(std::filesystem::path programFolder, const SettingsFile& settings);

    void Export(TransferFolders& folders, TransferWindow& window) override;
    void Import(TransferFolders& folders, TransferWindow& window) override;

private:
    std::filesystem::path programFolder_;
    const SettingsFile& settings_;
};

}  // namespace sorenta
