#pragma once

#include "app/cli/CliCommand.h"
#include "model/Clock.h"
#include "model/ProgramFolder.h"
#include "model/Region.h"
#include "model/SiteAddress.h"
#include "net/HttpClient.h"
#include "net/SampleSiteProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta::cli {

// A caption or message on one line: each CR LF becomes a blank.
std::string OneLine(std::string text);

// A message with each CR LF made a newline.
std::string WithNewlines(std::string text);

// The options of import and survey.
struct ListingRunOptions {
    // --region N, or the chosen region saved in "place" (a value outside 0..47 counts as none).
    RegionIndex region = 0;
    // --today D: the run's idea of today (for demonstrations and tests), else the system's.
    std::optional<FixedClock> today;

    const Clock& ClockOr(const Clock& system) const { return today ? *today : system; }
};

// Reads --region and --today; UsageError, naming the command, for anything else.
ListingRunOptions ParseListingRunOptions(CliContext& context, const Arguments& arguments, const char* command);

// The listings site of one run. While the settings name the bundled sample site, the run starts it
// privately (a child on a port of its own, told the run's today, ended with the run) and sends the
// requests for its address there; whatever listens on that address's own port is never asked.
class RunSite {
public:
    // False, after a message on the error stream, when the bundled site is named and cannot start.
    bool Open(CliContext& context, const ListingRunOptions& options, std::string_view bundledRoot = kDefaultSiteRoot,
              const std::filesystem::path& executableFolder = ExecutableFolder());
    // The HTTP options of the run.
    const HttpOptions& Http() const { return http_; }
    bool Started() const { return site_ != nullptr; }

private:
    std::unique_ptr<SampleSiteProcess> site_;
    HttpOptions http_;
};

}  // namespace sorenta::cli
