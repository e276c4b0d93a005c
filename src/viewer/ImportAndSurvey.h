#pragma once

#include "import/ImportProgress.h"
#include "model/Region.h"

#include <functional>
#include <string>

namespace sorenta {

// The two long jobs of the main window that go to the listings site: the import run and the site
// survey. Both block; the window runs them on a worker thread.
class ImportAndSurvey {
public:
    using Progress = std::function<void(const std::string& text)>;
    virtual ~ImportAndSurvey() = default;

    // One import run for the marked regions and the chosen one. onCaption and onProgress are called
    // on the running thread. Returns empty text, or the message to show once when the run failed.
    virtual std::string Import(RegionIndex chosenRegion, const Progress& onCaption,
                               const std::function<void(const ImportProgress&)>& onProgress) = 0;
    // Asks the running import to stop after its current day; callable from any thread. A stop asked
    // for after StartingImport and before the run is under way is kept for that run.
    virtual void RequestStop() = 0;
    // Called on the window's thread just before an import starts: a stop that reached the work after
    // the previous run had ended belongs to no run and is forgotten.
    virtual void StartingImport() {}

    struct SurveyOutcome {
        bool failed = false;
        // The report, or the failure message when failed.
        std::string text;
    };
    virtual SurveyOutcome Survey(RegionIndex region, const Progress& onProgress) = 0;
};

}  // namespace sorenta
