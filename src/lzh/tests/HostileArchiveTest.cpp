// The hostile archives of tests/data/lzh/hostile (its README says what each one tries), extracted as
// the import from media extracts them.
#include "files/FileLayer.h"
#include "lzh/Unlha.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace sorenta {
namespace {

const std::filesystem::path kHostile = std::filesystem::path(GETSORENTA_LZH_TEST_DATA) / "hostile";

struct HostileCase {
    const char* archive;
    bool succeeds;
    std::set<std::string> written;  // what the folder holds afterwards besides the two files it held
};

const HostileCase kCases[] = {
    // liblhasa turns "/" inside a file name into "_"; backslashes leave only the last segment.
    {"dotdot-slash.lzh", true, {".._x", "ok.htm"}},
    {"absolute-name.lzh", true, {"_abs", "ok.htm"}},
    {"backslash-dotdot-inside.lzh", true, {"b", "ok.htm"}},
    {"backslash-dotdot-up.lzh", true, {"c", "ok.htm"}},
    {"dotdot-only.lzh", true, {"ok.htm"}},
    {"symlink-out.lzh", true, {"ok.htm"}},
    {"directory.lzh", true, {"ok.htm"}},
    {"nul-in-name.lzh", true, {"ok.htm"}},
    {"level0-backslash-up.lzh", true, {"up0", "ok.htm"}},
    {"level1-nul-in-extension-name.lzh", true, {"ok.htm"}},
    {"level1-extension-name.lzh", true, {"ext2", "ok.htm"}},
    {"crc-mismatch.lzh", false, {"ok.htm"}},
    {"cut-off.lzh", false, {"ok.htm"}},
    {"not-an-archive.lzh", false, {}},
};

TEST(HostileArchive, WritesOnlyOrdinaryFilesInsideTheFolder)
{
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.archive);
        TempFolder temp;
        const std::filesystem::path store = temp / "box" / "store";
        WriteFileBytes(store / "earlier.htm", "the earlier page");
        WriteFileBytes(store / "bad.htm", "the earlier bad.htm");

        const lzh::ArchiveResult result = RunArchiver(kHostile / c.archive, store, ArchiveOperation::kExtractFolder);
        EXPECT_EQ(result.code == lzh::kArchiveOk, c.succeeds) << result.report;
        EXPECT_FALSE(result.report.empty());

        std::set<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
            if (entry.path() == temp / "box" || entry.path() == store)
                continue;
            EXPECT_EQ(entry.path().parent_path(), store) << entry.path();
            EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
            EXPECT_FALSE(IsProgramTemporaryName(entry.path().filename().string())) << entry.path();
            written.insert(entry.path().filename().string());
        }
        std::set<std::string> expected = c.written;
        expected.insert({"earlier.htm", "bad.htm"});
        EXPECT_EQ(written, expected);
        // A member that fails its checks leaves the file of its name as it was.
        EXPECT_EQ(ReadFileBytes(store / "bad.htm"), "the earlier bad.htm");
        EXPECT_EQ(ReadFileBytes(store / "earlier.htm"), "the earlier page");
        if (c.written.contains("ok.htm")) {
            EXPECT_EQ(ReadFileBytes(store / "ok.htm"), "fine");
        }
    }
    TempFolder temp;
    ASSERT_EQ(RunArchiver(kHostile / "backslash-dotdot-inside.lzh", temp.path(), ArchiveOperation::kExtractFolder).code,
              lzh::kArchiveOk);
    EXPECT_EQ(ReadFileBytes(temp / "b"), "backslashes");
}

// Every archive of the folder is tried above and said in the README what it tries.
TEST(HostileArchive, EveryArchiveIsTriedAndDescribed)
{
    const std::string readme = ReadFileBytes(kHostile / "README");
    std::set<std::string> tried;
    for (const HostileCase& c : kCases)
        tried.insert(c.archive);
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kHostile)) {
        if (entry.path().extension() != ".lzh")
            continue;
        const std::string name = entry.path().filename().string();
        found.insert(name);
        EXPECT_NE(readme.find("\n" + name + " - "), std::string::npos) << name;
    }
    EXPECT_EQ(found, tried);
}

}  // namespace
}  // namespace sorenta
