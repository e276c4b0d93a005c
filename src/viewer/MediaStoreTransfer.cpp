/*
 * Connects the window's export and import commands to ExportToMedia and ImportFromMedia. Both go
 * through RunTransfer, which hands over the caller's folders, lets the transfer talk to the window
 * through an adapter and brings the folders back when it returns.
 */
#include "viewer/MediaStoreTransfer.h"

#include "store/MediaExport.h"
#include "store/MediaImport.h"
#include "store/MediaTransferUi.h"

namespace sorenta {

MediaStoreTransfer::MediaStoreTransfer(std::filesystem::path programFolder, const SettingsFile& settings)
    : programFolder_(std::move(programFolder)), settings_(settings)
{
}

namespace {

// Holds a plain reference to the window and lives on RunTransfer's stack, so a transfer must not
// keep it after returning.
class WindowUi final : public MediaTransferUi {
public:
    explicit WindowUi(TransferWindow& window) : window_(window) {}
    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override
    {
        return window_.ChooseFolder(prompt, startFolder);
    }
    void ShowMessage(const std::string& text) override { window_.ShowMessage(text); }
    void RunWork(const std::function<void()>& work) override { window_.RunWork(work); }
    void RefreshViewer() override { window_.RefreshViewer(); }

private:
    TransferWindow& window_;
};

template <typename Transfer>
void RunTransfer(Transfer transfer, const std::filesystem::path& programFolder, const SettingsFile& settings,
                 TransferFolders& folders, TransferWindow& window)
{
    // The values are matched by position, so their order must follow the members of
    // RememberedFolders.
    RememberedFolders remembered{folders.savedir, folders.loaddir, folders.savelzhdir, folders.loadlzhdir};
    WindowUi ui(window);
    transfer(programFolder, settings, remembered, ui);
    // An exception from the transfer skips this copy back.
    folders = {remembered.savedir, remembered.loaddir, remembered.savelzhdir, remembered.loadlzhdir};
}

}  // namespace

void MediaStoreTransfer::Export(TransferFolders& folders, TransferWindow& window)
{
    RunTransfer(&ExportToMedia, programFolder_, settings_, folders, window);
}

void MediaStoreTransfer::Import(TransferFolders& folders, TransferWindow& window)
{
    RunTransfer(&ImportFromMedia, programFolder_, settings_, folders, window);
}

}  // namespace sorenta
