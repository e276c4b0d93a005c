// The import of a store copy from removable media, from plain folders or from two LZH archives.
#include "store/MediaImport.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "files/FileSystem.h"
#include "lzh/Unlha.h"
#include "store/CopyFileReplacing.h"
#include "store/MediaPaths.h"

#include <system_error>

namespace sorenta {

namespace {

constexpr std::string_view kPlainPrompt = "コピー元の「Lumadata」フォルダを指定して下さい。\r\n(オプション=圧縮なし)";
constexpr std::string_view kCompressedPrompt = "コピー元の「Lumadata」フォルダを指定して下さい。\r\n(オプション=圧縮あり)";
constexpr std::string_view kWrongFolder = "フォルダ名が違います";
constexpr std::string_view kNoPageArchive = "html.lzhファイルがありません";
constexpr std::string_view kNoImageArchive = "image.lzhファイルがありません";
constexpr std::string_view kReadFailed = "読込みに失敗しました。";
constexpr std::string_view kArchiveReadFailed =
    "読込みに失敗しました。\r\nLumadataフォルダの中に\r\nhtml.lzhとimage.lzhがあるか確認してください";

std::string DoneMessage(const std::string& source) { return "「" + source + "」\r\nから読み込みました"; }

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The folder to read from: the chosen one when its name passes, or the Lumadata folder inside it
// when the user takes that up. Empty after "フォルダ名が違います" or a refusal (refused set).
std::string MediaFolderOf(const std::string& chosen, MediaTransferUi& ui, bool& refused)
{
    refused = false;
    if (PassesMediaNameCheck(chosen))
        return chosen;
    const std::string inside = JoinPath(chosen, kMediaFolderName);
    if (!IsFolder(inside)) {
        ui.ShowMessage(std::string(kWrongFolder));
        return {};
    }
    const std::optional<bool> take =
        ui.AskYesNo(std::string(kWrongFolder) + "\r\nこの中の「" + inside + "」から読み込みますか?");
    if (!take) {
        ui.ShowMessage(std::string(kWrongFolder) + "\r\n「" + inside + "」を指定してください");
        return {};
    }
    refused = !*take;
    return *take ? inside : std::string();
}

// The other form of the store copy where this one was looked for: which form is there and which
// setting reads it.
constexpr std::string_view kPlainFormFound =
    "」には圧縮なしのデータ(htmlフォルダとimageフォルダ)があります。\r\n"
    "読み込むには設定の「読み書きデータを圧縮する」の印を外してください";
constexpr std::string_view kCompressedFormFound =
    "」には圧縮したデータ(html.lzhとimage.lzh)があります。\r\n"
    "読み込むには設定の「読み書きデータを圧縮する」に印を付けてください";

// Copies every ordinary file of from into the store folder to; false when any copy failed, and then
// failure says why, when a file could not be written.
bool CopyOrdinaryFiles(const std::string& from, const std::filesystem::path& to, bool& empty, WriteFailure& failure)
{
    const std::vector<std::string> names = ListOrdinaryFiles(from);
    empty = names.empty();
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;
    for (const std::string& name : names)
        copies.emplace_back(JoinPath(from, name), to / name);
    // The store is read again from the media after a failure: not flushed file by file.
    return CopyFilesReplacing(copies, FileSync::kNone, &failure);
}

MediaTransferOutcome PlainImport(const std::filesystem::path& programFolder, RememberedFolders& folders,
                                 MediaTransferUi& ui)
{
    const std::string picked = ui.ChooseFolder(std::string(kPlainPrompt), folders.loaddir);
    if (picked.empty())
        return MediaTransferOutcome::Cancelled;
    bool refused = false;
    const std::string chosen = MediaFolderOf(picked, ui, refused);
    if (chosen.empty())
        return refused ? MediaTransferOutcome::Cancelled : MediaTransferOutcome::WrongFolder;
    if (!IsFolder(JoinPath(chosen, "html")) && FileExists(JoinPath(chosen, "html.lzh"))) {
        ui.ShowMessage("「" + chosen + std::string(kCompressedFormFound));
        return MediaTransferOutcome::WrongFolder;
    }
    folders.loaddir = chosen;
    const std::string source = chosen;

    bool failed = false;
    bool nothingMore = false;
    WriteFailure cause;
    if (!RunTransferWork(ui, [&] {
        RemoveStaleStoreTemporaries(programFolder);
        bool empty = false;
        failed = !CopyOrdinaryFiles(JoinPath(source, "html"), HtmlFolder(programFolder), empty, cause);
        if (empty) {
            nothingMore = true;
            return;
        }
        failed = !CopyOrdinaryFiles(JoinPath(source, "image"), ImageFolder(programFolder), empty, cause) || failed;
        nothingMore = empty;
    }))
        failed = true;
    if (nothingMore) {
        if (!failed)
            return MediaTransferOutcome::NothingToCopy;
        ui.ShowMessage(WithWriteFailureLine(std::string(kReadFailed), cause));
        return MediaTransferOutcome::Failed;
    }
    // The pages read in are shown behind the message.
    ui.StoreChanged();
    if (failed) {
        ui.ShowMessage(WithWriteFailureLine(std::string(kReadFailed), cause));
        return MediaTransferOutcome::Failed;
    }
    ui.ShowMessage(DoneMessage(source));
    return MediaTransferOutcome::Done;
}

MediaTransferOutcome CompressedImport(const std::filesystem::path& programFolder, RememberedFolders& folders,
                                      MediaTransferUi& ui)
{
    const std::string picked = ui.ChooseFolder(std::string(kCompressedPrompt), folders.loadlzhdir);
    if (picked.empty())
        return MediaTransferOutcome::Cancelled;
    bool refused = false;
    const std::string chosen = MediaFolderOf(picked, ui, refused);
    if (chosen.empty())
        return refused ? MediaTransferOutcome::Cancelled : MediaTransferOutcome::WrongFolder;
    const std::string pageArchive = JoinPath(chosen, "html.lzh");
    const std::string imageArchive = JoinPath(chosen, "image.lzh");
    if (!FileExists(pageArchive) && IsFolder(JoinPath(chosen, "html"))) {
        ui.ShowMessage("「" + chosen + std::string(kPlainFormFound));
        return MediaTransferOutcome::WrongFolder;
    }
    if (!FileExists(pageArchive)) {
        ui.ShowMessage(std::string(kNoPageArchive));
        return MediaTransferOutcome::MissingArchive;
    }
    if (!FileExists(imageArchive)) {
        ui.ShowMessage(std::string(kNoImageArchive));
        return MediaTransferOutcome::MissingArchive;
    }
    folders.loadlzhdir = chosen;
    const std::string source = chosen;

    bool failed = false;
    WriteFailure cause;
    if (!RunTransferWork(ui, [&] {
        RemoveStaleStoreTemporaries(programFolder);
        const lzh::ArchiveResult pages = RunArchiver(pageArchive, HtmlFolder(programFolder), ArchiveOperation::kExtractFolder);
        const lzh::ArchiveResult images =
            RunArchiver(imageArchive, ImageFolder(programFolder), ArchiveOperation::kExtractFolder);
        KeepFirst(cause, pages.writeFailure);
        KeepFirst(cause, images.writeFailure);
        failed = pages.code != 0 || images.code != 0;
    }))
        failed = true;
    if (failed) {
        // The archives are there; a store that cannot be written is named below the usual advice.
        ui.ShowMessage(WithWriteFailureLine(std::string(kArchiveReadFailed), cause));
        return MediaTransferOutcome::Failed;
    }
    ui.ShowMessage(DoneMessage(source));
    return MediaTransferOutcome::Done;
}

}  // namespace

MediaTransferOutcome ImportFromMedia(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                     RememberedFolders& folders, MediaTransferUi& ui)
{
    if (!ReadSettingTruth(settings, SettingKey::CompressTransfer))
        return PlainImport(programFolder, folders, ui);
    return CompressedImport(programFolder, folders, ui);
}

}  // namespace sorenta
