#pragma once

#include "platform/gui/MessageBoxes.h"
#include "store/MediaTransferUi.h"

#include <functional>

class QWidget;

namespace sorenta {

// The window side of the export and import: the folder picker, message boxes, the work on a thread
// of its own while the window keeps painting, and the refresh that the main window hands in.
class QtMediaTransferUi final : public MediaTransferUi {
public:
    QtMediaTransferUi(QWidget* window, MessageBoxes& boxes, std::function<void()> refreshViewer);

    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override;
    void ShowMessage(const std::string& text) override;
    void RunWork(const std::function<void()>& work) override;
    void RefreshViewer() override;

private:
    QWidget* window_;
    MessageBoxes& boxes_;
    std::function<void()> refreshViewer_;
};

}  // namespace sorenta
