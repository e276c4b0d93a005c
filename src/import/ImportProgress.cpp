/*
 * Works out which days an import covers and words its progress line. The progress text is built
 * only from the numbers passed in.
 */
#include "import/ImportProgress.h"

#include "model/SettingsKeys.h"

namespace sorenta {

int ImportDayRange::Count() const
{
    // Both ends count: yesterday to today + 25 gives 27, ten days back gives 36. A first day after
    // the last gives 0.
    int count = 0;
    for (Date day = first; day <= last; day = day.AddDays(1))
        ++count;
    return count;
}

ImportDayRange DaysToImport(const SettingsFile& settings, const Date& today)
{
    return {today.AddDays(ReadSettingTruth(settings, SettingKey::SkipBeforeYesterday) ? -1 : -10), today.AddDays(25)};
}

std::string ImportProgressText(const ImportProgress& progress)
{
    std::string text = "取込み中 " + std::to_string(progress.daysDone) + "/" + std::to_string(progress.daysTotal) + "日";
    // RegionAt is reached only with a valid index; otherwise the text carries no region name.
    if (IsRegionIndex(progress.region))
        text += " " + std::string(RegionAt(progress.region).DisplayName);
    if (progress.waiting)
        text += " 応答待ち";
    return text;
}

}  // namespace sorenta
