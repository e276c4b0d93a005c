// xmltv: the stored programmes as an XMLTV document, the command behaving as an XMLTV grabber.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/BoundedNumber.h"
#include "app/cli/CommandHandlers.h"
#include "app/cli/OutputFile.h"
#include "app/cli/ProgrammeSource.h"
#include "model/Region.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "programmes/XmltvDocument.h"

#include <algorithm>
#include <ostream>

namespace sorenta::cli {

namespace {

constexpr std::string_view kGeneratorName = "GetSorenta 0.1";
// The bound, in days, for --days (from 1 up) and for --offset (either way from the present
// broadcast day).
constexpr int kLongestSpan = 366;

// What the second pass over the arguments fills in. The values here hold for options not given; an
// unset output means standard output, and empty regions leave the choice to the settings.
struct XmltvOptions {
    int days = 8;
    int offset = 0;
    std::optional<std::string> output;
    bool quiet = false;
    std::vector<RegionIndex> regions;
};


// The regions of --region, else those marked for import and the chosen one; in region order.
std::vector<RegionIndex> RegionsToWrite(CliContext& context, const std::vector<RegionIndex>& given)
{
    std::vector<RegionIndex> regions;
    // Regions on the command line replace those of the settings; the two are not joined.
    if (!given.empty()) {
        regions = given;
    } else {
        const RegionIndex chosen = ReadSettingNumber(context.settings, SettingKey::ChosenRegion);
        for (RegionIndex region = 1; region <= kRegionCount; ++region) {
            if (region == chosen || ReadRegionMarkedForImport(context.settings, region))
                regions.push_back(region);
        }
    }
    // std::unique drops equal neighbours only, so the sort has to come first: --region 3, 1 and 3
    // become 1, 3.
    std::sort(regions.begin(), regions.end());
    regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
    return regions;
}

}  // namespace

// Goes through the arguments twice, then reads, resolves and writes. The source is a parameter, so
// the document can be made from programmes other than the stored ones. Misuse leaves as a
// UsageError; nothing to write or a failed write returns 1.
int RunXmltvFrom(CliContext& context, const Arguments& arguments, const ProgrammeSource& source)
{
    XmltvOptions options;
    // A pass of its own before any checking, so an information request is answered even after an
    // argument that the second pass would refuse.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // What a program that runs grabbers asks first; each answers alone.
        if (argument == "--description") {
            context.out << "Japan: terrestrial listings from the pages GetSorenta stored\n";
            return 0;
        }
        if (argument == "--version") {
            context.out << "getsorenta-cli xmltv (" << kGeneratorName << ")\n";
            return 0;
        }
        if (argument == "--capabilities") {
            context.out << "baseline\n";
            return 0;
        }
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--quiet" || argument == "--debug") {
            // --quiet sticks: a --debug before or after it changes nothing.
            options.quiet = options.quiet || argument == "--quiet";
            continue;
        }
        const bool takesValue = argument == "--days" || argument == "--offset" || argument == "--output"
            || argument == "--region" || argument == "--config-file";
        if (!takesValue) {
            if (argument.starts_with("-"))
                throw UsageError("xmltv: 不明なオプションです: " + argument);
            throw UsageError("xmltv: 余分な引数です: " + argument);
        }
        if (i + 1 >= arguments.size())
            throw UsageError("xmltv: " + argument + " には値を指定してください");
        // The value is taken as it stands and the index moves past it, so one with a leading minus
        // works: the -1 of --offset -1 is not read as an unknown option.
        const std::string& value = arguments[++i];
        if (argument == "--days")
            options.days = BoundedNumber("xmltv", argument, value, 1, kLongestSpan);
        else if (argument == "--offset")
            options.offset = BoundedNumber("xmltv", argument, value, -kLongestSpan, kLongestSpan);
        else if (argument == "--output")
            options.output = value;
        else if (argument == "--region")
            options.regions.push_back(ParseRegionArgument(value));
        // --config-file: grabbers of the baseline take one; the regions come from the settings file.
    }
    if (options.output && options.output->empty())
        throw UsageError("xmltv: --output にはファイル名を指定してください");

    const std::vector<RegionIndex> regions = RegionsToWrite(context, options.regions);
    if (regions.empty()) {
        context.err << "xmltv: 地域がありません。--region で選ぶか、取込地域か設定で地域を選んでください\n";
        return 1;
    }
    // Counted from the broadcast day of the present hour. The last day is inclusive: 8 days from 1
    // May run to 8 May.
    const Date first = BroadcastHourAt(context.clock.Now()).day.AddDays(options.offset);
    const Date last = first.AddDays(options.days - 1);

    XmltvDocument document{std::string(kGeneratorName)};
    const StoredProgrammesSummary read =
        source(regions, first, last, [&](const Programme& programme) { document.Add(programme); });
    if (!options.quiet && read.pagesUnreadable > 0)
        context.err << "xmltv: 番組を読めないページが " << read.pagesUnreadable << " 件ありました\n";
    // Has to come after the last programme is added and before writing. A count of 0 returns
    // before the output is opened.
    const std::size_t count = document.Resolve();
    if (count == 0) {
        context.err << "xmltv: 書き出す番組がありません（" << first.ToText() << "〜" << last.ToText()
                    << " の取込んだ番組表がありません）\n";
        return 1;
    }
    if (!WriteCommandOutput(context, options.output, [&](const auto& write) { return document.Write(write); })) {
        context.err << "xmltv: " << (options.output ? *options.output : std::string("標準出力"))
                    << " に書けませんでした\n";
        return 1;
    }
    // Goes to the error stream, as do the other messages here, since the document itself may be
    // going to standard output.
    if (!options.quiet)
        context.err << "xmltv: " << regions.size() << " 地域、" << first.ToText() << "〜" << last.ToText() << " の "
                    << count << " 番組を書きました\n";
    return 0;
}

int RunXmltv(CliContext& context, const Arguments& arguments)
{
    return RunXmltvFrom(context, arguments, StoredProgrammeSource(context));
}

}  // namespace sorenta::cli
