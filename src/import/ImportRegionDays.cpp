#include "import/ImportRegionDays.h"

#include "import/ImportCaptions.h"
#include "import/PageTextLength.h"
#include "import/WriteDayPage.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "platform/FileSystem.h"

namespace sorenta {

void DayImportContext::Fail(std::string detail) const
{
    if (failureDetail != nullptr)
        *failureDetail = std::move(detail);
}

ImportOutcome ImportRegionDays(const DayImportContext& context, RegionIndex region)
{
    const Date today = context.clock.Today();
    const Date first = today.AddDays(ReadSettingTruth(context.settings, SettingKey::SkipBeforeYesterday) ? -1 : -10);
    const Date last = today.AddDays(25);
    for (Date day = first; day <= last; day = day.AddDays(1)) {
        context.onCaption(SurveyingCaption(region, day));
        const std::filesystem::path page = HtmlFolder(context.programFolder) / LocalPageName(0, region, day);
        const bool keepStored = ReadSettingTruth(context.settings, SettingKey::KeepStoredDays) && FileExists(page);
        if (!keepStored) {
            const std::string probe = SitePageAddress(context.settings, region, day, SlotStartHours[0]);
            std::string detail;
            const std::optional<std::size_t> length = PageTextLength(context.http, probe, &detail);
            if (!length) {
                if (context.http.Aborting())
                    return ImportOutcome::Stopped;
                context.Fail(std::move(detail));
                return ImportOutcome::Failed;
            }
            if (*length >= kOfferedPageLength) {
                const ImportOutcome written = WriteDayPage(context, region, day, page);
                if (written != ImportOutcome::Completed)
                    return written;
            }
        }
        if (context.stopRequested.load())
            return ImportOutcome::Stopped;
    }
    return ImportOutcome::Completed;
}

}  // namespace sorenta
