#pragma once

#include "model/Clock.h"
#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "platform/HttpClient.h"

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

// Imports the days of one region from yesterday (or ten days back when "check1" is not 1) to
// today + 25. A stored day is kept when "check3" is 1; a day whose first slot page is shorter than
// kOfferedPageLength is not offered. A written day's page goes to a temporary file that replaces the
// stored page only after the trailer, and then the day's images and the two mark images are fetched.
// The stop flag is read after every day; Stopped also when the day's transfers were aborted because
// they had not finished within the grace after a stop. Failed: the site could not be asked or the
// page file could not be written. Either way the day's earlier page is left as it was.
ImportOutcome ImportRegionDays(const DayImportContext& context, RegionIndex region);

}  // namespace sorenta
