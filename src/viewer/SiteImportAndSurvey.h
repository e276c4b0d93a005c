#pragma once

#include "model/Clock.h"
#include "model/SettingsFile.h"
#include "net/HttpClient.h"
#include "viewer/ImportAndSurvey.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace sorenta {

class ImportRun;

// The import run and the site survey against the listings site of the settings.
class SiteImportAndSurvey final : public ImportAndSurvey {
public:
    // httpOptions gives the HTTP options of each run (nullopt: the site cannot be asked now).
    SiteImportAndSurvey(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                        std::function<std::optional<HttpOptions>()> httpOptions = {});

    std::string Import(RegionIndex chosenRegion, const Progress& onCaption,
                       const std::function<void(const ImportProgress&)>& onProgress) override;
    void RequestStop() override;
    void StartingImport() override;
    SurveyOutcome Survey(RegionIndex region, const Progress& onProgress) override;

private:
    std::filesystem::path programFolder_;
    const SettingsFile& settings_;
    const Clock& clock_;
    std::function<std::optional<HttpOptions>()> httpOptions_;
    std::mutex mutex_;
    // Both guarded by mutex_.
    ImportRun* running_ = nullptr;
    bool stopPending_ = false;
};

}  // namespace sorenta
