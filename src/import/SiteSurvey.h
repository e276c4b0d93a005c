#pragma once

#include "model/Clock.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "net/HttpClient.h"

#include <functional>
#include <string>

namespace sorenta {

// report: "{first}から" CR LF "{last}まであります"; failed: the site could not be asked (the report is
// empty and the caller shows ImportFailureMessage()); detail says what went wrong then.
struct SurveyResult {
    bool failed = false;
    std::string report;
    std::string detail;
};

// Probes the 31 days from today - 15 to today + 15 and reports the first and the last whose first slot
// page is longer than kOfferedPageLength. onProgress gets "{date}を調査中" for each day, in order.
SurveyResult RunSiteSurvey(const SettingsFile& settings, const Clock& clock, RegionIndex region,
                           const std::function<void(const std::string& progress)>& onProgress,
                           HttpOptions httpOptions = {});

}  // namespace sorenta
