#pragma once

#include "model/ViewerState.h"

#include <functional>
#include <string>

namespace sorenta {

using TransferFolders = RememberedFolders;

// What the export and the import need from the window.
class TransferWindow {
public:
    virtual ~TransferWindow() = default;
    // The chosen folder, or empty text on cancel.
    virtual std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // Runs the work off the user-interface thread; the window keeps painting meanwhile.
    virtual void RunWork(const std::function<void()>& work) = 0;
    // Day buttons from today, then the present hour.
    virtual void RefreshViewer() = 0;
};

// Copying the store to removable media and back ("書" and "読").
class StoreTransfer {
public:
    virtual ~StoreTransfer() = default;
    virtual void Export(TransferFolders& folders, TransferWindow& window) = 0;
    virtual void Import(TransferFolders& folders, TransferWindow& window) = 0;
};

}  // namespace sorenta
