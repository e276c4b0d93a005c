/*
 * Turns the command lines of the server and of generate-store into option structs, and decides
 * which days the server offers. Both parsers start from defaults, walk through option and value
 * pairs with ArgumentReader and convert the values with range-checked helpers. Bad input leaves as
 * an OptionError whose text names the option or argument at fault.
 */
#include "SiteOptions.h"

#include <charconv>

namespace sorenta::site {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its file. The defaults named in the text repeat those of
// SiteOptions and StoreOptions, so change them together.
const char* const kUsage =
    "usage: sample-site [--port N] [--latency-ms N] [--from D] [--to D] [--today yyyy/mm/dd]\n"
    "                   [--log FILE] [--short-days LIST] [--probe-length N] [--until-stdin-closes]\n"
    "       sample-site generate-store DIR [--days N] [--today yyyy/mm/dd]\n"
    "\n"
    "Serves an invented terrestrial TV listings site on 127.0.0.1 (port 0 picks a free port) and\n"
    "prints \"listening on PORT\" once it listens. Stops on SIGTERM or SIGINT.\n"
    "  --from, --to     offered days relative to today (default -1 and 7)\n"
    "  --latency-ms     delay before every response\n"
    "  --log            appends the path of every request, one a line\n"
    "  --short-days     comma-separated days (offsets like -1,3 or dates yyyy/mm/dd) that are not offered\n"
    "                   although inside the window\n"
    "  --probe-length   the 05 slot pages of offered days are exactly N bytes long\n"
    "  --until-stdin-closes  also stops when standard input reaches its end (a pipe from the program\n"
    "                   that started it)\n"
    "generate-store writes DIR/html and DIR/image: the stored pages of all 47 regions for N days\n"
    "from yesterday (default 11), as an import would leave them.\n";

namespace {

// Accepts the text only when all of it is a number within the limits. std::from_chars takes no
// leading blank or plus sign and stops at the first foreign character, so "+3", "80x" and an empty
// text are refused. The limits passed in this file fit an int, so the callers' casts lose nothing.
long ReadNumber(const std::string& option, const std::string& text, long minimum, long maximum)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || value < minimum || value > maximum)
        throw OptionError(option + ": not a number in " + std::to_string(minimum) + ".." + std::to_string(maximum) + ": "
                          + text);
    return value;
}

Date ReadDate(const std::string& option, const std::string& text)
{
    const std::optional<Date> date = ParseDate(text);
    if (!date)
        throw OptionError(option + ": not a date yyyy/mm/dd: " + text);
    return *date;
}

// Yields option and value pairs; a value-less or unknown option is an error.
class ArgumentReader {
public:
    // Keeps a reference, so the list has to outlive the reader. That is why both parsers hold
    // their filtered list in a named variable.
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
    // Returns false once all pairs are used up. The value is taken as it stands, so a negative
    // offset such as -1 works; whether the option is known is for the caller to check.
    bool Next(std::string& option, std::string& value)
    {
        if (next_ >= arguments_.size())
            return false;
        option = arguments_[next_++];
        if (!option.starts_with("--"))
            throw OptionError("unexpected argument: " + option);
        if (next_ >= arguments_.size())
            throw OptionError(option + " needs a value");
        value = arguments_[next_++];
        return true;
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

}  // namespace

// Both ends count: with the defaults and today on the 10th, the 9th to the 17th are offered. A
// short day is refused even inside the window, and a window whose start lies after its end offers
// nothing.
bool SiteOptions::Offers(const Date& day) const
{
    return day >= today.AddDays(fromDays) && day <= today.AddDays(toDays) && !shortDays.contains(day);
}

SiteOptions ParseSiteOptions(const std::vector<std::string>& arguments, const Date& localToday)
{
    SiteOptions options;
    options.today = localToday;
    std::vector<std::string> shortDays;
    // The one option without a value.
    std::vector<std::string> valued;
    // This option is taken out first because ArgumentReader expects strict pairs; left in, it
    // would swallow the next option as its value.
    for (const std::string& argument : arguments) {
        if (argument == "--until-stdin-closes")
            options.untilStdinCloses = true;
        else
            valued.push_back(argument);
    }
    ArgumentReader reader(valued);
    std::string option;
    std::string value;
    while (reader.Next(option, value)) {
        if (option == "--port")
            options.port = static_cast<int>(ReadNumber(option, value, 0, 65535));
        else if (option == "--latency-ms")
            options.latencyMs = static_cast<int>(ReadNumber(option, value, 0, 600'000));
        else if (option == "--from")
            options.fromDays = static_cast<int>(ReadNumber(option, value, -3650, 3650));
        else if (option == "--to")
            options.toDays = static_cast<int>(ReadNumber(option, value, -3650, 3650));
        else if (option == "--today")
            options.today = ReadDate(option, value);
        else if (option == "--log")
            options.logFile = value;
        else if (option == "--short-days") {
            // Splits at commas. "-1,3" gives "-1" from 0 to 2 and "3" from 3 to 4, then start
            // becomes 5 and the loop ends. Empty pieces, as in "-1,,3", are skipped, and repeated
            // --short-days options add up.
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                if (comma > start)
                    shortDays.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (option == "--probe-length")
            options.probeLength = static_cast<std::size_t>(ReadNumber(option, value, 0, 100'000'000));
        else
            throw OptionError("unknown option: " + option);
    }
    // Offsets count from --today, wherever it stands on the line.
    for (const std::string& entry : shortDays) {
        // A slash tells a date from an offset. The set keeps a day once, even if it is given in
        // both forms.
        if (entry.find('/') != std::string::npos)
            options.shortDays.insert(ReadDate("--short-days", entry));
        else
            options.shortDays.insert(options.today.AddDays(static_cast<int>(ReadNumber("--short-days", entry, -3650, 3650))));
    }
    return options;
}

StoreOptions ParseStoreOptions(const std::vector<std::string>& arguments, const Date& localToday)
{
    StoreOptions options;
    options.today = localToday;
    // The folder has to come first, before any option. This check also makes sure that there is a
    // first argument to skip below.
    if (arguments.empty() || arguments.front().starts_with("--"))
        throw OptionError("generate-store needs a folder");
    options.folder = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    ArgumentReader reader(rest);
    std::string option;
    std::string value;
    while (reader.Next(option, value)) {
        if (option == "--days")
            options.days = static_cast<int>(ReadNumber(option, value, 1, 400));
        else if (option == "--today")
            options.today = ReadDate(option, value);
        else
            throw OptionError("unknown option: " + option);
    }
    return options;
}

}  // namespace sorenta::site
