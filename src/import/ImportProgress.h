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

// How far a run has come, counted in the days it fetches: those the site offers (as its probes tell)
// and not kept. daysTotal counts the days known to be offered, every day whose probe has not
// answered yet, and, for the days not yet asked for at all (the regions to come), as many as the
// days decided so far suggest; it settles as the probes answer. region is the region of the day at
// hand; waiting is set while no transfer has moved for a few seconds.
struct ImportProgress {
    int daysDone = 0;
    int daysTotal = 0;
    RegionIndex region = 0;
    int pagesWritten = 0;
    bool waiting = false;

    bool operator==(const ImportProgress&) const = default;
};

// "取込み中 12/54日 東京", with " 応答待ち" while waiting (UTF-8).
std::string ImportProgressText(const ImportProgress& progress);

}  // namespace sorenta
