/*
 * Checks that temporaries left by killed runs are removed while those of live writers stay. A
 * writer holds a lock on its temporary for as long as it has the file open; the sweep takes a
 * matching file without such a lock for a leftover. The first tests call the sweep and the lock
 * directly. The last one stops real runs of the tool at their first temporary, sweeps around them,
 * kills them, and lets a following command clean up.
 */
#include "ImportTestSite.h"
#include "model/ListingStore.h"
#include "model/SettingsFile.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "files/FileLayer.h"
#include "files/TemporaryFiles.h"
#include "support/RunCliInProcess.h"
#include "support/RunProcess.h"
#include "support/StoppedRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorenta {
namespace {

// Returns the names that match the program's pattern, whatever kind of entry they belong to; a
// folder that does not exist gives an empty list.
std::vector<std::string> TemporariesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder))
        return names;
    for (const std::string& name : SortedFolderEntries(folder))
        if (IsProgramTemporaryName(name))
            names.push_back(name);
    return names;
}

TEST(StaleTemporaries, OnlyUnheldRegularFilesWithTheProgramsPatternAreRemoved)
{
    TempFolder folder;
    // Apart from the ordinary page, each name just misses the pattern: a suffix that is too short,
    // text in front, an extension behind, or another prefix.
    const std::vector<std::string> kept{"page.htm", ".gstmp-abc", "x.gstmp-abcdef", ".gstmp-abcdef.htm", ".copy-abcdef"};
    for (const std::string& name : kept)
        WriteFileBytes(folder / name, "keep");
    WriteFileBytes(folder / ".gstmp-Stale1", "left by a killed run");
    WriteFileBytes(folder / ".gstmp-Stale2", "");
    std::filesystem::create_directory(folder / ".gstmp-Folder");
    WriteFileBytes(folder / "elsewhere", "target of a link");
    // The link has a matching name but is no regular file, so neither it nor its target may be
    // removed.
    std::filesystem::create_symlink(folder / "elsewhere", folder / ".gstmp-Link01");
    WriteFileBytes(folder / "sub" / ".gstmp-Nested", "only the folder itself is swept");

    // A writer of this process holds its temporary as any other process's writer does.
    ReplacingFile live(folder / "page.htm", FileSync::kNone, ReplacedPermissions::kOrdinary);
    ASSERT_TRUE(live.IsOpen());
    ASSERT_TRUE(live.Append("new"));
    const std::vector<std::string> before = TemporariesIn(folder.path());

    // The count covers the two files Stale1 and Stale2; an empty leftover is removed like a filled
    // one.
    EXPECT_EQ(RemoveStaleTemporaries(folder.path()), 2);
    std::vector<std::string> remaining = TemporariesIn(folder.path());
    EXPECT_EQ(remaining.size(), 3u);  // the folder, the link and the live writer's temporary
    for (const char* name : {".gstmp-Stale1", ".gstmp-Stale2"})
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    // page.htm still has its old text here, since what the live writer appended stays in its
    // temporary until the commit.
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFileBytes(folder / name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".gstmp-Folder"));
    EXPECT_EQ(ReadFileBytes(folder / "elsewhere"), "target of a link");
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / ".gstmp-Nested"));

    // The commit needs the temporary, so its success shows that the sweep left the file usable.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadFileBytes(folder / "page.htm"), "new");
    EXPECT_EQ(RemoveStaleTemporaries(folder / "missing"), 0);
}

TEST(StaleTemporaries, AWriterWhoseTemporaryWasSweptBeforeItsLockMakesAnother)
{
    TempFolder folder;
    // mkstemp writes the chosen letters over the six X in place, so it needs a buffer of its own
    // that can be changed.
    std::string name = (folder / ".gstmp-XXXXXX").string();
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(RemoveStaleTemporaries(folder.path()), 1);  // not locked yet: taken for a leftover
    // The descriptor is still open, but its name is gone from the folder. A lock on it would
    // protect nothing, so the call reports failure and the writer has to start again with a new
    // file.
    EXPECT_FALSE(LockNewTemporary(fd, name));
    ::close(fd);

    std::string kept = (folder / ".gstmp-XXXXXX").string();
    const int keptFd = mkstemp(kept.data());
    ASSERT_GE(keptFd, 0);
    EXPECT_TRUE(LockNewTemporary(keptFd, kept));
    EXPECT_EQ(RemoveStaleTemporaries(folder.path()), 0);
    ::close(keptFd);
    // Closing the descriptor gave up the lock, so the same file now counts as a leftover.
    EXPECT_EQ(RemoveStaleTemporaries(folder.path()), 1);
}

constexpr RegionIndex kTokyo = 8;

// Keeps two homes, one with pages and images to export and one to import into, so that both
// directions can be interrupted.
class KilledRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* page : {"0820261229.htm", "0820261230.htm", "0120261230.htm"})
            WriteFileBytes(HtmlFolder(home.path()) / page, std::string(200000, 'p'));
        for (const char* image : {"nhk.gif", "koe.gif"})
            WriteFileBytes(ImageFolder(home.path()) / image, "GIF89a" + std::string(image));
        std::filesystem::create_directories(HtmlFolder(reader.path()));
        std::filesystem::create_directories(ImageFolder(reader.path()));
    }

    ProcessResult Cli(const TempFolder& folder, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--home", folder.path().string()});
        return RunCliInProcess(arguments);
    }

    void SetCompressed(bool compressed)
    {
        // Both homes get the same setting, because one writes the media and the other reads it in
        // the same case.
        for (const TempFolder* folder : {&home, &reader})
            WriteSetting(SettingsFile(SettingsFilePath(folder->path())), SettingKey::CompressTransfer, compressed ? "1" : "0");
    }

    TempFolder home;    // a filled store
    TempFolder reader;  // an empty store that reads the media
    TempFolder usb;
    TempFolder scratch;
};

// Each run, stopped at its first temporary and killed there, leaves it; the next run that writes the
// folder removes it, while a sweep during the stopped run leaves the temporaries it holds alone.
TEST_F(KilledRunTest, TheNextRunRemovesWhatAKilledRunLeft)
{
    testing::TestSite site;
    WriteSetting(SettingsFile(SettingsFilePath(reader.path())), SettingKey::ListingsSite, site.Root());
    const Date today{2026, 12, 30};
    const SettingsFile readerSettings(SettingsFilePath(reader.path()));
    // A full day is fetched in slots, so the site needs a page for each start hour; the root is
    // cut off because the site is keyed by the path alone.
    for (int hour : SlotStartHours)
        site.Set(SitePageAddress(readerSettings, kTokyo, today, hour).substr(site.Root().size()),
                 testing::MakeSlotPage(hour, {"images/ch/nhk.gif"}));
    site.Set("/images/ch/nhk.gif", testing::MakeImage("nhk"));

    const std::string media = (usb / "Lumadata").string();
    const std::vector<std::string> import{"import", "--region", "8", "--today", "2026/12/30"};
    // killed is the command that gets interrupted, next the one that must clean up after it.
    // folders lists where the temporaries may lie and where none may remain.
    struct Case {
        const char* name;
        bool compressed;
        bool readsMedia;  // a copy on the media is made first, and reader runs
        std::vector<std::string> killed;
        std::vector<std::string> next;
        std::vector<std::filesystem::path> folders;
    };
    const std::vector<std::filesystem::path> usbFolders{usb / "Lumadata", usb / "Lumadata" / "html",
                                                        usb / "Lumadata" / "image"};
    const std::vector<std::filesystem::path> readerStore{HtmlFolder(reader.path()), ImageFolder(reader.path())};
    const Case cases[] = {
        // First, while the reading store is empty (a stored day is not fetched again).
        {"import", false, false, import, import, readerStore},
        {"plain export", false, false, {"media-export", usb.path().string()}, {"media-export", usb.path().string()}, usbFolders},
        {"compressed export", true, false, {"media-export", usb.path().string()}, {"media-export", usb.path().string()}, usbFolders},
        {"plain import from media", false, true, {"media-import", media}, {"media-import", media}, readerStore},
        {"compressed import from media", true, true, {"media-import", media}, {"media-import", media}, readerStore},
        {"deletion", false, true, {"media-import", media}, {"delete", "--all"}, {HtmlFolder(reader.path())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCompressed(c.compressed);
        // Removes the copy of the previous case, so every case starts with media in a known state.
        std::filesystem::remove_all(usb / "Lumadata");
        if (c.readsMedia) {
            ASSERT_EQ(Cli(home, {"media-export", usb.path().string()}).status, 0);
        }
        // Imports run in the reading home, exports in the filled one; the follow-up command must
        // use the same home to meet the leftovers.
        const TempFolder& runner = c.readsMedia || c.killed == import ? reader : home;

        std::vector<std::string> arguments{"--home", runner.path().string()};
        arguments.insert(arguments.end(), c.killed.begin(), c.killed.end());
        StoppedRun run(arguments, scratch / "err");
        ASSERT_TRUE(run.Stopped()) << ReadFileBytes(scratch / "err");
        std::vector<std::filesystem::path> held;
        // The stopped run names each temporary it holds on its error stream, one line each behind
        // a fixed prefix; other lines are skipped.
        std::istringstream lines(ReadFileBytes(scratch / "err"));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(kStoppedAtTemporary))
                held.emplace_back(line.substr(kStoppedAtTemporary.size()));
        ASSERT_FALSE(held.empty());
        for (const std::filesystem::path& temporary : held)
            EXPECT_NE(std::find(c.folders.begin(), c.folders.end(), temporary.parent_path()), c.folders.end()) << temporary;
        // The stopped process still has its locks, so this sweep must pass over its files.
        for (const std::filesystem::path& folder : c.folders)
            RemoveStaleTemporaries(folder);
        for (const std::filesystem::path& temporary : held)
            EXPECT_TRUE(std::filesystem::exists(temporary)) << temporary << " of a live run was removed";

        run.Kill();
        // A killed process does no cleaning up of its own. If the files were gone already, the
        // check after the next command would prove nothing.
        for (const std::filesystem::path& temporary : held)
            ASSERT_TRUE(std::filesystem::exists(temporary)) << temporary;
        const ProcessResult next = Cli(runner, c.next);
        EXPECT_EQ(next.status, 0) << next.err;
        // Not just the files noted above must be gone: no temporary at all may remain, including
        // any made by the follow-up command itself.
        for (const std::filesystem::path& folder : c.folders)
            EXPECT_EQ(TemporariesIn(folder), std::vector<std::string>{}) << folder;
    }
}

}  // namespace
}  // namespace sorenta
