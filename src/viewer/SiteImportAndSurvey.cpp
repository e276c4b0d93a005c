/*
 * Runs an import or a survey of the listings site and reduces its result to a text for the caller.
 * The HTTP options are asked for anew at each run, and without them the run ends at once with a
 * message. The import under way and the wish to stop it are shared under one mutex, so a stop may
 * come from another thread. StartingImport belongs before Import: it drops a stop left from
 * earlier.
 */
#include "viewer/SiteImportAndSurvey.h"

#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "import/SiteSurvey.h"

namespace sorenta {

namespace {

// The run's message when the bundled sample site, the listings site of the settings, cannot run.
std::string NoBundledSiteMessage()
{
    return ImportFailureMessage() + "\r\n同梱のサンプルサイトを起動できませんでした。";
}

}  // namespace

SiteImportAndSurvey::SiteImportAndSurvey(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                                         std::function<std::optional<HttpOptions>()> httpOptions)
    : programFolder_(std::move(programFolder)), settings_(settings), clock_(clock), httpOptions_(std::move(httpOptions))
{
}

std::string SiteImportAndSurvey::Import(RegionIndex chosenRegion, const Progress& onCaption,
                                        const std::function<void(const ImportProgress&)>& onProgress)
{
    const std::optional<HttpOptions> http = httpOptions_ ? httpOptions_() : HttpOptions{};
    if (!http)
        return NoBundledSiteMessage();
    ImportRun run(programFolder_, settings_, clock_, onCaption, *http);
    run.SetProgressObserver(onProgress);
    {
        // Setting running_ and reading stopPending_ under one lock leaves no gap: an earlier
        // RequestStop is found in the flag, a later one finds the run.
        std::lock_guard lock(mutex_);
        running_ = &run;
        // A stop asked for while the run was being set up.
        if (stopPending_)
            run.RequestStop();
    }
    const ImportOutcome outcome = run.Run(chosenRegion);
    {
        // The run is a local of this call, so running_ must not outlast it; RequestStop uses the
        // pointer under the same lock.
        std::lock_guard lock(mutex_);
        running_ = nullptr;
        stopPending_ = false;
    }
    // An outcome other than Failed gives an empty string.
    return outcome == ImportOutcome::Failed ? ImportFailureMessage(run.FailureCause()) : std::string();
}

void SiteImportAndSurvey::StartingImport()
{
    std::lock_guard lock(mutex_);
    // Import does not clear the flag at its start, so a stop asked for between this call and the
    // run's set-up still counts.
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
    const std::optional<HttpOptions> http = httpOptions_ ? httpOptions_() : HttpOptions{};
    if (!http)
        return {true, NoBundledSiteMessage()};
    const SurveyResult result = RunSiteSurvey(settings_, clock_, region, onProgress, *http);
    if (result.failed)
        return {true, ImportFailureMessage()};
    return {false, result.report};
}

}  // namespace sorenta
