// import, survey: the listing import and the site survey, as the import and survey buttons run them.
#include "app/cli/CliCommands.h"
#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "import/SiteSurvey.h"
#include "model/SettingsKeys.h"

#include <atomic>
#include <csignal>
#include <ostream>
#include <unistd.h>

namespace sorenta::cli {

namespace {

constexpr const char* kNoRegionMessage = "まず地域を指定してください";

// The run that Ctrl-C asks to stop; only the signal handler and RunImport touch it.
std::atomic<ImportRun*> interruptedRun{nullptr};
std::atomic<int> interruptions{0};
static_assert(std::atomic<ImportRun*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The first Ctrl-C asks for a stop after the current day; the second aborts the transfers at once, and
// the run then ends without writing the day (its temporary files are removed on the way out). From
// then on Ctrl-C has its default effect again.
extern "C" void AskRunToStop(int)
{
    const int count = interruptions.fetch_add(1) + 1;
    if (ImportRun* run = interruptedRun.load())
        count == 1 ? run->RequestStop() : run->RequestAbort();
    if (count == 1) {
        static constexpr char kNotice[] = "import: stopping after the current day (Ctrl-C again ends the run at once)\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
    } else {
        std::signal(SIGINT, SIG_DFL);
    }
}

// A caption or message on one line: each CR LF becomes a blank.
std::string OneLine(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

std::string WithNewlines(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

struct Options {
    // --region N, or the chosen region saved in "place" (a value outside 0..47 counts as none).
    RegionIndex region = 0;
    // --today D: the run's idea of today (for demonstrations and tests), else the system's.
    std::optional<FixedClock> today;

    const Clock& ClockOr(const Clock& system) const { return today ? *today : system; }
};

Options ParseOptions(CliContext& context, const Arguments& arguments, const char* command)
{
    Options options;
    std::optional<RegionIndex> region;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--region" && i + 1 < arguments.size() && !region) {
            region = ParseRegionArgument(arguments[++i]);
            continue;
        }
        if (arguments[i] == "--today" && i + 1 < arguments.size() && !options.today) {
            options.today.emplace(ParseDateArgument(arguments[++i]), context.clock.Now().hour);
            continue;
        }
        throw UsageError(std::string(command) + ": unexpected argument " + arguments[i]);
    }
    if (region) {
        options.region = *region;
    } else {
        options.region = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
    }
    return options;
}

int RunImport(CliContext& context, const Arguments& arguments)
{
    const Options options = ParseOptions(context, arguments, "import");
    const RegionIndex region = options.region;
    if (region == 0) {
        context.err << kNoRegionMessage << "\n";
        return 1;
    }
    ImportRun run(context.programFolder, context.settings, options.ClockOr(context.clock),
                  [&](const std::string& caption) { context.err << OneLine(caption) << std::endl; });

    struct sigaction action {};
    action.sa_handler = &AskRunToStop;
    sigemptyset(&action.sa_mask);
    interruptions.store(0);
    struct sigaction previous {};
    interruptedRun.store(&run);
    sigaction(SIGINT, &action, &previous);
    const ImportOutcome outcome = run.Run(region);
    sigaction(SIGINT, &previous, nullptr);
    interruptedRun.store(nullptr);

    switch (outcome) {
    case ImportOutcome::Completed:
        return 0;
    case ImportOutcome::Stopped:
        context.err << "import: stopped" << std::endl;
        // Ended by a second Ctrl-C: the status a shell expects of an interrupted command.
        return interruptions.load() >= 2 ? 128 + SIGINT : 0;
    case ImportOutcome::Failed:
        break;
    }
    context.err << WithNewlines(ImportFailureMessage()) << "\n";
    if (!run.FailureDetail().empty())
        context.err << "import: " << run.FailureDetail() << "\n";
    return 1;
}

int RunSurvey(CliContext& context, const Arguments& arguments)
{
    const Options options = ParseOptions(context, arguments, "survey");
    const SurveyResult result = RunSiteSurvey(context.settings, options.ClockOr(context.clock), options.region,
                                              [&](const std::string& progress) {
        context.err << progress << std::endl;
    });
    if (result.failed) {
        context.err << WithNewlines(ImportFailureMessage()) << "\n";
        if (!result.detail.empty())
            context.err << "survey: " << result.detail << "\n";
        return 1;
    }
    context.out << WithNewlines(result.report) << "\n";
    return 0;
}

}  // namespace

const CliCommand kImportCommand{"import", kImportSynopsis, RunImport};
const CliCommand kSurveyCommand{"survey", kSurveySynopsis, RunSurvey};

}  // namespace sorenta::cli
