#include "viewer/ProgramDialogs.h"

// The dialogs and the picker are built beside the viewer; until one of them is in the tree the
// button that opens it does nothing (seam, marked GETSORENTA_HAS_*).
#if __has_include("dialogs/frmSet.h")
#include "dialogs/frmSet.h"
#define GETSORENTA_HAS_FRMSET 1
#endif
#if __has_include("dialogs/frmSelect.h")
#include "dialogs/frmSelect.h"
#define GETSORENTA_HAS_FRMSELECT 1
#endif
#if __has_include("dialogs/frmKillHtmlFile.h")
#include "dialogs/frmKillHtmlFile.h"
#define GETSORENTA_HAS_FRMKILLHTMLFILE 1
#elif __has_include("store/frmKillHtmlFile.h")
#include "store/frmKillHtmlFile.h"
#define GETSORENTA_HAS_FRMKILLHTMLFILE 1
#endif
#if __has_include("platform/Unlha.h")
#include "platform/Unlha.h"
#define GETSORENTA_HAS_UNLHA 1
#endif
#if __has_include("platform/gui/ChooseFolder.h")
#include "platform/gui/ChooseFolder.h"
#define GETSORENTA_HAS_CHOOSEFOLDER 1
#else
#include <QFileDialog>
#endif

namespace sorenta {

ProgramDialogs::ProgramDialogs(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                               MessageBoxes& boxes)
    : programFolder_(std::move(programFolder)), settings_(settings), clock_(clock), boxes_(boxes)
{
}

void ProgramDialogs::ShowSettings([[maybe_unused]] QWidget* owner)
{
#ifdef GETSORENTA_HAS_FRMSET
#ifdef GETSORENTA_HAS_UNLHA
    std::function<bool()> archiverAvailable = [] { return ArchiverAvailable(); };
#else
    std::function<bool()> archiverAvailable = [] { return false; };
#endif
    frmSet dialog(settings_, archiverAvailable, boxes_, owner);
    dialog.exec();
#endif
}

void ProgramDialogs::ShowRegionSelection([[maybe_unused]] QWidget* owner)
{
#ifdef GETSORENTA_HAS_FRMSELECT
    frmSelect dialog(settings_, owner);
    dialog.exec();
#endif
}

void ProgramDialogs::ShowPageDeletion([[maybe_unused]] QWidget* owner)
{
#ifdef GETSORENTA_HAS_FRMKILLHTMLFILE
    frmKillHtmlFile dialog(programFolder_, clock_, boxes_, owner);
    dialog.exec();
#endif
}

std::string ProgramDialogs::ChooseFolder(QWidget* owner, const std::string& prompt, const std::string& startFolder)
{
#ifdef GETSORENTA_HAS_CHOOSEFOLDER
    return ::sorenta::ChooseFolder(QString::fromStdString(prompt), owner, nullptr, 0,
                                   QString::fromStdString(startFolder), boxes_)
        .toStdString();
#else
    return QFileDialog::getExistingDirectory(owner, QString::fromStdString(prompt),
                                             QString::fromStdString(startFolder))
        .toStdString();
#endif
}

}  // namespace sorenta
