/*
 * Checks how files are replaced through short-lived temporary names: which names count as such
 * temporaries, and what a replacement leaves behind when it succeeds, fails or is dropped. Each of
 * the file tests builds its own TempFolder, runs ReplacingFile or one of the copying, linking and
 * writing helpers on it, and reads the target back. Several also list the whole folder, so a
 * forgotten temporary fails a test just as wrong bytes do.
 */
#include "files/AtomicFile.h"
#include "files/FileLayer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {
namespace {

TEST(ProgramTemporaryName, IsThePrefixAndSixLettersOrDigits)
{
    // The near misses each break one part of the pattern: five or seven characters instead of six,
    // a hyphen among them, no leading dot, nothing after the prefix, an extension after the six,
    // or another prefix.
    const struct {
        std::string_view name;
        bool temporary;
    } cases[] = {
        {".gstmp-a1B2c3", true},    {".gstmp-ZZZZZZ", true},     {".gstmp-a1B2c", false},
        {".gstmp-a1B2c3d", false},  {".gstmp-a1B2-3", false},    {"gstmp-a1B2c3", false},
        {".gstmp-", false},         {"image.gif", false},        {".gstmp-a1B2c3.gif", false},
        {".x.tmp-a1B2c3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramTemporaryName(c.name), c.temporary) << c.name;
}

// Every way of replacing a file, each leaving the target as given and nothing else in the folder.
TEST(ReplacingFile, EveryTemporaryIsShortAndNamedByThePattern)
{
    TempFolder folder;
    const std::string longName = std::string(251, 'n') + ".gif";  // 255 bytes, the longest a name may be
    WriteFileBytes(folder / "source", "picture");

    // The target's name already fills the 255 bytes, so a temporary named by adding to it could
    // not be created. Opening succeeds only if the temporary's name does not grow with the
    // target's.
    ReplacingFile file(folder / longName, FileSync::kNone, ReplacedPermissions::kOrdinary);
    ASSERT_TRUE(file.IsOpen());
    // Two entries, not three: the target must not exist before Commit. The dot sorts ahead of the
    // "s" of "source", which puts the temporary at index 0.
    const std::vector<std::string> during = SortedFolderEntries(folder.path());
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(IsProgramTemporaryName(during[0])) << during[0];
    ASSERT_TRUE(file.Append("bytes"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(folder / longName), "bytes");

    const std::string other = std::string(255, 'o');
    ASSERT_TRUE(CopyFileWithTimes(folder / "source", folder / other, FileSync::kNone));
    EXPECT_EQ(ReadFileBytes(folder / other), "picture");
    ASSERT_TRUE(LinkOrCopyReplacing(folder / "source", folder / longName));
    EXPECT_EQ(ReadFileBytes(folder / longName), "picture");
    ASSERT_TRUE(WriteFileAtomically(folder / other, "settings", FileSync::kFileAndFolder));
    EXPECT_EQ(ReadFileBytes(folder / other), "settings");

    EXPECT_EQ(SortedFolderEntries(folder.path()), (std::vector<std::string>{longName, other, "source"}));
}

TEST(ReplacingFile, DiscardedOrFailedLeavesTheTargetAsItWas)
{
    TempFolder folder;
    WriteFileBytes(folder / "page.html", "old");
    // The rounds share one folder. create_directory does not throw when "busy" is already there,
    // so the second and third rounds reuse it.
    for (const FileSync sync : {FileSync::kNone, FileSync::kFile, FileSync::kFileAndFolder}) {
        {
            // Goes out of scope with neither Commit nor Discard, so the destructor alone has to
            // remove the temporary.
            ReplacingFile dropped(folder / "page.html", sync, ReplacedPermissions::kKeepTarget);
            ASSERT_TRUE(dropped.Append("new"));
        }
        ReplacingFile discarded(folder / "page.html", sync, ReplacedPermissions::kKeepTarget);
        ASSERT_TRUE(discarded.Append("new"));
        discarded.Discard();
        // After Discard there is nothing left to put in place, and Commit has to say so rather
        // than report success.
        EXPECT_FALSE(discarded.Commit());
        // A target that cannot be replaced (a folder of that name): the temporary file goes too.
        std::filesystem::create_directory(folder / "busy");
        WriteFileBytes(folder / "busy" / "inside", "x");
        ReplacingFile blocked(folder / "busy", sync, ReplacedPermissions::kOrdinary);
        ASSERT_TRUE(blocked.Append("new"));
        EXPECT_FALSE(blocked.Commit());
        // Both discarded and blocked are still alive here, so their temporaries must have been
        // removed by Discard and by the failed Commit themselves, not later by the destructors.
        EXPECT_EQ(SortedFolderEntries(folder.path()), (std::vector<std::string>{"busy", "page.html"}));
        EXPECT_EQ(ReadFileBytes(folder / "page.html"), "old");
    }
}

TEST(ReplacingFile, GivesOrdinaryOrKeptPermissions)
{
    TempFolder folder;
    WriteFileBytes(folder / "kept", "old");
    // 0604 differs from what a new file gets under the common mask 022, which is 0644, so kept
    // permissions can be told from ordinary ones.
    ASSERT_EQ(chmod((folder / "kept").c_str(), 0604), 0);
    WriteFileBytes(folder / "ordinary", "old");
    ASSERT_EQ(chmod((folder / "ordinary").c_str(), 0604), 0);
    // umask can only be read by setting it. The first call returns the old mask and the second
    // puts it back before any file under test is made.
    const mode_t mask = umask(022);
    umask(mask);

    // WriteFileAtomically keeps the mode of a target that exists. For "fresh" below there is no
    // mode to keep, so the ordinary one is expected.
    ASSERT_TRUE(WriteFileAtomically(folder / "kept", "new", FileSync::kFile));
    ReplacingFile ordinary(folder / "ordinary", FileSync::kNone, ReplacedPermissions::kOrdinary);
    ASSERT_TRUE(ordinary.Append("new"));
    ASSERT_TRUE(ordinary.Commit());
    ASSERT_TRUE(WriteFileAtomically(folder / "fresh", "new", FileSync::kNone));

    struct stat status {};
    ASSERT_EQ(stat((folder / "kept").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    ASSERT_EQ(stat((folder / "ordinary").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
    ASSERT_EQ(stat((folder / "fresh").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
}

TEST(CopyFileWithTimes, KeepsTheModificationTimeAndRefusesWhatIsNoFile)
{
    TempFolder folder;
    WriteFileBytes(folder / "source", std::string(200000, 'b'));
    // The first entry is the access time, the second the modification time. Only the second is
    // checked, and its 500 nanoseconds show that the part below a second is carried over too.
    const timespec times[2] = {{1000000000, 0}, {1100000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "source").c_str(), times, 0), 0);
    WriteFileBytes(folder / "target", "old");

    ASSERT_TRUE(CopyFileWithTimes(folder / "source", folder / "target", FileSync::kFile));
    EXPECT_EQ(ReadFileBytes(folder / "target"), std::string(200000, 'b'));
    struct stat status {};
    ASSERT_EQ(stat((folder / "target").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(status.st_mtim.tv_nsec, 500);

    // Neither a missing source nor a folder as source may touch the target, which must still hold
    // the bytes of the copy above.
    EXPECT_FALSE(CopyFileWithTimes(folder / "missing", folder / "target", FileSync::kNone));
    EXPECT_FALSE(CopyFileWithTimes(folder.path(), folder / "target", FileSync::kNone));
    EXPECT_EQ(ReadFileBytes(folder / "target"), std::string(200000, 'b'));
    EXPECT_EQ(SortedFolderEntries(folder.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(LinkOrCopyReplacing, ReplacesTheTargetWithTheSourcesBytes)
{
    TempFolder folder;
    WriteFileBytes(folder / "a.gif", "picture");
    // The two names differ only in letter case and are expected to be two entries, so this needs a
    // file system that tells case apart.
    WriteFileBytes(folder / "A.GIF", "stale");
    ASSERT_TRUE(LinkOrCopyReplacing(folder / "a.gif", folder / "A.GIF"));
    EXPECT_EQ(ReadFileBytes(folder / "A.GIF"), "picture");
    EXPECT_FALSE(LinkOrCopyReplacing(folder / "missing.gif", folder / "A.GIF"));
    EXPECT_EQ(ReadFileBytes(folder / "A.GIF"), "picture");
    EXPECT_EQ(SortedFolderEntries(folder.path()), (std::vector<std::string>{"A.GIF", "a.gif"}));
}

// Two imports that overlap both link an image's other spelling to the image written last: the second
// link finds the name already linking to that very file, where a rename does nothing.
TEST(LinkOrCopyReplacing, ANameThatAlreadyLinksToTheSourceKeepsNoTemporary)
{
    TempFolder folder;
    WriteFileBytes(folder / "a.gif", "picture");
    // In the second round the rename reports success yet leaves both names in place, so the
    // temporary has to be removed separately. The folder listing shows whether it was.
    for (int writer = 0; writer < 2; ++writer) {
        SCOPED_TRACE(writer);
        ASSERT_TRUE(LinkOrCopyReplacing(folder / "a.gif", folder / "A.GIF"));
        EXPECT_EQ(ReadFileBytes(folder / "A.GIF"), "picture");
        EXPECT_EQ(SortedFolderEntries(folder.path()), (std::vector<std::string>{"A.GIF", "a.gif"}));
    }
}

}  // namespace
}  // namespace sorenta
