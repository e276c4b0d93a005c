#pragma once

#include "model/Clock.h"
#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "net/HttpClient.h"

#include <atomic>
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
    // Told of every day as it is finished (in day order), with whether its page was written.
    std::function<void(RegionIndex region, bool written)> onDayDone{};

    // Keeps what went wrong, for a Failed outcome.
    void Fail(std::string detail) const;
};

}  // namespace sorenta
