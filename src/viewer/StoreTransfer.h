#pragma once

#include "model/SettingsFile.h"
#include "model/ViewerState.h"
#include "store/MediaExport.h"
#include "store/MediaImport.h"
#include "store/MediaTransferUi.h"

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace sorenta {

class MessageBoxes;
class ViewerDialogs;

// The export to or the import from removable media, run with the window as its UI.
using MediaTransfer = std::function<MediaTransferOutcome(const std::filesystem::path& programFolder,
                                                         const SettingsFile& settings, RememberedFolders& folders,
                                                         MediaTransferUi& ui)>;

// "書" and "読" from the main window: the folder picker and the messages are the window's, the
// copying runs off the window's thread while the window keeps painting.
class StoreTransfer final : private MediaTransferUi {
public:
    // storeChanged runs when a transfer has changed the stored pages, before its message.
    StoreTransfer(QWidget& window, std::filesystem::path programFolder, const SettingsFile& settings,
                  ViewerDialogs& dialogs, MessageBoxes& boxes, std::function<void()> storeChanged);

    // Runs one transfer to its end; the remembered folders follow the user's choice.
    void Run(const MediaTransfer& transfer, RememberedFolders& folders);
    bool Running() const { return depth_ > 0; }

private:
    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override;
    void ShowMessage(const std::string& text) override;
    std::optional<bool> AskYesNo(const std::string& question) override;
    void RunWork(const std::function<void()>& work) override;
    void StoreChanged() override;

    QWidget& window_;
    std::filesystem::path programFolder_;
    const SettingsFile& settings_;
    ViewerDialogs& dialogs_;
    MessageBoxes& boxes_;
    std::function<void()> storeChanged_;
    int depth_ = 0;
};

}  // namespace sorenta
