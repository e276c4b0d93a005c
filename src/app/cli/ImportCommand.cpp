// import: the listing import of the marked and chosen regions, as the import button runs it.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ListingRunOptions.h"
#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"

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

}  // namespace

int RunImport(CliContext& context, const Arguments& arguments)
{
    const ListingRunOptions options = ParseListingRunOptions(context, arguments, "import");
    const RegionIndex region = options.region;
    if (region == 0) {
        context.err << kNoRegionMessage << "\n";
        return 1;
    }
    ImportRun run(context.programFolder, context.settings, options.ClockOr(context.clock),
                  [&](const std::string& caption) { context.err << OneLine(caption) << std::endl; });
    run.SetProgressObserver([&](const ImportProgress& progress) {
        if (progress.daysDone > 0)
            context.err << ImportProgressText(progress) << std::endl;
    });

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

}  // namespace sorenta::cli
