#include "viewer/SiteImportAndSurvey.h"

#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "import/SiteSurvey.h"

namespace sorenta {

SiteImportAndSurvey::SiteImportAndSurvey(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock)
    : programFolder_(std::move(programFolder)), settings_(settings), clock_(clock)
{
}

std::string SiteImportAndSurvey::Import(RegionIndex chosenRegion, const Progress& onCaption,
                                        const std::function<void(const ImportProgress&)>& onProgress)
{
    ImportRun run(programFolder_, settings_, clock_, onCaption);
    run.SetProgressObserver(onProgress);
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
    return outcome == ImportOutcome::Failed ? ImportFailureMessage(run.FailureCause()) : std::string();
}

void SiteImportAndSurvey::StartingImport()
{
    std::lock_guard lock(mutex_);
    stopPending_ = false;
}

void SiteImportAndSurvey::RequestStop()
{
    std::lock_guard lock(mutex_);
    stopPending_ = true;
    if (running_ != nullptr)
        running_->RequestStop();
}

ImportAndSurvey::SurveyOutcome SiteImportAndSurvey::Survey(RegionIndex region, const Progress& onProgress)
{
    const SurveyResult result = RunSiteSurvey(settings_, clock_, region, onProgress);
    if (result.failed)
        return {true, ImportFailureMessage()};
    return {false, result.report};
}

}  // namespace sorenta
