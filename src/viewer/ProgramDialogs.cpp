/*
 * Builds each dialog on the stack when it is asked for and runs it with exec(), so a Show call
 * returns only once its dialog has closed and nothing of the dialog is kept between calls.
 */
#include "viewer/ProgramDialogs.h"

#include "dialogs/frmKillHtmlFile.h"
#include "dialogs/frmSelect.h"
#include "dialogs/frmSet.h"
#include "lzh/Unlha.h"
#include "qtkit/ChooseFolder.h"

namespace sorenta {

ProgramDialogs::ProgramDialogs(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                               MessageBoxes& boxes)
    : programFolder_(std::move(programFolder)), settings_(settings), clock_(clock), boxes_(boxes)
{
}

void ProgramDialogs::ShowSettings(QWidget* owner)
{
    // Passed as a function, so that the dialog itself decides when the archiver is looked for.
    frmSet dialog(settings_, [] { return ArchiverAvailable(); }, boxes_, owner);
    dialog.exec();
}

void ProgramDialogs::ShowRegionSelection(QWidget* owner)
{
    frmSelect dialog(settings_, owner);
    dialog.exec();
}

void ProgramDialogs::ShowPageDeletion(QWidget* owner)
{
    frmKillHtmlFile dialog(programFolder_, clock_, boxes_, owner);
    dialog.exec();
}

// The call inside is qualified with ::sorenta:: because this member hides the free function of the
// same name. Text is UTF-8 on both sides and a QString only in between.
std::string ProgramDialogs::ChooseFolder(const std::string& prompt, const std::string& startFolder)
{
    // No owner window, the whole tree, folders of the file system only.
    return ::sorenta::ChooseFolder(QString::fromStdString(prompt), nullptr, nullptr, 1,
                                   QString::fromStdString(startFolder), boxes_)
        .toStdString();
}

}  // namespace sorenta
