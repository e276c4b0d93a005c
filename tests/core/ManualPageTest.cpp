/*
 * Holds the packaged manual page to the command-line tool's own help, in both directions. The help
 * is read line by line, and each usage with its description is looked up in the unescaped manual
 * text. Then the manual's command section is walked and each entry is looked up in the help. The
 * searches compare exact text, so both sides must keep the layout they rely on: two-space indents
 * in the help, .TP and .B lines in the manual.
 */
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sorenta {
namespace {

// The manual page's text as a reader sees it: roff's escapes of "-", "\" and '"' undone, font changes
// dropped.
std::string ManualText(std::string roff)
{
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (roff[i] != '\\' || i + 1 >= roff.size()) {
            text += roff[i];
            continue;
        }
        const char next = roff[++i];
        if (next == '-' || next == '\\')
            text += next;
        else if (next == 'f' && i + 1 < roff.size())
            ++i;  // \fB, \fR, \fI
        else if (roff.compare(i, 3, "(dq") == 0) {
            text += '"';
            // i stands on the parenthesis; two steps reach the q and the loop's own increment
            // passes it.
            i += 2;
        } else
            text += next;
    }
    return text;
}

TEST(ManualPageTest, ListsEveryCommandOfTheHelpWithItsDescription)
{
    const ProcessResult help = RunProgram("getsorenta-cli", {"--help"});
    ASSERT_EQ(help.status, 0);
    const std::string manual = ManualText(ReadFileBytes(std::filesystem::path(GETSORENTA_PACKAGING_DIR) / "getsorenta-cli.1"));

    // Without this heading find gives npos and substr throws, which fails the test.
    std::istringstream lines(help.out.substr(help.out.find("コマンド:\n")));
    std::string line;
    std::getline(lines, line);
    std::string usage;
    int entries = 0;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const std::size_t gap = line.find("  ", start);
        // A long usage stands alone on its line and its description follows on the next.
        if (start > 2) {
            EXPECT_NE(manual.find(".B " + usage + "\n" + line.substr(start) + "\n"), std::string::npos) << usage;
            ++entries;
            continue;
        }
        // Two spaces end the usage: in "  list  Shows" start is 2 and gap is 6, so the usage is
        // the 4 characters "list". With no gap the usage is kept for the description on the next
        // line.
        usage = line.substr(start, gap == std::string::npos ? std::string::npos : gap - start);
        if (gap == std::string::npos) {
            EXPECT_NE(manual.find(".B " + usage + "\n"), std::string::npos) << usage;
            continue;
        }
        const std::string description = line.substr(line.find_first_not_of(' ', gap));
        EXPECT_NE(manual.find(".B " + usage + "\n" + description + "\n"), std::string::npos) << usage;
        ++entries;
    }
    EXPECT_GE(entries, 10);
    // And the manual lists no command that the help does not.
    std::size_t at = manual.find("\n.SH コマンド\n");
    ASSERT_NE(at, std::string::npos);
    // When the command section is the last one, end is npos, and the loop still stops because a
    // failed find is not less than npos.
    const std::size_t end = manual.find("\n.SH ", at + 1);
    int listed = 0;
    while ((at = manual.find("\n.TP\n.B ", at + 1)) < end) {
        // The searched mark "\n.TP\n.B " is 8 characters long, so the entry's text starts at + 8
        // and runs to the line's end.
        const std::string entry = manual.substr(at + 8, manual.find('\n', at + 8) - at - 8);
        EXPECT_NE(help.out.find("  " + entry), std::string::npos) << entry;
        ++listed;
    }
    EXPECT_GE(listed, entries);
}

}  // namespace
}  // namespace sorenta
