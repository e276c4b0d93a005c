// ini: reading and writing the settings file as the program does.
#include "app/cli/CommandHandlers.h"
#include "app/cli/ArgumentParsers.h"

#include <ostream>

namespace sorenta::cli {

// Verb and argument count are matched together, so a known verb with the wrong number of words
// falls through to the usage error at the end: "set A B" has three arguments where four are
// needed.
int RunIni(CliContext& context, const Arguments& arguments)
{
    if (arguments.empty())
        throw UsageError("ini には get、getint、set のどれかを指定してください");
    const std::string& verb = arguments[0];
    if (verb == "get" && (arguments.size() == 3 || arguments.size() == 4)) {
        // Without a DEFAULT the fallback handed over is an empty string.
        context.out << context.settings.ReadIniString(arguments[1], arguments[2],
                                                      arguments.size() == 4 ? arguments[3] : std::string())
                    << "\n";
        return 0;
    }
    if (verb == "getint" && arguments.size() == 4) {
        // DEFAULT is parsed before the setting is read, whether or not the key turns out to exist.
        const int fallback = ParseIntArgument(arguments[3], "DEFAULT");
        context.out << context.settings.ReadIniInt(arguments[1], arguments[2], fallback) << "\n";
        return 0;
    }
    if (verb == "set" && arguments.size() == 4) {
        const SettingsFile::WriteOutcome outcome = context.settings.Write(arguments[1], arguments[2], arguments[3]);
        if (outcome.written)
            return 0;
        // A lock message takes the place of the general one that names the file and key.
        if (!outcome.lockMessage.empty()) {
            std::string text;
            // Dropping each CR turns the message's CR LF pairs into plain newlines for the
            // terminal.
            for (const char c : outcome.lockMessage)
                if (c != '\r')
                    text += c;
            context.err << text << "\n";
            return 1;
        }
        context.err << "ini: " << context.settings.Path().string() << " に [" << arguments[1] << "] " << arguments[2]
                    << " を書き込めませんでした\n";
        return 1;
    }
    throw UsageError("ini の使い方: get SECTION KEY [DEFAULT]、getint SECTION KEY DEFAULT、set SECTION KEY VALUE");
}

}  // namespace sorenta::cli
