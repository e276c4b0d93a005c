// import: the listing import of the marked and chosen regions, as the import button runs it.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ImportNotices.h"
#include "app/cli/ListingRunOptions.h"
#include "import/ImportFailureMessage.h"
#include "import/ImportRun.h"
#include "model/SettingsKeys.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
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
        static constexpr char kNotice[] = "取込みを中止しています: 今の日を終えたら止まります（もう一度 Ctrl-C ですぐに終了）\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
    } else {
        std::signal(SIGINT, SIG_DFL);
    }
}

// "1分05秒", "12秒", "1時間02分03秒": the time a run took, whole seconds.
std::string DurationText(std::chrono::milliseconds taken)
{
    const long long seconds = std::max<long long>(0, taken.count() / 1000);
    char text[48];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld時間%02lld分%02lld秒", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%lld分%02lld秒", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld秒", seconds);
    return text;
}

// The run's last line, on standard output: how it ended, its regions, the pages it wrote, its time.
std::string SummaryLine(ImportOutcome outcome, int regions, int pagesWritten, std::chrono::milliseconds taken)
{
    const char* ending = outcome == ImportOutcome::Completed ? "取込み完了"
                         : outcome == ImportOutcome::Stopped ? "取込み中止"
                                                             : "取込み失敗";
    return std::string(ending) + ": " + std::to_string(regions) + "地域、" + std::to_string(pagesWritten)
        + "ページを保存（" + DurationText(taken) + "）";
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
    RunSite site;
    if (!site.Open(context, options))
        return 1;
    // The regions of the run, as the run picks them: the chosen one and those marked in "Ken".
    int regions = 0;
    for (RegionIndex each = 1; each <= kRegionCount; ++each)
        regions += each == region || ReadRegionMarkedForImport(context.settings, each) ? 1 : 0;
    const std::chrono::milliseconds started = context.timer.Now();
    ImportRun run(context.programFolder, context.settings, options.ClockOr(context.clock),
                  [&](const std::string& caption) { context.err << OneLine(caption) << std::endl; }, site.Http());
    int pagesWritten = 0;
    // One line after every day fetched.
    int daysPrinted = 0;
    run.SetProgressObserver([&](const ImportProgress& progress) {
        pagesWritten = progress.pagesWritten;
        if (progress.daysDone > daysPrinted) {
            daysPrinted = progress.daysDone;
            context.err << ImportProgressText(progress) << std::endl;
        }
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

    if (outcome == ImportOutcome::Stopped)
        context.err << "取込みを中止しました" << std::endl;
    if (outcome == ImportOutcome::Failed) {
        context.err << WithNewlines(ImportFailureMessage(run.FailureCause())) << "\n";
        if (!run.FailureDetail().empty())
            context.err << "詳細: " << run.FailureDetail() << "\n";
    }
    context.err.flush();
    context.out << SummaryLine(outcome, regions, pagesWritten, context.timer.Now() - started) << std::endl;
    const std::string detail = run.FailureDetail().empty() ? "" : "\n" + run.FailureDetail();
    AnnounceImportEnd(context, outcome == ImportOutcome::Failed, WithNewlines(ImportFailureMessage()) + detail);
    switch (outcome) {
    case ImportOutcome::Completed:
        return 0;
    case ImportOutcome::Stopped:
        // Ended by a second Ctrl-C: the status a shell expects of an interrupted command. Stopped after
        // the day in progress: its own status, so that a timer's log tells it from a finished run.
        return interruptions.load() >= 2 ? 128 + SIGINT : kExitStopped;
    case ImportOutcome::Failed:
        break;
    }
    return 1;
}

}  // namespace sorenta::cli
