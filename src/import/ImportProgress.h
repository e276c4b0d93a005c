#pragma once

#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"

#include <string>

namespace sorenta {

// The days an import visits for each region: yesterday (or ten days back when "check1" is not 1)
// to today + 25.
struct ImportDayRange {
    Date first;
    Date last;
    int Count() const;
};
ImportDayRange DaysToImport(const SettingsFile& settings, const Date& today);

// How far a run has come: the days finished of all the days it visits over all its regions, the
// region it is at, and the pages written so far.
struct ImportProgress {
    int daysDone = 0;
    int daysTotal = 0;
    RegionIndex region = 0;
    int pagesWritten = 0;
};

// "取込み中 12/54日 東京" (UTF-8).
std::string ImportProgressText(const ImportProgress& progress);

}  // namespace sorenta
