#include "import/ImportRun.h"

#include "import/ImportPipeline.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"

#include <system_error>
#include <vector>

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
    failureCause_ = {};
    std::error_code error;
    std::filesystem::create_directories(HtmlFolder(programFolder_), error);
    std::filesystem::create_directories(ImageFolder(programFolder_), error);
    RemoveStaleStoreTemporaries(programFolder_);

    HttpClient http(httpOptions_);
    http.WatchStop({&stopRequested_, &abortRequested_});
    std::vector<RegionIndex> regions;
    for (RegionIndex region = 1; region <= kRegionCount; ++region)
        if (region == chosenRegion || ReadRegionMarkedForImport(settings_, region))
            regions.push_back(region);
    DayImportContext context{programFolder_, settings_, clock_, http, onCaption_, stopRequested_, &failureDetail_,
                               &failureCause_};
    context.waitingAfter = waitingAfter_;
    context.onProgress = onProgress_;
    // The stop is read after every region as well as after every day: one asked for before the run
    // lets no day begin unless region 1 is imported, whose first day then completes.
    if (StopRequested() && (regions.empty() || regions.front() != 1)) {
        if (onProgress_)
            onProgress_(ImportProgress{0, 0, regions.empty() ? 0 : regions.front(), 0, false});
        return ImportOutcome::Stopped;
    }
    // All regions go through one pipeline, so the next region's first requests are in flight while
    // the last day of a region finishes.
    return ImportRegionsInOrder(context, regions);
}

}  // namespace sorenta
