/*
 * Prepares a listing run: the arguments become a region and an optional fixed date, and when the
 * settings name the bundled sample site, that site is started as a child process and its address
 * rerouted to the child's port. Parsing comes first, because Open passes the parsed date on to the
 * child. The RunSite owns the child, so it must be kept until the run's requests are done.
 */
#include "app/cli/ListingRunOptions.h"

#include "app/cli/ArgumentParsers.h"
#include "model/SettingsKeys.h"

#include <chrono>
#include <ostream>

namespace sorenta::cli {

std::string OneLine(std::string text)
{
    // The search resumes where the blank was put, so two pairs in a row give two blanks; a lone CR
    // or LF stays as it is.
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

ListingRunOptions ParseListingRunOptions(CliContext& context, const Arguments& arguments, const char* command)
{
    ListingRunOptions options;
    std::optional<RegionIndex> region;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // The name is tested before the value, so an unknown last word is reported as unknown and
        // not as lacking a value.
        if (option != "--region" && option != "--today")
            throw UsageError(std::string(command) + ": 不明な引数です: " + option);
        if (i + 1 >= arguments.size())
            throw UsageError(option + (option == "--region" ? " には地域の番号 1〜47 を指定してください（一覧は regions）"
                                                            : " には日付 yyyy/mm/dd を指定してください"));
        // Both optionals record that an option was seen, which a plain region number with its
        // default of 0 could not do.
        if (option == "--region" ? region.has_value() : options.today.has_value())
            throw UsageError(option + " は一度だけ指定してください");
        const std::string& value = arguments[++i];
        if (option == "--region")
            region = ParseRegionArgument(value);
        else
            options.today.emplace(ParseDateArgument(value), context.clock.Now().hour);
    }
    // The saved region is read only when --region was not given.
    if (region) {
        options.region = *region;
    } else {
        options.region = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
    }
    return options;
}

bool RunSite::Open(CliContext& context, const ListingRunOptions& options, std::string_view bundledRoot,
                   const std::filesystem::path& executableFolder)
{
    const std::string root = ListingsSiteRoot(context.settings);
    // For another address no child is needed: the HTTP options keep their defaults and Open
    // succeeds.
    if (!IsBundledSiteAddress(root, bundledRoot))
        return true;
    const std::filesystem::path program = SampleSiteProcess::Locate(executableFolder);
    // Preset for the case that no program is located and Start is therefore not called.
    std::string reason = "sample-site が " + executableFolder.string() + " にありません";
    if (!program.empty()) {
        std::vector<std::string> arguments;
        if (options.today)
            arguments = {"--today", options.today->Today().ToText()};
        site_ = SampleSiteProcess::Start(program, arguments, std::chrono::seconds(15), reason);
    }
    // The port is asked for only once a child exists; the order of the two tests matters.
    if (!site_ || !RouteOrigin(http_, root, site_->Port())) {
        // Dropping the child here makes Started() answer false after a failed Open.
        site_.reset();
        context.err << "同梱のサンプルサイト (" << root << ") を起動できませんでした: " << reason << "\n";
        return false;
    }
    return true;
}

}  // namespace sorenta::cli
