/*
 * Ties the viewer's dialog interface to the program's own windows, holding what those windows need
 * between calls.
 */
#pragma once

#include "model/Clock.h"
#include "model/SettingsFile.h"
#include "qtkit/MessageBoxes.h"
#include "viewer/ViewerDialogs.h"

#include <filesystem>

namespace sorenta {

// The real dialogs of the program and the real folder picker.
class ProgramDialogs final : public ViewerDialogs {
public:
    ProgramDialogs(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                   MessageBoxes& boxes);

    void ShowSettings(QWidget* owner) override;
    void ShowRegionSelection(QWidget* owner) override;
    void ShowPageDeletion(QWidget* owner) override;
    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override;

private:
    std::filesystem::path programFolder_;
    // The settings, the clock and the message boxes are borrowed: their owner must keep them alive
    // as long as this object.
    const SettingsFile& settings_;
    const Clock& clock_;
    MessageBoxes& boxes_;
};

}  // namespace sorenta
