/*
 * Runs the rewrite command in process, with the page given either on standard input or as a file.
 * Without an output file the section goes to standard output and the image paths go to the error
 * stream, one per line. With one, the tests check what is left in the folder after success and
 * after failure.
 */
#include "support/RunCliInProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sorenta {
namespace {

using namespace std::string_literals;

class RewriteCliTest : public ::testing::Test {
protected:
    ProcessResult Rewrite(std::vector<std::string> arguments, const std::string& input = {})
    {
        arguments.insert(arguments.begin(), {"--home", home.path().string(), "rewrite"});
        return RunCliInProcess(arguments, input);
    }
    std::vector<std::string> FilesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    TempFolder home;
};

TEST_F(RewriteCliTest, ZeroBytesOfThePageReachNeitherSectionNorPaths)
{
    // The s suffix keeps the zero bytes in the input; a plain literal would end at the first one.
    const ProcessResult r = Rewrite({"--first"}, "a\0b<img src=\"/x\0y/z.gif\">\0"s);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ab<IMG SRC=\"../image/z.gif\">");
    EXPECT_EQ(r.err, "xy/z.gif\n");
}

TEST_F(RewriteCliTest, OutputFileIsReplacedWholeOrLeftAlone)
{
    const std::filesystem::path folder = home / "out";
    std::filesystem::create_directory(folder);
    // The old content is longer than the new section, so a file overwritten without being cut
    // would show leftover bytes.
    WriteFileBytes(folder / "section.html", std::string(5000, 'o'));
    WriteFileBytes(home / "in.html", "<tr><td align=\"center\">5</td>");

    ProcessResult r = Rewrite({"--first", (home / "in.html").string(), (folder / "section.html").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(folder / "section.html"), "<tr><td align=\"center\"><A NAME=\"L5\">5</td>");
    // Nothing but the section may remain, so a helper file left behind would fail here.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"section.html"});

    r = Rewrite({"--first", (home / "in.html").string(), (home / "missing" / "section.html").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("に書き込めません"), std::string::npos) << r.err;
    // A missing output folder is an error and is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));
}

}  // namespace
}  // namespace sorenta
