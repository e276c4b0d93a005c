#include "app/cli/CliCommand.h"
#include "model/SettingsFile.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace sorenta {
namespace {

class CliTest : public ::testing::Test {
protected:
    ProcessResult Cli(std::vector<std::string> arguments, const std::string& input = {})
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string()});
        return RunCliInProcess(arguments, input);
    }
    TempFolder home;
};

TEST_F(CliTest, AddressAndPageName)
{
    ProcessResult r = Cli({"address", "8", "2003/11/13", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "http://127.0.0.1:8642/tables/1113/GBS/tokyo/05.html\n");

    ASSERT_EQ(Cli({"ini", "set", "Past", "check8", "1"}).status, 0);
    ASSERT_EQ(Cli({"ini", "set", "Site", "listings", "http://tv.test"}).status, 0);
    EXPECT_EQ(Cli({"address", "47", "2004/2/1", "25"}).out, "http://tv.test/tables/0201/GBS/nawa/25i.html\n");

    EXPECT_EQ(Cli({"pagename", "1", "2004/03/09"}).out, "0120040309.htm\n");
    EXPECT_EQ(Cli({"pagename", "1", "2004/03/09", "1"}).out, "10120040309.htm\n");
}

TEST_F(CliTest, IniGetSetAndGetInt)
{
    EXPECT_EQ(Cli({"ini", "get", "Past", "savelzhdir", "c:\\"}).out, "c:\\\n");
    ASSERT_EQ(Cli({"ini", "set", "Past", "scname-0", "最新ニュース"}).status, 0);
    EXPECT_EQ(Cli({"ini", "get", "past", "SCNAME-0"}).out, "最新ニュース\n");
    ASSERT_EQ(Cli({"ini", "set", "Past", "left", "word"}).status, 0);
    EXPECT_EQ(Cli({"ini", "getint", "Past", "left", "4000"}).out, "0\n");
    EXPECT_EQ(Cli({"ini", "getint", "Past", "top", "2200"}).out, "2200\n");
    EXPECT_EQ(Cli({"ini", "set", "Past", "a=b", "x"}).status, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFilePath(home.path())));
}

TEST_F(CliTest, ConcurrentWritersOfTheSettingsFileKeepEveryKey)
{
    // Eight processes at once, each setting twenty keys of its own one after another.
    constexpr int kWriters = 8;
    constexpr int kKeys = 20;
    const std::string cli = ShellQuote(std::string(GETSORENTA_BIN_DIR) + "/getsorenta-cli") + " --home "
        + ShellQuote(home.path().string());
    const std::string failures = ShellQuote((home / "failures").string());
    std::string script;
    for (int writer = 0; writer < kWriters; ++writer)
        script += "(for k in $(seq " + std::to_string(kKeys) + "); do " + cli + " ini set Past w" + std::to_string(writer)
            + "-$k v$k >/dev/null || echo w" + std::to_string(writer) + "-$k >>" + failures + "; done) & ";
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(home / "failures"), "");

    const SettingsFile settings(SettingsFilePath(home.path()));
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
    ProcessResult r = Cli({"rewrite"}, page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "<form name=\"your_station\"><table></tr><tr><td align=\"center\"><A NAME=\"L5\">5</td><td>"
                     "<IMG SRC=\"../image/nhk.gif\"></td></tr>");
    EXPECT_EQ(r.err, "images/ch/nhk.gif\n");

    WriteFileBytes(home / "in.html", page);
    r = Cli({"rewrite", "--first", (home / "in.html").string(), (home / "out.html").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFileBytes(home / "out.html").starts_with("<html><form name=\"your_station\"><table><td>ch"));

    // "-" is standard input as IN and standard output as OUT.
    r = Cli({"rewrite", "-", "-"}, page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("<form name=\"your_station\"><table></tr>")) << r.out;
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(CliTest, BadArgumentsGiveOneLineAndStatusTwo)
{
    const std::vector<std::vector<std::string>> bad{
        {"address", "48", "2003/11/13", "5"}, {"address", "8", "2003-11-13", "5"}, {"address", "8", "2003/11/13"},
        {"pagename", "8", "2003/02/30"},      {"ini", "frobnicate"},              {"nosuchcommand"},
        {"rewrite", "--bogus"},               {"address", "8", "2003/11/13", "five"},
        {"--home", "", "ini", "get", "Past", "left"}, {"--home"}};
    for (const auto& arguments : bad) {
        SCOPED_TRACE(arguments[0]);
        const ProcessResult r = Cli(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // The status reaches the shell as the process's exit status.
    const ProcessResult process = RunProgram("getsorenta-cli", {"--home", home.path().string(), "nosuchcommand"});
    EXPECT_EQ(process.status, 2);
    EXPECT_EQ(process.err, "getsorenta-cli: unknown command nosuchcommand (see --help)\n");
}

TEST_F(CliTest, MediaCommandsTakeTheFolderAsTyped)
{
    TempFolder usb;
    WriteFileBytes(home / "html" / "0820261230.htm", "page");
    WriteFileBytes(home / "image" / "nhk.gif", "GIF89a");
    // A trailing separator names the same Lumadata folder, which is not nested again.
    std::filesystem::create_directories(usb / "Lumadata");
    for (const std::string& typed : {(usb / "Lumadata").string() + "/", usb.path().string() + "/"}) {
        SCOPED_TRACE(typed);
        const ProcessResult r = Cli({"media-export", typed});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFileBytes(usb / "Lumadata" / "html" / "0820261230.htm"), "page");
        EXPECT_FALSE(std::filesystem::exists(usb / "Lumadata" / "Lumadata"));
    }

    // A source that is not there is named, and the run fails; the store is left as it was.
    TempFolder reader;
    const std::string missing = (usb / "gone" / "Lumadata").string();
    const ProcessResult r = RunProgram("getsorenta-cli", {"--home", reader.path().string(), "media-import", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "「" + missing + "」フォルダがありません\n");
    EXPECT_EQ(SortedFolderEntries(reader.path()), std::vector<std::string>{});
    EXPECT_EQ(RunProgram("getsorenta-cli", {"--home", reader.path().string(), "media-import", (usb / "Lumadata").string()}).status, 0);
    EXPECT_EQ(ReadFileBytes(reader / "html" / "0820261230.htm"), "page");
}

TEST_F(CliTest, HelpListsTheCommands)
{
    const ProcessResult r = RunCliInProcess({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"rewrite", "address", "pagename", "ini get", "--home"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
}

TEST_F(CliTest, HelpNamesTheProgramFolderInUse)
{
    EXPECT_NE(Cli({"--help"}).out.find("In use: " + home.path().string() + " (given with --home)\n"),
              std::string::npos);
    const ProcessResult plain = RunProgram("getsorenta-cli", {"--help"});
    EXPECT_NE(plain.out.find("In use: " + std::string(GETSORENTA_BIN_DIR) + " (the folder of the executable)\n"),
              std::string::npos)
        << plain.out;
}

TEST_F(CliTest, OnlyTheNetworkPartLoadsTheNetworkLibraries)
{
    const std::string bin = GETSORENTA_BIN_DIR;
    const ProcessResult cli = RunExecutable("readelf", {"--dynamic", bin + "/getsorenta-cli"});
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out.find("libcurl"), std::string::npos) << cli.out;
    EXPECT_NE(RunExecutable("readelf", {"--dynamic", bin + "/getsorenta-net"}).out.find("libcurl"), std::string::npos);
}

TEST_F(CliTest, TheCommandsThatTalkToASiteFindTheNetworkPartWhereverItIsInstalled)
{
    // A region out of range is refused by the command itself, so status 2 says the network part ran it.
    TempFolder copies;
    auto copy = [&](const char* program, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(GETSORENTA_BIN_DIR) / program, to);
    };
    copy("getsorenta-cli", copies / "portable" / "getsorenta-cli");
    copy("getsorenta-cli", copies / "usr" / "bin" / "getsorenta-cli");
    copy("getsorenta-net", copies / "usr" / "lib" / "getsorenta" / "getsorenta-net");
    const std::string folder = home.path().string();
    for (const char* command : {"survey", "import"}) {
        SCOPED_TRACE(command);
        const ProcessResult alone =
            RunExecutable((copies / "portable" / "getsorenta-cli").string(), {"--home", folder, command, "--region", "99"});
        EXPECT_EQ(alone.status, 1);
        EXPECT_NE(alone.err.find("getsorenta-net"), std::string::npos) << alone.err;

        const ProcessResult installed =
            RunExecutable((copies / "usr" / "bin" / "getsorenta-cli").string(), {"--home", folder, command, "--region", "99"});
        EXPECT_EQ(installed.status, 2) << installed.err;
        EXPECT_EQ(installed.err, "getsorenta-cli: REGION must be 0..47: 99\n");
        EXPECT_EQ(Cli({command, "--region", "99"}).err, installed.err);
    }
}

TEST_F(CliTest, HelpDescriptionsStartInOneColumn)
{
    const ProcessResult r = RunCliInProcess({"--help"});
    ASSERT_EQ(r.status, 0);
    const std::size_t commands = r.out.find("commands:\n");
    ASSERT_NE(commands, std::string::npos);
    std::size_t descriptions = 0;
    std::size_t start = commands + std::string("commands:\n").size();
    while (start < r.out.size()) {
        const std::size_t end = r.out.find('\n', start);
        const std::string line = r.out.substr(start, end - start);
        start = end == std::string::npos ? r.out.size() : end + 1;
        const std::size_t gap = line.find("  ", 2);
        if (gap == std::string::npos)
            continue;
        ++descriptions;
        EXPECT_EQ(line.find_first_not_of(' ', gap), 34u) << line;
    }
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
        EXPECT_TRUE(names.insert(command.name).second);
        EXPECT_EQ(cli::FindCliCommand(command.name), &command);
        EXPECT_TRUE(command.usage.starts_with(std::string(command.name) + " "));
        const ProcessResult r = Cli({std::string(command.name), "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with("usage: getsorenta-cli " + std::string(command.usage) + "\n")) << r.out;
        EXPECT_NE(help.find("\n  " + std::string(command.usage)), std::string::npos);
    }
    EXPECT_EQ(cli::FindCliCommand("nosuchcommand"), nullptr);
}

}  // namespace
}  // namespace sorenta
