// rewrite, address, pagename, ini: the commands over the listing model and the settings file.
#include "app/cli/CliCommands.h"
#include "import/RewriteSlotPage.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "platform/AtomicFile.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace sorenta::cli {

namespace {

// Reads the whole page, rewrites it, then writes the section and lists the image paths. The input
// is read completely before the output is touched, so IN and OUT may name the same file.
int RunRewrite(CliContext& context, const Arguments& arguments)
{
    bool firstSlot = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        // --first may stand before, between or after the file names. A single "-" does not start
        // with "--", so it is collected as a file name.
        if (argument == "--first")
            firstSlot = true;
        else if (argument.starts_with("--"))
            throw UsageError("rewrite: unknown option " + argument);
        else
            files.push_back(argument);
    }
    if (files.size() > 2)
        throw UsageError("rewrite takes at most IN and OUT");

    std::string page;
    if (files.empty() || files[0] == "-") {
        page.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode keeps the page's bytes as they are, with no line end conversion.
        std::ifstream in(files[0], std::ios::binary);
        if (!in) {
            context.err << "rewrite: cannot read " << files[0] << "\n";
            return 1;
        }
        page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const RewrittenSlot slot = RewriteSlotPage(page, firstSlot);
    // "-" stands for standard output as OUT, as it stands for standard input as IN.
    if (files.size() == 2 && files[1] != "-") {
        // Replaced whole or not at all: a failed write never leaves half a section behind.
        if (!WriteFileAtomically(files[1], slot.section, FileSync::kFile)) {
            context.err << "rewrite: cannot write " << files[1] << "\n";
            return 1;
        }
    } else if (!context.out.write(slot.section.data(), static_cast<std::streamsize>(slot.section.size()))
               || !context.out.flush()) {
        // The flush in the condition brings out errors that buffering would hide until after a
        // status of 0 was returned.
        context.err << "rewrite: cannot write the section\n";
        return 1;
    }
    // The paths go to standard error, one per line, so that standard output holds nothing but the
    // section and can be piped.
    for (const std::string& path : slot.imagePaths)
        context.err << path << "\n";
    return 0;
}

int RunAddress(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 3)
        throw UsageError("address takes REGION DATE HOUR");
    const int region = ParseRegionArgument(arguments[0]);
    const Date date = ParseDateArgument(arguments[1]);
    const int hour = ParseIntArgument(arguments[2], "HOUR");
    // Accepts the signed 16-bit range and leaves hours outside 0 to 23 to SitePageAddress.
    if (hour < -32768 || hour > 32767)
        throw UsageError("HOUR is out of range: " + arguments[2]);
    context.out << SitePageAddress(context.settings, region, date, hour) << "\n";
    return 0;
}

int RunPageName(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 2 && arguments.size() != 3)
        throw UsageError("pagename takes REGION DATE [KIND]");
    const int region = ParseRegionArgument(arguments[0]);
    const Date date = ParseDateArgument(arguments[1]);
    // Without a third argument the kind is 0, which always passes the range check below. That
    // check can therefore fail only when arguments[2] exists, which makes it safe to quote in the
    // message.
    const int kind = arguments.size() == 3 ? ParseIntArgument(arguments[2], "KIND") : 0;
    if (kind < 0 || kind > 255)
        throw UsageError("KIND must be 0..255: " + arguments[2]);
    context.out << LocalPageName(kind, region, date) << "\n";
    return 0;
}

// Each verb is matched together with its argument count, so a known verb with too few or too many
// arguments falls through to the usage error at the end.
int RunIni(CliContext& context, const Arguments& arguments)
{
    if (arguments.empty())
        throw UsageError("ini takes get, getint or set");
    const std::string& verb = arguments[0];
    if (verb == "get" && (arguments.size() == 3 || arguments.size() == 4)) {
        // Without a DEFAULT the fallback is an empty string, so an absent key prints an empty line
        // and still gives status 0.
        context.out << context.settings.ReadIniString(arguments[1], arguments[2],
                                                      arguments.size() == 4 ? arguments[3] : std::string())
                    << "\n";
        return 0;
    }
    if (verb == "getint" && arguments.size() == 4) {
        // Parsed before the settings are read, so a DEFAULT that is no integer is refused even
        // when the key has a value.
        const int fallback = ParseIntArgument(arguments[3], "DEFAULT");
        context.out << context.settings.ReadIniInt(arguments[1], arguments[2], fallback) << "\n";
        return 0;
    }
    if (verb == "set" && arguments.size() == 4) {
        // A failed write is not a usage error: it names the section, key and settings file on
        // standard error and gives status 1.
        if (context.settings.WriteIniString(arguments[1], arguments[2], arguments[3]))
            return 0;
        context.err << "ini: cannot write " << arguments[1] << "/" << arguments[2] << " to "
                    << context.settings.Path().string() << "\n";
        return 1;
    }
    throw UsageError("ini: use get SECTION KEY [DEFAULT], getint SECTION KEY DEFAULT or set SECTION KEY VALUE");
}

}  // namespace

// A const object at namespace scope is normally private to its source file. These four can be used
// elsewhere because CliCommands.h, included above, declares them extern first; without that
// include the linker would not find them.
const CliCommand kRewriteCommand{"rewrite", "rewrite [--first] [IN [OUT]]  rewrite a slot page into its stored section",
                                 RunRewrite};
const CliCommand kAddressCommand{"address", "address REGION DATE HOUR        print a slot page's address on the site",
                                 RunAddress};
const CliCommand kPageNameCommand{"pagename", "pagename REGION DATE [KIND]     print a stored page's file name",
                                  RunPageName};
const CliCommand kIniCommand{"ini",
                             "ini get SECTION KEY [DEFAULT] | getint SECTION KEY DEFAULT | set SECTION KEY VALUE",
                             RunIni};

}  // namespace sorenta::cli
