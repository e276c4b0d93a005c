// The export of the store to removable media, as plain folders or as two LZH archives.
#include "store/MediaExport.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryFiles.h"
#include "platform/Unlha.h"
#include "store/CopyFileReplacing.h"
#include "store/MediaPaths.h"

#include <system_error>

namespace sorenta {

namespace {

constexpr std::string_view kPlainPrompt =
    "コピー先のフォルダ(Lumadataフォルダ、上位フォルダのどちらでも可)を指定して下さい。\r\n(オプション=圧縮なし)";
constexpr std::string_view kCompressedPrompt =
    "圧縮ファイル(Lumadata.lzh)を保存するフォルダを指定して下さい\r\n(オプション=圧縮あり)";
constexpr std::string_view kWriteFailed = "書き込みに失敗しました。";

std::string DoneMessage(const std::string& target) { return "「" + target + "」\r\nに書き出しました"; }

// Makes one folder (its parent must exist) unless a folder is there; a failure shows in the copies.
void MakeFolderIfMissing(const std::string& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        std::filesystem::create_directory(folder, error);
}

// The media folder under target, made when missing (with its html and image folders for the plain
// form), cleared of the temporary files that killed exports left in it and in those two folders.
std::string PrepareMediaFolder(const std::string& target, bool withStoreFolders)
{
    const std::string media = JoinPath(target, kMediaFolderName);
    MakeFolderIfMissing(media);
    if (withStoreFolders) {
        MakeFolderIfMissing(JoinPath(media, "html"));
        MakeFolderIfMissing(JoinPath(media, "image"));
    }
    for (const std::string& folder : {media, JoinPath(media, "html"), JoinPath(media, "image")})
        RemoveStaleTemporaries(folder);
    return media;
}

// Copies every ordinary file of from into to; false when any copy failed. Sets empty when there was none.
bool CopyOrdinaryFiles(const std::filesystem::path& from, const std::string& to, bool& empty)
{
    const std::vector<std::string> names = ListOrdinaryFiles(from);
    empty = names.empty();
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;
    for (const std::string& name : names)
        copies.emplace_back(from / name, JoinPath(to, name));
    return CopyFilesReplacing(copies);
}

MediaTransferOutcome PlainExport(const std::filesystem::path& programFolder, RememberedFolders& folders,
                                 MediaTransferUi& ui)
{
    const std::string chosen = ui.ChooseFolder(std::string(kPlainPrompt), folders.savedir);
    if (chosen.empty())
        return MediaTransferOutcome::Cancelled;
    folders.savedir = CutTrailingMediaFolderName(chosen);
    const std::string target = folders.savedir;

    bool failed = false;
    bool nothingMore = false;
    if (!RunTransferWork(ui, [&] {
        const std::string media = PrepareMediaFolder(target, true);
        bool empty = false;
        failed = !CopyOrdinaryFiles(HtmlFolder(programFolder), JoinPath(media, "html"), empty);
        if (empty) {
            nothingMore = true;
            return;
        }
        failed = !CopyOrdinaryFiles(ImageFolder(programFolder), JoinPath(media, "image"), empty) || failed;
        nothingMore = empty;
    }))
        failed = true;
    if (failed) {
        ui.ShowMessage(std::string(kWriteFailed));
        return MediaTransferOutcome::Failed;
    }
    if (nothingMore)
        return MediaTransferOutcome::NothingToCopy;
    ui.ShowMessage(DoneMessage(target));
    return MediaTransferOutcome::Done;
}

MediaTransferOutcome CompressedExport(const std::filesystem::path& programFolder, RememberedFolders& folders,
                                      MediaTransferUi& ui)
{
    const std::string chosen = ui.ChooseFolder(std::string(kCompressedPrompt), folders.savelzhdir);
    if (chosen.empty())
        return MediaTransferOutcome::Cancelled;
    folders.savelzhdir = CutTrailingMediaFolderName(chosen);
    const std::string target = folders.savelzhdir;

    bool failed = false;
    if (!RunTransferWork(ui, [&] {
        const std::string media = PrepareMediaFolder(target, false);
        // Both runs are made, as the pages' archive is worth having even when the images' fails.
        const bool pagesFailed =
            RunArchiver(JoinPath(media, "html"), HtmlFolder(programFolder), ArchiveOperation::kAddFolder).code != 0;
        const bool imagesFailed =
            RunArchiver(JoinPath(media, "image"), ImageFolder(programFolder), ArchiveOperation::kAddFolder).code != 0;
        failed = pagesFailed || imagesFailed;
    }))
        failed = true;
    if (failed) {
        ui.ShowMessage(std::string(kWriteFailed));
        return MediaTransferOutcome::Failed;
    }
    ui.ShowMessage(DoneMessage(target));
    return MediaTransferOutcome::Done;
}

}  // namespace

MediaTransferOutcome ExportToMedia(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                   RememberedFolders& folders, MediaTransferUi& ui)
{
    if (!ReadSettingTruth(settings, SettingKey::CompressTransfer))
        return PlainExport(programFolder, folders, ui);
    return CompressedExport(programFolder, folders, ui);
}

}  // namespace sorenta
