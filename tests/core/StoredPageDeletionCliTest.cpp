/*
 * Runs the delete command inside the test process against a temporary home and checks the exit
 * status, the printed message and the files left. The fixture stores the pages and RunDelete
 * builds the argument list. Status 0 stands for success, including nothing to delete, 1 for a file
 * that could not be deleted and 2 for wrong arguments.
 */
#include "model/ListingStore.h"
#include "files/FileSystem.h"
#include "support/RunCliInProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sorenta {
namespace {

struct CliResult {
    int status = -1;
    std::string out;
};

// Runs getsorenta-cli --home HOME delete ARGUMENTS (words split at blanks, as the shell would).
CliResult RunDelete(const std::filesystem::path& home, const std::string& arguments)
{
    // The home path goes in as one word and only the arguments are split, so a blank in the path
    // does no harm.
    std::vector<std::string> words{"--home", home.string(), "delete"};
    std::istringstream split(arguments);
    for (std::string word; split >> word;)
        words.push_back(word);
    const ProcessResult run = RunCliInProcess(words);
    return {run.status, run.out};
}

class StoredPageDeletionCliTest : public ::testing::Test {
protected:
    void StorePage(RegionIndex region, const Date& date)
    {
        WriteFileBytes(HtmlFolder(home.path()) / LocalPageName(0, region, date), "<html>");
    }
    std::size_t StoredCount() const { return ListOrdinaryFiles(HtmlFolder(home.path())).size(); }

    TempFolder home;
};

TEST_F(StoredPageDeletionCliTest, EachRuleAndNothingToDelete)
{
    StorePage(8, {2003, 11, 4});
    StorePage(25, {2003, 11, 5});
    StorePage(8, {2003, 11, 6});
    StorePage(8, {2099, 1, 1});

    // The given day is included: the pages of 11/04 and 11/05 go, those of 2003/11/06 and 2099
    // stay.
    CliResult result = RunDelete(home.path(), "--until 2003/11/05");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2 個のファイルを削除しました\n");
    EXPECT_EQ(StoredCount(), 2u);

    result = RunDelete(home.path(), "--until 2003/11/05");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "削除するファイルがありません\n");

    // 2003 is long before the day before yesterday; 2099 is not.
    result = RunDelete(home.path(), "--old");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "1 個のファイルを削除しました\n");
    EXPECT_TRUE(FileExists(HtmlFolder(home.path()) / "0820990101.htm"));

    result = RunDelete(home.path(), "--all");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(StoredCount(), 0u);
    result = RunDelete(home.path(), "--all");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "削除するファイルがありません\n");
}

TEST_F(StoredPageDeletionCliTest, BadArgumentsAreUsageErrors)
{
    StorePage(8, {2003, 11, 4});
    // Covers no rule, a missing date, a date that does not exist, two rules at once and an unknown
    // option.
    for (const char* arguments : {"", "--until", "--until 2003/02/30", "--old --all", "--everything"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunDelete(home.path(), arguments).status, 2);
    }
    // A usage error must be found before anything is deleted.
    EXPECT_EQ(StoredCount(), 1u);
}

TEST_F(StoredPageDeletionCliTest, AFileThatCannotBeDeletedIsReportedAsAFailure)
{
    StorePage(8, {2003, 11, 4});
    StorePage(8, {2003, 11, 5});
    // Leaves one of the two pages read-only; the other must still be deleted, and only that one is
    // counted.
    std::filesystem::permissions(HtmlFolder(home.path()) / "0820031104.htm", std::filesystem::perms::owner_read);
    const CliResult result = RunDelete(home.path(), "--all");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "1 個のファイルを削除しました\n");
    EXPECT_EQ(StoredCount(), 1u);
}

}  // namespace
}  // namespace sorenta
