#pragma once

#include "model/SettingsFile.h"
#include "model/ViewerState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorenta {

// What the export and the import ask of the window that runs them (the GUI and the command-line
// tool each give their own).
class MediaTransferUi {
public:
    virtual ~MediaTransferUi() = default;
    // The folder picker (empty text = cancelled). prompt uses CR LF between its lines.
    virtual std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) = 0;
    virtual void ShowMessage(const std::string& text) = 0;            // OK box, no icon
    // A yes/no question (CR LF between its lines); nullopt where nobody can answer it (the command line).
    virtual std::optional<bool> AskYesNo(const std::string& question)
    {
        (void)question;
        return std::nullopt;
    }
    // Runs the copying/archiving; the GUI runs it off the UI thread and keeps painting meanwhile.
    virtual void RunWork(const std::function<void()>& work) = 0;
    // The store's pages changed (a plain import copied files; its message follows): the viewer
    // brings its day buttons and page up to date.
    virtual void StoreChanged() = 0;
};

// Runs work through ui.RunWork; false when it ended by an exception (out of memory, a file-system
// error), which must never escape the worker thread.
bool RunTransferWork(MediaTransferUi& ui, const std::function<void()>& work);

// How a run ended; the caller needs it only to tell success from failure (the command-line tool).
enum class MediaTransferOutcome {
    Cancelled,       // no folder chosen
    NothingToCopy,   // a store or source folder without files: nothing shown
    Done,            // the completion message was shown
    Failed,          // the failure message was shown
    WrongFolder,     // "フォルダ名が違います"
    MissingArchive,  // "html.lzhファイルがありません" or "image.lzhファイルがありません"
};

}  // namespace sorenta
