#include "import/ImportRun.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"

#include <system_error>

namespace sorenta {

ImportRun::ImportRun(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                     std::function<void(const std::string& caption)> onCaption, HttpOptions httpOptions)
    : programFolder_(std::move(programFolder)),
      settings_(settings),
      clock_(clock),
      onCaption_(onCaption ? std::move(onCaption) : [](const std::string&) {}),
      httpOptions_(std::move(httpOptions))
{
}

ImportOutcome ImportRun::Run(RegionIndex chosenRegion)
{
    failureDetail_.clear();
    std::error_code error;
    std::filesystem::create_directories(HtmlFolder(programFolder_), error);
    std::filesystem::create_directories(ImageFolder(programFolder_), error);
    RemoveStaleStoreTemporaries(programFolder_);

    HttpClient http(httpOptions_);
    http.WatchStop({&stopRequested_, &abortRequested_});
    const DayImportContext context{programFolder_, settings_, clock_, http, onCaption_, stopRequested_, &failureDetail_};
    for (RegionIndex region = 1; region <= kRegionCount; ++region) {
        if (region == chosenRegion || ReadRegionMarkedForImport(settings_, region)) {
            if (ImportRegionDays(context, region) == ImportOutcome::Failed)
                return ImportOutcome::Failed;
        }
        if (StopRequested())
            return ImportOutcome::Stopped;
    }
    return ImportOutcome::Completed;
}

}  // namespace sorenta
