// The tool's start: the options before the command, the program folder, --help and the command table.
#include "app/cli/RunCli.h"

#include "app/cli/CliCommand.h"
#include "model/ProgramFolder.h"

#include <istream>
#include <ostream>
#include <string_view>

namespace sorenta::cli {

namespace {

// The descriptions line up in one column; a usage too long for it puts its description on the next line.
void PrintHelpLine(std::ostream& out, std::string_view usage, std::string_view description)
{
    // Width of the usage column after the two-space indent, so descriptions begin after 34
    // characters.
    constexpr std::size_t kUsageWidth = 32;
    if (description.empty()) {
        out << "  " << usage << "\n";
        return;
    }
    out << "  " << usage;
    // At least two spaces must remain before the description: a usage of 30 characters still fits,
    // one of 31 moves it to the next line. This also keeps the subtraction below from wrapping.
    if (usage.size() + 2 > kUsageWidth)
        out << "\n" << std::string(2 + kUsageWidth, ' ');
    else
        out << std::string(kUsageWidth - usage.size(), ' ');
    out << description << "\n";
}

// The executable's folder leaves the switch to reach the last return, so the function gives a text
// for any other value as well.
const char* SourceText(ProgramFolderSource source)
{
    switch (source) {
    case ProgramFolderSource::Environment:
        return "$GETSORENTA_HOME による";
    case ProgramFolderSource::UserDataFolder:
        return "ユーザーのデータフォルダ";
    case ProgramFolderSource::ExecutableFolder:
        break;
    }
    return "実行ファイルのフォルダ";
}

// The command list comes from the command table, so a command added there appears here by itself.
// `givenByHome` takes precedence over the folder's recorded source.
void PrintHelp(std::ostream& out, const ProgramFolderChoice& folder, bool givenByHome)
{
    out << "使い方: getsorenta-cli [--home DIR] COMMAND [ARGUMENTS]\n"
           "\n"
           "プログラムフォルダ（設定ファイル、html、image）は --home の DIR、\n"
           "なければ $GETSORENTA_HOME、なければ"
        << (IsInstalledBuild() ? "設定ファイルがあれば実行ファイルのフォルダ、\n"
                                 "なければ $XDG_DATA_HOME/GetSorenta (~/.local/share/GetSorenta) です。\n"
                               : "実行ファイルのフォルダです。\n")
        << "使用中: " << folder.folder.string() << " (" << (givenByHome ? "--home で指定" : SourceText(folder.source))
        << ")\n"
           "日付は yyyy/mm/dd、地域は番号 1〜47 で書きます（一覧は regions）。\n"
           "\n"
           "コマンド:\n";
    for (const CliCommand& command : CliCommands())
        PrintHelpLine(out, command.usage, command.description);
    PrintHelpLine(out, "--help", "この説明を表示する");
}

}  // namespace

// Options before the command are read first, then the command is looked up and run with the
// remaining arguments. Usage errors become status 2 and other standard exceptions status 1;
// otherwise the command's own status is returned.
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           const Clock& clock, const RunTimer& timer)
{
    // Chosen before the options are read, so that --help can show the folder in use.
    ProgramFolderChoice folder = ChooseProgramFolder();
    bool givenByHome = false;
    std::size_t next = 0;
    try {
        while (next < arguments.size() && arguments[next].starts_with("--")) {
            // Acts at once, so the order counts: "--home X --help" shows X as the folder, while
            // "--help --home X" never gets to X.
            if (arguments[next] == "--help") {
                PrintHelp(out, folder, givenByHome);
                return 0;
            }
            if (arguments[next] == "--home") {
                if (next + 1 >= arguments.size() || arguments[next + 1].empty())
                    throw UsageError("--home にはフォルダを指定してください");
                // Made absolute against the current directory. The source value only fills the
                // field; `givenByHome` is what tells that --home was used.
                folder = {std::filesystem::absolute(arguments[next + 1]), ProgramFolderSource::Environment};
                givenByHome = true;
                next += 2;
                continue;
            }
            throw UsageError("不明なオプションです: " + arguments[next] + "（一覧は --help）");
        }
        if (next >= arguments.size()) {
            // Help shown for want of a command goes to the error stream with status 2, unlike help
            // that was asked for.
            PrintHelp(err, folder, givenByHome);
            return 2;
        }
        const std::string& name = arguments[next++];
        const CliCommand* command = FindCliCommand(name);
        if (command == nullptr)
            throw UsageError("不明なコマンドです: " + name + "（一覧は --help）");
        // A folder given by --home is used without this preparation. It comes after the lookup, so
        // a mistyped command prepares nothing.
        if (!givenByHome)
            PrepareProgramFolder(folder);
        const Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
        // Only a lone --help is answered here; among other arguments it is passed on to the
        // command.
        if (rest.size() == 1 && rest[0] == "--help") {
            out << "使い方: getsorenta-cli " << command->usage << "\n";
            if (!command->description.empty())
                out << "  " << command->description << "\n";
            return 0;
        }
        // The settings file is located from the same folder the command receives, so --home
        // changes both together.
        CliContext context{folder.folder, SettingsFile(SettingsFilePath(folder.folder)), clock, timer, in, out, err};
        return command->run(context, rest);
    } catch (const UsageError& error) {
        // Must stand before the std::exception handler, so that bad arguments get status 2 and not
        // 1.
        err << "getsorenta-cli: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        // The library's own words, after a lead that says the command did not finish.
        err << "getsorenta-cli: 処理を続けられませんでした: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace sorenta::cli
