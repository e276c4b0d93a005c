#pragma once

#include "import/ImportProgress.h"
#include "import/DayImportContext.h"
#include "model/Clock.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "net/HttpClient.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace sorenta {

// One import run; make a new object for every run (its stop flag starts clear, so a stop asked for
// before Run begins is not lost).
class ImportRun {
public:
    // onCaption receives every progress caption (" 東京\r\n 2003/11/13を調査中", "...-5を編集中"),
    // called on the thread that runs Run().
    ImportRun(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
              std::function<void(const std::string& caption)> onCaption, HttpOptions httpOptions = {});

    // Imports every region whose "Ken" value is exactly "True", and chosenRegion, each once, in index
    // order, over one set of kept-alive connections. Callable off the UI thread. Returns when done,
    // stopped (after the current day, or without it when its transfers have not finished within the
    // grace after the stop) or failed (the site could not be asked, or a page file could not be
    // written: the rest of the run would fail the same way). Missing store folders are made.
    ImportOutcome Run(RegionIndex chosenRegion);

    // Both are safe from any thread and from a signal handler.
    void RequestStop() { stopRequested_.store(true); }
    // A stop that aborts the transfers in flight at once: the current day is not written.
    void RequestAbort()
    {
        abortRequested_.store(true);
        stopRequested_.store(true);
    }
    bool StopRequested() const { return stopRequested_.load(); }

    // Told how far the run has come: once at its start, then whenever that changes (a probe answered,
    // a day finished, the wait for the site began or ended), on the thread that runs Run(). Set before Run.
    void SetProgressObserver(std::function<void(const ImportProgress&)> onProgress) { onProgress_ = std::move(onProgress); }
    // How long no transfer may move before the progress says so (a few seconds unless set).
    void SetWaitingAfter(std::chrono::milliseconds wait) { waitingAfter_ = wait; }

    // What went wrong in a failed run (an address or a file and the reason), for diagnostics.
    const std::string& FailureDetail() const { return failureDetail_; }
    // The file that could not be written, when that is what failed the run (for the message's last line).
    const WriteFailure& FailureCause() const { return failureCause_; }

private:
    std::filesystem::path programFolder_;
    SettingsFile settings_;
    const Clock& clock_;
    std::function<void(const std::string&)> onCaption_;
    std::function<void(const ImportProgress&)> onProgress_;
    HttpOptions httpOptions_;
    std::chrono::milliseconds waitingAfter_{3000};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abortRequested_{false};
    std::string failureDetail_;
    WriteFailure failureCause_;
};

}  // namespace sorenta
