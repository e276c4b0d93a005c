/*
 * Checks how the program's data folder is chosen and when it is created. ChooseProgramFolder
 * decides from inputs handed to it (build kind, executable's folder, environment, account home),
 * so the tests can pose any setup without touching the real environment. PrepareProgramFolder then
 * acts on the choice and its source. The table shows the precedence: GETSORENTA_HOME first, then
 * the executable's folder for a portable copy or one with a settings file beside it, and otherwise
 * the user's data folder.
 */
#include "model/ProgramFolder.h"
#include "model/SettingsFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace sorenta {
namespace {

// One setup and the choice expected from it. A variable left out of the map counts as unset.
struct FolderCase {
    const char* name;
    bool installed;
    bool settingsBesideExecutable;
    std::map<std::string, std::string> environment;
    // "<exe>" stands for the executable's folder.
    std::string expected;
    ProgramFolderSource source;
};

// The executable's folder is a temporary one that exists only while a case runs, so the table
// cannot hold its path and uses a marker instead.
std::filesystem::path Expand(const std::string& text, const std::filesystem::path& exe)
{
    return text == "<exe>" ? exe : std::filesystem::path(text);
}

TEST(ProgramFolderTest, ChoosesByBuildEnvironmentAndFiles)
{
    using enum ProgramFolderSource;
    const std::vector<FolderCase> cases{
        {"portable copy", false, false, {{"HOME", "/home/u"}}, "<exe>", ExecutableFolder},
        {"portable copy ignores XDG", false, false, {{"XDG_DATA_HOME", "/x"}}, "<exe>", ExecutableFolder},
        {"portable copy, GETSORENTA_HOME", false, false, {{"GETSORENTA_HOME", "/srv/tv"}}, "/srv/tv", Environment},
        {"installed, default data folder", true, false, {{"HOME", "/home/u"}}, "/home/u/.local/share/GetSorenta",
         UserDataFolder},
        {"installed, XDG_DATA_HOME", true, false, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data/u/"}},
         "/data/u/GetSorenta", UserDataFolder},
        {"installed, relative XDG_DATA_HOME is ignored", true, false,
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, "/home/u/.local/share/GetSorenta", UserDataFolder},
        {"installed, empty XDG_DATA_HOME", true, false, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}},
         "/home/u/.local/share/GetSorenta", UserDataFolder},
        {"installed, no HOME: the account's home", true, false, {}, "/home/account/.local/share/GetSorenta",
         UserDataFolder},
        {"installed with a settings file beside it", true, true, {{"HOME", "/home/u"}}, "<exe>", ExecutableFolder},
        {"installed, GETSORENTA_HOME wins over the settings file", true, true,
         {{"HOME", "/home/u"}, {"GETSORENTA_HOME", "/srv/tv"}}, "/srv/tv", Environment},
        {"GETSORENTA_HOME relative to the working folder", true, false, {{"GETSORENTA_HOME", "tv"}},
         (std::filesystem::current_path() / "tv").string(), Environment},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a settings file written for one cannot change the
        // choice in the next.
        TempFolder exe;
        if (c.settingsBesideExecutable)
            WriteFileBytes(SettingsFilePath(exe.path()), "[Past]\r\n");
        const ProgramFolderInputs inputs{
            c.installed, exe.path(),
            [&c](std::string_view name) {
                // An unset variable reads as an empty string, the same as one set to nothing. That
                // is why an empty XDG_DATA_HOME falls back to the folder under HOME.
                const auto found = c.environment.find(std::string(name));
                return found != c.environment.end() ? found->second : std::string();
            },
            [] { return std::filesystem::path("/home/account"); }};
        const ProgramFolderChoice choice = ChooseProgramFolder(inputs);
        EXPECT_EQ(choice.folder, Expand(c.expected, exe.path()));
        // The source is checked as well as the path, because PrepareProgramFolder depends on it.
        EXPECT_EQ(choice.source, c.source);
    }
}

TEST(ProgramFolderTest, AFolderNamedLikeTheSettingsFileIsNoSettingsFile)
{
    TempFolder exe;
    // A directory stands where the settings file would be. A test for mere existence would take it
    // for the file and choose the executable's folder.
    std::filesystem::create_directory(SettingsFilePath(exe.path()));
    // No function for the account's home is given; HOME is set, so the choice has no need of it.
    const ProgramFolderChoice choice = ChooseProgramFolder(
        {true, exe.path(), [](std::string_view name) { return name == "HOME" ? std::string("/h") : std::string(); },
         nullptr});
    EXPECT_EQ(choice.source, ProgramFolderSource::UserDataFolder);
}

TEST(ProgramFolderTest, OnlyTheUserDataFolderIsCreated)
{
    TempFolder tmp;
    // The parent "data" does not exist either, so the whole path has to be created, not just its
    // last folder.
    PrepareProgramFolder({tmp / "data" / "GetSorenta", ProgramFolderSource::UserDataFolder});
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "data" / "GetSorenta"));
    // A folder named by the environment or beside the executable is left as it is, so a mistyped
    // path does not turn into a new empty folder.
    PrepareProgramFolder({tmp / "elsewhere", ProgramFolderSource::Environment});
    PrepareProgramFolder({tmp / "exe", ProgramFolderSource::ExecutableFolder});
    EXPECT_FALSE(std::filesystem::exists(tmp / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "exe"));
}

}  // namespace
}  // namespace sorenta
