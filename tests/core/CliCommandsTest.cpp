/*
 * Runs the getsorenta-cli commands and compares status, standard output and standard error with
 * the expected text. Most calls go through the fixture, which runs the tool in process on a
 * temporary program folder that belongs to one test. Where the result depends on a real process,
 * such as the exit status, the executable's own folder, linked libraries or writers racing each
 * other, the built program is started instead. Status 0 means the command did its work, 1 that it
 * failed, and 2 that its arguments were refused.
 */
#include "app/cli/CliCommand.h"
#include "model/SettingsFile.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace sorenta {
namespace {

// GoogleTest builds a new fixture for each test, so no settings or pages leak from one test to
// another. Within a test the folder stays, and a value stored by one Cli call is seen by the next.
class CliTest : public ::testing::Test {
protected:
    ProcessResult Cli(std::vector<std::string> arguments, const std::string& input = {})
    {
        // The folder goes in front because --home is an option of the tool and has to precede the
        // command's name. A case that passes its own --home therefore gives the option a second
        // time.
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        return RunCliInProcess(arguments, input);
    }
    TempFolder home;
};

TEST_F(CliTest, AddressAndPageName)
{
    // Region 8 becomes the folder tokyo, the date becomes month and day without the year, and the
    // hour is padded to two digits: 2003/11/13 and 5 give 1113 and 05.
    ProcessResult r = Cli({"address", "8", "2003/11/13", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "http://127.0.0.1:8642/tables/1113/GBS/tokyo/05.html\n");

    ASSERT_EQ(Cli({"ini", "set", "Past", "check8", "1"}).status, 0);
    ASSERT_EQ(Cli({"ini", "set", "Site", "listings", "http://tv.test"}).status, 0);
    EXPECT_EQ(Cli({"address", "47", "2004/2/1", "25"}).out, "http://tv.test/tables/0201/GBS/nawa/25i.html\n");

    // The region is padded to two digits and followed by the date, so region 1 on 2004/03/09 gives
    // 01 and 20040309. A KIND of 1 puts one more "1" in front.
    EXPECT_EQ(Cli({"pagename", "1", "2004/03/09"}).out, "0120040309.htm\n");
    EXPECT_EQ(Cli({"pagename", "1", "2004/03/09", "1"}).out, "10120040309.htm\n");
}

TEST_F(CliTest, IniGetSetAndGetInt)
{
    // Nothing is stored under this key yet, so the default from the command line comes back, its
    // backslash untouched.
    EXPECT_EQ(Cli({"ini", "get", "Past", "savelzhdir", "c:\\"}).out, "c:\\\n");
    ASSERT_EQ(Cli({"ini", "set", "Past", "scname-0", "最新ニュース"}).status, 0);
    // Section and key are matched without regard to case, although they were stored as "Past" and
    // "scname-0".
    EXPECT_EQ(Cli({"ini", "get", "past", "SCNAME-0"}).out, "最新ニュース\n");
    ASSERT_EQ(Cli({"ini", "set", "Past", "left", "word"}).status, 0);
    // The default stands in for a missing key, not for a bad value: "left" holds a word and reads
    // as 0, while "top" was never set and gives 2200.
    EXPECT_EQ(Cli({"ini", "getint", "Past", "left", "4000"}).out, "0\n");
    EXPECT_EQ(Cli({"ini", "getint", "Past", "top", "2200"}).out, "2200\n");
    // In a key=value line the first "=" ends the key, so a key containing one could not be read
    // back and is refused.
    EXPECT_EQ(Cli({"ini", "set", "Past", "a=b", "x"}).status, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFilePath(home.path())));
}

TEST_F(CliTest, ConcurrentWritersOfTheSettingsFileKeepEveryKey)
{
    // Eight processes at once, each setting twenty keys of its own one after another.
    constexpr int kWriters = 8;
    constexpr int kKeys = 20;
    // Separate processes are the point here: each one reads and rewrites the same file, and
    // without exclusion between them a late writer would drop keys that another had just added.
    const std::string cli = ShellQuote(std::string(GETSORENTA_BIN_DIR) + "/getsorenta-cli") + " --home "
        + ShellQuote(home.path().string());
    const std::string failures = ShellQuote((home / "failures").string());
    // Each writer is a background subshell, and a failed set appends its key to the failures file.
    // A bare "wait" returns 0 whatever the writers returned, so the status of the script says
    // nothing about them and the file has to.
    std::string script;
    for (int writer = 0; writer < kWriters; ++writer)
        script += "(for k in $(seq " + std::to_string(kKeys) + "); do " + cli + " ini set Past w" + std::to_string(writer)
            + "-$k v$k >/dev/null || echo w" + std::to_string(writer) + "-$k >>" + failures + "; done) & ";
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // The file is created by the first failure, so after a good run it does not exist and reads as
    // empty.
    EXPECT_EQ(ReadFileBytes(home / "failures"), "");

    const SettingsFile settings(SettingsFilePath(home.path()));
    // Counting the losses gives one figure out of 8 × 20 = 160 instead of a failure line for each
    // lost key.
    int missing = 0;
    for (int writer = 0; writer < kWriters; ++writer)
        for (int k = 1; k <= kKeys; ++k)
            if (settings.ReadIniString("Past", "w" + std::to_string(writer) + "-" + std::to_string(k), "")
                != "v" + std::to_string(k))
                ++missing;
    EXPECT_EQ(missing, 0) << "of " << kWriters * kKeys << " keys";
}

TEST_F(CliTest, RewriteReadsStandardInputAndReportsImages)
{
    const std::string page = "<html><META x><form name=\"your_station\"><table><tr><td>ch</td></tr>"
                             "<tr><td align=\"center\">5</td><td><IMG SRC=\"/images/ch/nhk.gif\"></td></tr>"
                             "</form>footer";
    // Without --first the page's opening and the heading cell "ch" are dropped, as is everything
    // from </form> on. The hour cell 5 gains the anchor L5, and the image address is pointed at
    // ../image/. The image's original path, less its leading slash, goes to standard error, so the
    // page on standard output stays free of it.
    ProcessResult r = Cli({"rewrite"}, page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "<form name=\"your_station\"><table></tr><tr><td align=\"center\"><A NAME=\"L5\">5</td><td>"
                     "<IMG SRC=\"../image/nhk.gif\"></td></tr>");
    EXPECT_EQ(r.err, "images/ch/nhk.gif\n");

    WriteFileBytes(home / "in.html", page);
    // With --first the opening <html> and the heading cell stay, since this page begins the
    // output.
    r = Cli({"rewrite", "--first", (home / "in.html").string(), (home / "out.html").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFileBytes(home / "out.html").starts_with("<html><form name=\"your_station\"><table><td>ch"));

    // "-" is standard input as IN and standard output as OUT.
    r = Cli({"rewrite", "-", "-"}, page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("<form name=\"your_station\"><table></tr>")) << r.out;
    // A file of this name in the working directory would mean that "-" had been taken as a path.
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// Every usage error is one Japanese line after the tool's name, with status 2, and nothing is done.
TEST_F(CliTest, BadArgumentsGiveOneJapaneseLineAndStatusTwo)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string region = "地域は番号 1〜47 で指定してください（一覧は regions）: ";
    const std::string date = "日付は yyyy/mm/dd の形の暦にある日で指定してください: ";
    const std::string regionValue = " には地域の番号 1〜47 を指定してください（一覧は regions）";
    // Limits are tried just outside their range: 0 and 48 for regions, 256 for KIND. A value that
    // is no number and one that is too large get different messages, as "five" and "40000" show
    // for HOUR. An option whose value is missing has to be told from one whose value is wrong.
    const std::vector<Case> cases{
        {{"nosuchcommand"}, "不明なコマンドです: nosuchcommand（一覧は --help）"},
        {{"--verbose", "import"}, "不明なオプションです: --verbose（一覧は --help）"},
        {{"address", "48", "2003/11/13", "5"}, region + "48"},
        {{"address", "0", "2003/11/13", "5"}, region + "0"},
        {{"address", "8", "2003-11-13", "5"}, date + "2003-11-13"},
        {{"address", "8", "2003/11/13"}, "address には REGION DATE HOUR を指定してください"},
        {{"address", "8", "2003/11/13", "five"}, "HOUR は整数で指定してください: five"},
        {{"address", "8", "2003/11/13", "40000"}, "HOUR が範囲外です: 40000"},
        {{"pagename", "8", "2003/02/30"}, date + "2003/02/30"},
        {{"pagename", "8"}, "pagename には REGION DATE [KIND] を指定してください"},
        {{"pagename", "8", "2003/02/03", "256"}, "KIND は 0〜255 で指定してください: 256"},
        {{"ini"}, "ini には get、getint、set のどれかを指定してください"},
        {{"ini", "frobnicate"}, "ini の使い方: get SECTION KEY [DEFAULT]、getint SECTION KEY DEFAULT、set SECTION KEY VALUE"},
        {{"ini", "getint", "Past", "left", "x"}, "DEFAULT は整数で指定してください: x"},
        {{"delete"}, "delete には --all、--old、--until yyyy/mm/dd のどれかを指定してください"},
        {{"delete", "--until"}, "delete には --all、--old、--until yyyy/mm/dd のどれかを指定してください"},
        {{"delete", "--until", "2026/13/01"}, date + "2026/13/01"},
        {{"media-export"}, "media-export にはフォルダ DIR を一つ指定してください"},
        {{"media-import", "a", "b"}, "media-import にはフォルダ DIR を一つ指定してください"},
        {{"unlha"}, "unlha にはコマンドライン全体を一つの引数で指定してください（引用符で囲む）"},
        {{"rewrite", "--bogus"}, "rewrite: 不明なオプションです: --bogus"},
        {{"rewrite", "a", "b", "c"}, "rewrite に指定できるのは IN と OUT までです"},
        {{"regions", "8"}, "regions に引数は要りません: 8"},
        {{"import", "--region"}, "--region" + regionValue},
        {{"import", "--region", "0"}, region + "0"},
        {{"import", "--region", "x"}, "REGION は整数で指定してください: x"},
        {{"import", "--region", "8", "--region", "9"}, "--region は一度だけ指定してください"},
        {{"import", "--today"}, "--today には日付 yyyy/mm/dd を指定してください"},
        {{"import", "--today", "2026/02/30"}, date + "2026/02/30"},
        {{"import", "tokyo"}, "import: 不明な引数です: tokyo"},
        {{"survey", "--region"}, "--region" + regionValue},
        {{"survey", "--region", "0"}, region + "0"},
        {{"survey", "--fast"}, "survey: 不明な引数です: --fast"},
        {{"search", "nhk", "--region"}, "--region には値を指定してください"},
        {{"search"}, "search には空白だけでない TEXT を指定してください"},
        {{"--home", "", "ini", "get", "Past", "left"}, "--home にはフォルダを指定してください"},
        {{"--home"}, "--home にはフォルダを指定してください"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        // The cases share the same checks, so the trace is what tells which arguments failed. The
        // checks are EXPECT, so one bad case does not hide the rest.
        SCOPED_TRACE(shown);
        const ProcessResult r = Cli(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err, "getsorenta-cli: " + c.message + "\n");
    }
    // A usage error stops before the store is touched.
    EXPECT_FALSE(std::filesystem::exists(home / "html"));
    // The status reaches the shell as the process's exit status.
    const ProcessResult process = RunProgram("getsorenta-cli", {"--home", home.path().string(), "nosuchcommand"});
    EXPECT_EQ(process.status, 2);
    EXPECT_EQ(process.err, "getsorenta-cli: 不明なコマンドです: nosuchcommand（一覧は --help）\n");
}

// A command that fails says so in Japanese, with the underlying words after a Japanese lead, and status 1.
TEST_F(CliTest, FailuresAreJapaneseWithStatusOne)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // The path is built inside the fresh home, so the file is sure to be absent and the expected
    // message can hold its full name.
    const std::string missing = (home / "missing.html").string();
    // Unlike usage errors, these lines do not begin with the tool's name. They open with the
    // command or with the Japanese lead.
    const std::vector<Case> cases{
        {{"unlha", "x y"}, "アーカイバが失敗しました: command line not understood: x y\n"},
        {{"rewrite", missing}, "rewrite: " + missing + " を読み込めません\n"},
        {{"ini", "set", "Past", "a=b", "x"},
         "ini: " + SettingsFilePath(home.path()).string() + " に [Past] a=b を書き込めませんでした\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProcessResult r = Cli(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

// The region numbers that --region takes and the keys that mark a region in [Ken], aligned in columns.
TEST_F(CliTest, RegionsListsEveryRegionWithItsNameAndKey)
{
    const ProcessResult r = Cli({"regions"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    // Names are padded by display width, with a full-width character counted as two columns. 北海道
    // fills six and is followed by two spaces, 青森 fills four and is followed by four.
    EXPECT_TRUE(r.out.starts_with(" 1  北海道  hokk\n 2  青森    aomori\n")) << r.out;
    EXPECT_NE(r.out.find("\n 8  東京    tokyo\n 9  神奈川  kanagawa\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n46  鹿児島  kagosima\n47  沖縄    nawa\n")) << r.out;
    // One line per region and nothing else, so a heading or a blank line would break the count.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 47);
}

TEST_F(CliTest, MediaCommandsTakeTheFolderAsTyped)
{
    TempFolder usb;
    WriteFileBytes(home / "html" / "0820261230.htm", "page");
    WriteFileBytes(home / "image" / "nhk.gif", "GIF89a");
    // A trailing separator names the same Lumadata folder, which is not nested again.
    std::filesystem::create_directories(usb / "Lumadata");
    // A path that ends in "/" has an empty filename(), so comparing the last component with
    // "Lumadata" has to allow for it. The second form names the parent and must reach the same
    // folder. It also exports over the files of the first round, which has to succeed.
    for (const std::string& typed : {(usb / "Lumadata").string() + "/", usb.path().string() + "/"}) {
        SCOPED_TRACE(typed);
        const ProcessResult r = Cli({"media-export", typed});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFileBytes(usb / "Lumadata" / "html" / "0820261230.htm"), "page");
        EXPECT_FALSE(std::filesystem::exists(usb / "Lumadata" / "Lumadata"));
    }

    // A source that is not there is named, and the run fails; the store is left as it was.
    TempFolder reader;
    // The parent "gone" is absent too, so the path cannot be mistaken for a folder that holds
    // Lumadata.
    const std::string missing = (usb / "gone" / "Lumadata").string();
    const ProcessResult r = RunProgram("getsorenta-cli", {"--home", reader.path().string(), "media-import", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "「" + missing + "」フォルダがありません\n");
    // The refused import must not leave even an empty html or image folder behind. The same home
    // then takes the good import below.
    EXPECT_EQ(SortedFolderEntries(reader.path()), std::vector<std::string>{});
    EXPECT_EQ(RunProgram("getsorenta-cli", {"--home", reader.path().string(), "media-import", (usb / "Lumadata").string()}).status, 0);
    EXPECT_EQ(ReadFileBytes(reader / "html" / "0820261230.htm"), "page");
}

TEST_F(CliTest, HelpListsTheCommands)
{
    const ProcessResult r = RunCliInProcess({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"rewrite", "address", "pagename", "ini get", "regions", "--home"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
}

TEST_F(CliTest, HelpNamesTheProgramFolderInUse)
{
    EXPECT_NE(Cli({"--help"}).out.find("使用中: " + home.path().string() + " (--home で指定)\n"), std::string::npos);
    // Run as a real process, because in process the executable's folder would be that of the test
    // program.
    const ProcessResult plain = RunProgram("getsorenta-cli", {"--help"});
    EXPECT_NE(plain.out.find("使用中: " + std::string(GETSORENTA_BIN_DIR) + " (実行ファイルのフォルダ)\n"),
              std::string::npos)
        << plain.out;
}

TEST_F(CliTest, OnlyTheNetworkPartLoadsTheNetworkLibraries)
{
    const std::string bin = GETSORENTA_BIN_DIR;
    const ProcessResult cli = RunExecutable("readelf", {"--dynamic", bin + "/getsorenta-cli"});
    // This has to be an ASSERT: if readelf failed, its empty output would satisfy the search for
    // an absent libcurl. The opposite check on getsorenta-net shows that the name does appear when
    // the library is linked.
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out.find("libcurl"), std::string::npos) << cli.out;
    EXPECT_NE(RunExecutable("readelf", {"--dynamic", bin + "/getsorenta-net"}).out.find("libcurl"), std::string::npos);
}

TEST_F(CliTest, TheCommandsThatTalkToASiteFindTheNetworkPartWhereverItIsInstalled)
{
    // A region out of range is refused by the command itself, so status 2 says the network part ran it.
    TempFolder copies;
    // copy_file does not create parent folders, so they are made first.
    auto copy = [&](const char* program, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(GETSORENTA_BIN_DIR) / program, to);
    };
    // Two layouts are built. "portable" holds the tool alone, and "usr" has the tool in bin with
    // the network part in lib/getsorenta.
    copy("getsorenta-cli", copies / "portable" / "getsorenta-cli");
    copy("getsorenta-cli", copies / "usr" / "bin" / "getsorenta-cli");
    copy("getsorenta-net", copies / "usr" / "lib" / "getsorenta" / "getsorenta-net");
    const std::string folder = home.path().string();
    for (const char* command : {"survey", "import"}) {
        SCOPED_TRACE(command);
        const ProcessResult alone =
            RunExecutable((copies / "portable" / "getsorenta-cli").string(), {"--home", folder, command, "--region", "99"});
        // With no network part to be found, the run fails with status 1 before the region is
        // judged, and the message names the missing program.
        EXPECT_EQ(alone.status, 1);
        EXPECT_NE(alone.err.find("getsorenta-net"), std::string::npos) << alone.err;

        const ProcessResult installed =
            RunExecutable((copies / "usr" / "bin" / "getsorenta-cli").string(), {"--home", folder, command, "--region", "99"});
        EXPECT_EQ(installed.status, 2) << installed.err;
        EXPECT_EQ(installed.err, "getsorenta-cli: 地域は番号 1〜47 で指定してください（一覧は regions）: 99\n");
        // The in-process run has to give the same words as the installed pair, so the two ways of
        // running a command cannot drift apart.
        EXPECT_EQ(Cli({command, "--region", "99"}).err, installed.err);
    }
}

TEST_F(CliTest, HelpDescriptionsStartInOneColumn)
{
    const ProcessResult r = RunCliInProcess({"--help"});
    ASSERT_EQ(r.status, 0);
    const std::size_t commands = r.out.find("コマンド:\n");
    ASSERT_NE(commands, std::string::npos);
    std::size_t descriptions = 0;
    std::size_t start = commands + std::string("コマンド:\n").size();
    while (start < r.out.size()) {
        const std::size_t end = r.out.find('\n', start);
        const std::string line = r.out.substr(start, end - start);
        // On a last line without a newline, end is npos. substr then stops at the end of the text
        // by itself, but end + 1 would wrap to 0 and start the loop over.
        start = end == std::string::npos ? r.out.size() : end + 1;
        // The search starts after the two-space indent, so the first double space found is the gap
        // between usage and description. For "regions" it begins at offset 9, and 25 spaces lead
        // to column 34. Lines without a gap are skipped.
        const std::size_t gap = line.find("  ", 2);
        if (gap == std::string::npos)
            continue;
        ++descriptions;
        EXPECT_EQ(line.find_first_not_of(' ', gap), 34u) << line;
    }
    // Keeps the test from passing on nothing: if the layout changed so that no gap was found, the
    // loop would skip every line without a complaint.
    EXPECT_GE(descriptions, 10u);
}

// Every row of the command table is found by its name, answers --help with its usage and stands in
// the list of --help.
TEST_F(CliTest, EveryCommandOfTheTableAnswersByItsName)
{
    const std::string help = Cli({"--help"}).out;
    std::set<std::string_view> names;
    for (const cli::CliCommand& command : cli::CliCommands()) {
        SCOPED_TRACE(std::string(command.name));
        // insert reports false for a name already in the set, so a duplicate row fails here.
        EXPECT_TRUE(names.insert(command.name).second);
        // Addresses are compared, so the lookup has to return the table's own row and not a copy.
        EXPECT_EQ(cli::FindCliCommand(command.name), &command);
        // The space after the name matters: without it, a usage that merely begins with the same
        // letters would pass.
        EXPECT_TRUE(command.usage == command.name || command.usage.starts_with(std::string(command.name) + " "));
        EXPECT_FALSE(command.description.empty());
        const ProcessResult r = Cli({std::string(command.name), "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "使い方: getsorenta-cli " + std::string(command.usage) + "\n  " + std::string(command.description)
                             + "\n");
        // The leading newline and indent tie the match to the start of a list line, so a mention
        // inside a description does not count.
        EXPECT_NE(help.find("\n  " + std::string(command.usage)), std::string::npos);
    }
    EXPECT_EQ(cli::FindCliCommand("nosuchcommand"), nullptr);
}

}  // namespace
}  // namespace sorenta
