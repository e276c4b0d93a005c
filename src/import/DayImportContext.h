#pragma once

#include "import/ImportProgress.h"
#include "model/Clock.h"
#include "model/Date.h"
#include "model/Region.h"
#include "files/WriteFailure.h"
#include "model/SettingsFile.h"
#include "net/HttpClient.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace sorenta {

enum class ImportOutcome { Completed, Stopped, Failed };

// The fixed end of every stored page.
inline constexpr std::string_view kPageTrailer = "</TABLE></BODY></HTML>";

// What the day import works with; the run owns all of it.
struct DayImportContext {
    std::filesystem::path programFolder;
    const SettingsFile& settings;
    const Clock& clock;
    HttpClient& http;
    const std::function<void(const std::string& caption)>& onCaption;
    const std::atomic<bool>& stopRequested;
    // Set to what went wrong when the outcome is Failed.
    std::string* failureDetail = nullptr;
    // Set to the file that could not be written, when that is why the outcome is Failed.
    WriteFailure* failureCause = nullptr;
    // Told how far the run has come whenever that changes (see ImportProgress).
    std::function<void(const ImportProgress&)> onProgress{};
    // How long no transfer may move before the progress says the run waits for the site.
    std::chrono::milliseconds waitingAfter{3000};

    // Keeps what went wrong, for a Failed outcome.
    void Fail(std::string detail, const WriteFailure& cause = {}) const;
};

}  // namespace sorenta
