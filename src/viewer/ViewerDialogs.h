#pragma once

#include <string>

class QWidget;

namespace sorenta {

// The program's own dialogs, each run modally, and the folder picker; tests answer them.
class ViewerDialogs {
public:
    virtual ~ViewerDialogs() = default;
    virtual void ShowSettings(QWidget* owner) = 0;         // frmSet
    virtual void ShowRegionSelection(QWidget* owner) = 0;  // frmSelect
    virtual void ShowPageDeletion(QWidget* owner) = 0;     // frmKillHtmlFile
    // The chosen folder, or empty text on cancel.
    virtual std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) = 0;
};

}  // namespace sorenta
