/*
 * Tests two small helpers: a sorted list insert that refuses repeated texts, and file functions
 * that look at directory entries. The list function returns whether it added the text, so callers
 * can tell a new entry from a known one.
 */
#include "model/AddListItemUnique.h"
#include "files/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorenta {
namespace {

TEST(AddListItemUniqueTest, KeepsOrderIgnoresCaseAndPrefixesOfEntries)
{
    std::vector<std::string> list;
    EXPECT_TRUE(AddListItemUnique(list, "images/ch/nhk.gif"));
    EXPECT_TRUE(AddListItemUnique(list, "images/a.gif"));
    EXPECT_FALSE(AddListItemUnique(list, "images/A.GIF"));
    EXPECT_FALSE(AddListItemUnique(list, "images/ch/nhk.gif"));
    // A text that is the beginning of an entry is not added ...
    EXPECT_FALSE(AddListItemUnique(list, "images/ch/nh"));
    // ... but an entry that is the beginning of the text does not stop it.
    EXPECT_TRUE(AddListItemUnique(list, "images/ch/nhk.gif2"));
    EXPECT_TRUE(AddListItemUnique(list, "Images/B.gif"));
    const std::vector<std::string> expected{"images/a.gif", "Images/B.gif", "images/ch/nhk.gif", "images/ch/nhk.gif2"};
    EXPECT_EQ(list, expected);
}

TEST(AddListItemUniqueTest, DatesSortInDateOrder)
{
    std::vector<std::string> list;
    // Month and day are padded with zeros, so comparing the texts gives the order of the dates;
    // the repeated 2003/11/13 is dropped.
    for (const char* date : {"2003/11/13", "2003/11/05", "2003/11/13", "2003/12/01", "2003/11/12"})
        AddListItemUnique(list, date);
    EXPECT_EQ(list, (std::vector<std::string>{"2003/11/05", "2003/11/12", "2003/11/13", "2003/12/01"}));
}

TEST(FileSystemTest, FileExistsAndOrdinaryFiles)
{
    TempFolder folder;
    WriteFileBytes(folder / "0820031113.htm", "x");
    WriteFileBytes(folder / ".hidden", "x");
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_symlink(folder / "0820031113.htm", folder / "link.htm");

    EXPECT_TRUE(FileExists(folder / "0820031113.htm"));
    EXPECT_TRUE(FileExists(folder / "sub"));
    EXPECT_FALSE(FileExists(folder / "0820031114.htm"));
    std::filesystem::create_symlink(folder / "gone", folder / "dangling");
    EXPECT_TRUE(FileExists(folder / "dangling")) << "a directory search finds the entry itself";

    std::vector<std::string> names = ListOrdinaryFiles(folder.path());
    // The hidden file, the folder and both links are left out.
    EXPECT_EQ(names, std::vector<std::string>{"0820031113.htm"});
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ListOrdinaryFiles(folder / "missing").empty());
}

}  // namespace
}  // namespace sorenta
