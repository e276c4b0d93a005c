#include "viewer/SiteListingWork.h"

// The import core is built beside the viewer; until it is in the tree the run reports that it is
// missing (seam, marked GETSORENTA_HAS_IMPORT_RUN).
#if __has_include("import/ImportRun.h") && __has_include("import/SiteSurvey.h")
#include "import/ImportRun.h"
#include "import/SiteSurvey.h"
#define GETSORENTA_HAS_IMPORT_RUN 1
#endif

namespace sorenta {

SiteListingWork::SiteListingWork(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock)
    : programFolder_(std::move(programFolder)), settings_(settings), clock_(clock)
{
}

#ifdef GETSORENTA_HAS_IMPORT_RUN

std::string SiteListingWork::Import(RegionIndex chosenRegion, const Progress& onCaption)
{
    ImportRun run(programFolder_, settings_, clock_, onCaption);
    {
        std::lock_guard lock(mutex_);
        running_ = &run;
        // A stop asked for while the run was being set up.
        if (stopPending_)
            run.RequestStop();
    }
    const ImportOutcome outcome = run.Run(chosenRegion);
    {
        std::lock_guard lock(mutex_);
        running_ = nullptr;
        stopPending_ = false;
    }
    return outcome == ImportOutcome::Failed ? ImportFailureMessage() : std::string();
}

void SiteListingWork::RequestStop()
{
    std::lock_guard lock(mutex_);
    stopPending_ = true;
    if (running_ != nullptr)
        running_->RequestStop();
}

ListingWork::SurveyOutcome SiteListingWork::Survey(RegionIndex region, const Progress& onProgress)
{
    const SurveyResult result = RunSiteSurvey(settings_, clock_, region, onProgress);
    if (result.failed)
        return {true, ImportFailureMessage()};
    return {false, result.report};
}

#else

std::string SiteListingWork::Import(RegionIndex, const Progress&) { return "取込み機能が組み込まれていません"; }

void SiteListingWork::RequestStop() {}

ListingWork::SurveyOutcome SiteListingWork::Survey(RegionIndex, const Progress&)
{
    return {true, "取込み機能が組み込まれていません"};
}

#endif

}  // namespace sorenta
