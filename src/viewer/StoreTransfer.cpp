/*
 * Runs one media export or import with the main window as its user interface: Run hands this
 * object to the transfer, which calls back through the private overrides for the folder picker,
 * the messages, the copying and the news of a changed store.
 */
#include "viewer/StoreTransfer.h"

#include "qtkit/AsyncTask.h"
#include "qtkit/MessageBoxes.h"
#include "viewer/ViewerDialogs.h"

namespace sorenta {

StoreTransfer::StoreTransfer(QWidget& window, std::filesystem::path programFolder, const SettingsFile& settings,
                             ViewerDialogs& dialogs, MessageBoxes& boxes, std::function<void()> storeChanged)
    : window_(window),
      programFolder_(std::move(programFolder)),
      settings_(settings),
      dialogs_(dialogs),
      boxes_(boxes),
      storeChanged_(std::move(storeChanged))
{
}

void StoreTransfer::Run(const MediaTransfer& transfer, RememberedFolders& folders)
{
    // Above zero for the whole transfer, because the window goes on painting during RunWork and
    // its handlers ask Running() whether they have to wait.
    ++depth_;
    transfer(programFolder_, settings_, folders, *this);
    --depth_;
}

std::string StoreTransfer::ChooseFolder(const std::string& prompt, const std::string& startFolder)
{
    return dialogs_.ChooseFolder(prompt, startFolder);
}

void StoreTransfer::ShowMessage(const std::string& text) { boxes_.Inform(&window_, QString::fromStdString(text)); }

std::optional<bool> StoreTransfer::AskYesNo(const std::string& question)
{
    return boxes_.AskYesNo(&window_, QString::fromStdString(question));
}

void StoreTransfer::RunWork(const std::function<void()>& work)
{
    // The caller waits here while the work runs, and the window keeps painting.
    AsyncTask::RunAndWait(work);
}

void StoreTransfer::StoreChanged() { storeChanged_(); }

}  // namespace sorenta
