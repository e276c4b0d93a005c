// survey: the first and last day the site offers, as the survey button reports them.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ListingRunOptions.h"
#include "import/ImportFailureMessage.h"
#include "import/SiteSurvey.h"

#include <ostream>

namespace sorenta::cli {

// Opens the site, runs the survey over its HTTP access and prints the report. Progress and
// failures go to the error stream, so standard output carries only the report.
int RunSurvey(CliContext& context, const Arguments& arguments)
{
    const ListingRunOptions options = ParseListingRunOptions(context, arguments, "survey");
    RunSite site;
    // Has to succeed before site.Http() is used below.
    if (!site.Open(context, options))
        return 1;
    const SurveyResult result = RunSiteSurvey(context.settings, options.ClockOr(context.clock), options.region,
                                              [&](const std::string& progress) {
        // endl flushes, so each step shows while the survey is still running.
        context.err << progress << std::endl;
    }, site.Http());
    if (result.failed) {
        context.err << WithNewlines(ImportFailureMessage()) << "\n";
        // The general message always comes first; the detail is added only when there is one.
        if (!result.detail.empty())
            context.err << "詳細: " << result.detail << "\n";
        return 1;
    }
    context.out << WithNewlines(result.report) << "\n";
    return 0;
}

}  // namespace sorenta::cli
