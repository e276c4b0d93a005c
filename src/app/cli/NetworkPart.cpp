/*
 * Hands the import and survey commands to a separate executable by replacing the current process
 * with it, so that program's exit status becomes the command's. Both handlers pass their arguments
 * on unchanged. Control comes back only when no program is found or execv fails, and either way
 * the status is 1.
 */
#include "app/cli/NetworkPart.h"

#include "app/cli/CommandHandlers.h"
#include "model/ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sorenta::cli {

namespace {

constexpr const char* kNetworkPartName = "getsorenta-net";

}  // namespace

std::filesystem::path LocateNetworkPart(const std::filesystem::path& executableFolder)
{
    std::error_code error;
    // The order gives the neighbour of the executable precedence. For /opt/x/bin the second place
    // is /opt/x/lib/getsorenta. Both tests are needed, since a directory can pass the X_OK check
    // too.
    for (const std::filesystem::path& candidate :
         {executableFolder / kNetworkPartName, executableFolder.parent_path() / "lib" / "getsorenta" / kNetworkPartName})
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

int RunInNetworkPart(CliContext& context, std::string_view command, const Arguments& arguments)
{
    const std::filesystem::path program = LocateNetworkPart(ExecutableFolder());
    if (program.empty()) {
        context.err << "getsorenta-cli: " << command << " には " << kNetworkPartName << " が要りますが、"
                    << ExecutableFolder().string() << " にもその ../lib/getsorenta にもありません\n";
        return 1;
    }
    std::vector<std::string> words{program.string(), "--home", context.programFolder.string(), std::string(command)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must therefore not be changed or
    // destroyed before execv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // A successful execv discards this process's memory, and with it any output still buffered, so
    // the streams and stdio are emptied first.
    context.out.flush();
    context.err.flush();
    std::fflush(nullptr);
    ::execv(program.c_str(), argv.data());
    context.err << "getsorenta-cli: " << program.string() << " を起動できません: " << std::strerror(errno) << "\n";
    return 1;
}

// getsorenta-cli's handlers of the commands that talk to a site (see CommandHandlers.h).
int RunImport(CliContext& context, const Arguments& arguments) { return RunInNetworkPart(context, "import", arguments); }

int RunSurvey(CliContext& context, const Arguments& arguments) { return RunInNetworkPart(context, "survey", arguments); }

}  // namespace sorenta::cli
