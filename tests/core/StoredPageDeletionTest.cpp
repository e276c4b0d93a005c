/*
 * Checks how stored pages are listed and deleted under a temporary home. The usual path has three
 * steps: ListStoredPages takes the names and dates, LastDeletedDate turns a rule into the last
 * date to delete, and DeleteListedPages removes the listed files up to that date and returns how
 * many went. DeletePagesBefore does the start-up clean-up in one call, without a list. The tests
 * compare the files left in the html folder with the expected set.
 */
#include "model/ListingStore.h"
#include "files/FileSystem.h"
#include "store/StoredPageDeletion.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace sorenta {
namespace {

class StoredPageDeletionTest : public ::testing::Test {
protected:
    void Store(const std::string& name) { WriteFileBytes(HtmlFolder(home.path()) / name, "<html>" + name); }
    void StorePage(RegionIndex region, const Date& date) { Store(LocalPageName(0, region, date)); }

    // A set, so the order in which the folder lists its files does not matter.
    std::set<std::string> Remaining() const
    {
        const std::vector<std::string> names = ListOrdinaryFiles(HtmlFolder(home.path()));
        return {names.begin(), names.end()};
    }

    TempFolder home;
};

TEST_F(StoredPageDeletionTest, ListsEveryFileAndEachDateOnceSorted)
{
    // Three regions share 2003/11/13, which must appear once among the dates, and the pages are
    // not stored in date order.
    StorePage(8, {2003, 11, 13});
    StorePage(25, {2003, 11, 13});
    StorePage(1, {2003, 11, 13});
    StorePage(8, {2003, 11, 5});
    StorePage(47, {2004, 1, 2});
    Store("readme.txt");
    std::filesystem::create_directories(HtmlFolder(home.path()) / "0820031201.htm");  // a folder, not a page

    const StoredPages pages = ListStoredPages(home.path());
    EXPECT_EQ(pages.dates, (std::vector<std::string>{"2003/11/05", "2003/11/13", "2004/01/02"}));
    // Only the names are sorted here; the dates are compared as they come, so ListStoredPages has
    // to sort them itself. "readme.txt" is listed as a file but adds no date.
    std::vector<std::string> names = pages.fileNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0120031113.htm", "0820031105.htm", "0820031113.htm",
                                               "2520031113.htm", "4720040102.htm", "readme.txt"}));
}

TEST_F(StoredPageDeletionTest, MissingOrEmptyFolderListsNothing)
{
    // The html folder does not exist yet at this point, and that gives an empty list, not an
    // error.
    EXPECT_TRUE(ListStoredPages(home.path()).fileNames.empty());
    std::filesystem::create_directories(HtmlFolder(home.path()));
    const StoredPages pages = ListStoredPages(home.path());
    EXPECT_TRUE(pages.fileNames.empty());
    EXPECT_TRUE(pages.dates.empty());
}

TEST_F(StoredPageDeletionTest, LastDeletedDateOfEachRule)
{
    const Date today{2003, 11, 13};
    // No date means no limit, so files without a date in their name go too.
    EXPECT_EQ(LastDeletedDate(DeletionRule::All, today, {2003, 11, 5}), std::nullopt);
    // The result is the last day that is deleted: two days before the 13th is the 11th, so
    // yesterday stays. The chosen date plays no part in this rule.
    EXPECT_EQ(LastDeletedDate(DeletionRule::BeforeYesterday, today, {2003, 11, 5}), (Date{2003, 11, 11}));
    EXPECT_EQ(LastDeletedDate(DeletionRule::UpToDate, today, {2003, 11, 5}), (Date{2003, 11, 5}));
    // Across a month and a year.
    EXPECT_EQ(LastDeletedDate(DeletionRule::BeforeYesterday, {2004, 1, 1}, {}), (Date{2003, 12, 30}));
}

TEST_F(StoredPageDeletionTest, EachRuleDeletesItsPagesOfEveryRegion)
{
    struct Case {
        const char* what;
        DeletionRule rule;
        Date chosen;
        // What must be left in the html folder once the rule has been applied.
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"before yesterday on 2003/11/13", DeletionRule::BeforeYesterday, {},
         {"0820031112.htm", "2520031112.htm", "0820031113.htm", "0820031125.htm", "notes.txt"}},
        {"up to 2003/11/05, the chosen day included", DeletionRule::UpToDate, {2003, 11, 5},
         {"0820031111.htm", "2520031111.htm", "0820031112.htm", "2520031112.htm", "0820031113.htm",
          "0820031125.htm", "notes.txt"}},
        {"all, dated or not", DeletionRule::All, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with no pages, or those kept by the case before would be counted again.
        std::filesystem::remove_all(HtmlFolder(home.path()));
        for (const Date& date : {Date{2003, 10, 31}, Date{2003, 11, 5}, Date{2003, 11, 11}, Date{2003, 11, 12}}) {
            StorePage(8, date);
            StorePage(25, date);
        }
        StorePage(8, {2003, 11, 13});
        StorePage(8, {2003, 11, 25});
        Store("notes.txt");
        // Lies outside the html folder and must survive even the rule that deletes everything.
        WriteFileBytes(ImageFolder(home.path()) / "logo.gif", "GIF89a");

        const StoredPages pages = ListStoredPages(home.path());
        const int deleted = DeleteListedPages(home.path(), pages.fileNames,
                                              LastDeletedDate(c.rule, {2003, 11, 13}, c.chosen));
        EXPECT_EQ(Remaining(), c.kept);
        // Of the eleven files stored, the first rule keeps five and deletes six, the second keeps
        // seven and deletes four, and the last deletes all eleven.
        EXPECT_EQ(deleted, static_cast<int>(pages.fileNames.size() - c.kept.size()));
        EXPECT_TRUE(FileExists(ImageFolder(home.path()) / "logo.gif"));
    }
}

TEST_F(StoredPageDeletionTest, OnlyTheListedNamesAreDeleted)
{
    StorePage(8, {2003, 11, 1});
    const StoredPages pages = ListStoredPages(home.path());
    StorePage(25, {2003, 11, 1});  // appears after the listing
    // Even without a date limit the deletion goes by the list given, not by a new look at the
    // folder, so a page that arrived in between stays.
    EXPECT_EQ(DeleteListedPages(home.path(), pages.fileNames, std::nullopt), 1);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"2520031101.htm"}));
}

TEST_F(StoredPageDeletionTest, UndeletableFilesAreSkippedAndTheRestGoes)
{
    StorePage(8, {2003, 11, 1});
    StorePage(8, {2003, 11, 2});
    StorePage(8, {2003, 11, 3});
    const std::filesystem::path readOnly = HtmlFolder(home.path()) / "0820031102.htm";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::vector<std::string> names = ListStoredPages(home.path()).fileNames;
    std::sort(names.begin(), names.end());
    // Together with the next insertion the order becomes 09, 01, 01, 02, 03 by the first four
    // digits' region and last day, so failures come before, between and after the files that can
    // go.
    names.insert(names.begin() + 1, "0820031101.htm");  // listed twice: gone the second time
    names.insert(names.begin(), "0920031101.htm");      // never there

    // Only files really removed are counted: the pages of the 1st and the 3rd. The missing,
    // repeated and read-only entries add nothing and do not end the loop.
    EXPECT_EQ(DeleteListedPages(home.path(), names, std::nullopt), 2);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"0820031102.htm"}));
}

TEST_F(StoredPageDeletionTest, NamesThatAreNotPlainFileNamesAreNeverFollowed)
{
    WriteFileBytes(home.path() / "0820031101.htm", "outside the html folder");
    WriteFileBytes(home / "iniSRT_V.ini", "[Past]\r\n");
    std::filesystem::create_directories(HtmlFolder(home.path()));
    // Joined to the html folder, the first two names would lead to the files just written in the
    // home folder, so a name with a path in it has to be refused rather than resolved.
    EXPECT_EQ(DeleteListedPages(home.path(), {"../0820031101.htm", "../iniSRT_V.ini", "..", "."}, std::nullopt), 0);
    EXPECT_TRUE(FileExists(home.path() / "0820031101.htm"));
    EXPECT_TRUE(FileExists(home.path() / "iniSRT_V.ini"));
}

TEST_F(StoredPageDeletionTest, StartUpCleanUpKeepsYesterdayAndLater)
{
    for (int day = 9; day <= 14; ++day)
        StorePage(8, {2003, 11, day});
    Store("x.htm");
    // The date given here is the first one kept, unlike the inclusive limit of DeleteListedPages:
    // with the 12th, the pages of the 9th, 10th and 11th go. "x.htm" has no date in its name and
    // stays.
    EXPECT_EQ(DeletePagesBefore(home.path(), Date{2003, 11, 13}.AddDays(-1)), 3);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"0820031112.htm", "0820031113.htm", "0820031114.htm", "x.htm"}));
    // A second run with the same limit finds nothing more to delete.
    EXPECT_EQ(DeletePagesBefore(home.path(), {2003, 11, 12}), 0);
}

}  // namespace
}  // namespace sorenta
