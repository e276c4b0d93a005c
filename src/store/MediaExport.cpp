// The export of the store to removable media, as plain folders or as two LZH archives.
#include "store/MediaExport.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "files/FileSystem.h"
#include "files/TemporaryFiles.h"
#include "lzh/Unlha.h"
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

// Names the folder that 読 must be given, which is not the folder chosen here.
std::string DoneMessage(const std::string& target)
{
    return "「" + target + "」\r\nに書き出しました\r\n読み込む時は「" + JoinPath(target, kMediaFolderName)
        + "」を指定してください";
}

// Makes one folder (its parent must exist) unless a folder is there; true when it made it. A failure
// shows in the copies.
bool MakeFolderIfMissing(const std::string& folder)
{
    std::error_code error;
    return !std::filesystem::is_directory(folder, error) && std::filesystem::create_directory(folder, error);
}

// The media folder under a target folder.
struct MediaFolder {
    std::string target;
    std::string path;
    bool made = false;  // by this export, so the target's entry for it is new

    // Flushes the folder's entries (the archives or the plain form's two folders), and its own entry in
    // the target when it is new, so the media can be taken out after the completion message.
    bool Sync() const { return SyncFolder(path) && (!made || SyncFolder(target)); }
};

// The media folder under target, made when missing (with its html and image folders for the plain
// form), cleared of the temporary files that killed exports left in it and in those two folders.
MediaFolder PrepareMediaFolder(const std::string& target, bool withStoreFolders)
{
    MediaFolder media{target, JoinPath(target, kMediaFolderName)};
    media.made = MakeFolderIfMissing(media.path);
    if (withStoreFolders) {
        MakeFolderIfMissing(JoinPath(media.path, "html"));
        MakeFolderIfMissing(JoinPath(media.path, "image"));
    }
    for (const std::string& folder : {media.path, JoinPath(media.path, "html"), JoinPath(media.path, "image")})
        RemoveStaleTemporaries(folder);
    return media;
}

// Copies every ordinary file of from into to; false when any copy failed (failure says why, when a
// file could not be written). Sets empty when there was none.
bool CopyOrdinaryFiles(const std::filesystem::path& from, const std::string& to, bool& empty, WriteFailure& failure)
{
    const std::vector<std::string> names = ListOrdinaryFiles(from);
    empty = names.empty();
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;
    for (const std::string& name : names)
        copies.emplace_back(from / name, JoinPath(to, name));
    // The media may be taken out as soon as the export reports: every copy and its folder are on it.
    return CopyFilesReplacing(copies, FileSync::kFileAndFolder, &failure);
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
    WriteFailure cause;
    if (!RunTransferWork(ui, [&] {
        const MediaFolder media = PrepareMediaFolder(target, true);
        bool empty = false;
        failed = !CopyOrdinaryFiles(HtmlFolder(programFolder), JoinPath(media.path, "html"), empty, cause);
        if (empty) {
            nothingMore = true;
            return;
        }
        failed = !CopyOrdinaryFiles(ImageFolder(programFolder), JoinPath(media.path, "image"), empty, cause) || failed;
        nothingMore = empty;
        failed = !media.Sync() || failed;
    }))
        failed = true;
    if (failed) {
        ui.ShowMessage(WithWriteFailureLine(std::string(kWriteFailed), cause));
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
    WriteFailure cause;
    if (!RunTransferWork(ui, [&] {
        const MediaFolder media = PrepareMediaFolder(target, false);
        // Both runs are made, as the pages' archive is worth having even when the images' fails.
        const lzh::ArchiveResult pages =
            RunArchiver(JoinPath(media.path, "html"), HtmlFolder(programFolder), ArchiveOperation::kAddFolder);
        const lzh::ArchiveResult images =
            RunArchiver(JoinPath(media.path, "image"), ImageFolder(programFolder), ArchiveOperation::kAddFolder);
        KeepFirst(cause, pages.writeFailure);
        KeepFirst(cause, images.writeFailure);
        failed = pages.code != 0 || images.code != 0 || !media.Sync();
    }))
        failed = true;
    if (failed) {
        ui.ShowMessage(WithWriteFailureLine(std::string(kWriteFailed), cause));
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
