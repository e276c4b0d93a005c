/*
 * Pins down, byte for byte, how a downloaded page becomes a section of the stored listing. A first
 * pass cuts the page at its markers, keeping more for the first slot than for later ones. A second
 * pass works on the cut text: it puts anchors into hour cells, points images at a local folder,
 * collects their original paths and drops zero bytes. The first test shows the second pass alone,
 * the next one the cut, and the last one how the two act together.
 */
#include "import/RewriteSlotPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorenta {
namespace {

using namespace std::string_literals;

// One page that the cut leaves whole, with the section and the image paths expected from it.
struct Pass2Case {
    const char* name;
    // A std::string, not a char pointer, because some pages contain zero bytes and must keep their
    // full length.
    std::string page;
    std::string section;
    // Paths as the page gave them, without the opening slash but with their folders; the section
    // keeps just the file name.
    std::vector<std::string> paths;
};

// Without "<META" the first slot keeps the whole page, so these pages show the anchors and images alone.
TEST(RewriteSlotPage, AnchorsImagesAndZeroBytes)
{
    // The anchor takes up to two characters after the hour cell's marker, and the cell text itself
    // stays. The first is taken even if it is "<", the second is not: "5</td>" gives L5, "123"
    // gives L12 and "<b>" gives L<b. For an image, the two characters after "IMG SRC=" are skipped
    // unseen, normally the quote and the slash, so "pic.gif" without a slash becomes ic.gif. The
    // path then runs to the next quote or the end of the text. In the zero byte cases the literal
    // is split before the 5, since \05 would be read as a single octal escape.
    const std::vector<Pass2Case> cases = {
        {"hour row with one digit", R"(<tr><td align="center">5</td><td>x</td></tr>)",
         R"(<tr><td align="center"><A NAME="L5">5</td><td>x</td></tr>)", {}},
        {"hour row with two digits", R"(<tr><td align="center">12</td>)",
         R"(<tr><td align="center"><A NAME="L12">12</td>)", {}},
        {"third character never taken", R"(<tr><td align="center">123</td>)",
         R"(<tr><td align="center"><A NAME="L12">123</td>)", {}},
        {"capital letters give the lower-case marker", R"(<TR><TD ALIGN="CENTER">7</TD>)",
         R"(<tr><td align="center"><A NAME="L7">7</TD>)", {}},
        {"mixed case", R"(<Tr><tD aLiGn="CeNtEr">9<)", R"(<tr><td align="center"><A NAME="L9">9<)", {}},
        {"single quotes are no hour cell", R"(<tr><td align='center'>5</td>)", R"(<tr><td align='center'>5</td>)", {}},
        {"hour cell at the very end", R"(<tr><td align="center">)", R"(<tr><td align="center"><A NAME="L">)", {}},
        {"one byte after the hour cell at the end", R"(<tr><td align="center">9)",
         R"(<tr><td align="center"><A NAME="L9">9)", {}},
        {"cell text that opens with a tag", R"(<tr><td align="center"><b>5)",
         R"(<tr><td align="center"><A NAME="L<b"><b>5)", {}},
        {"site image in lower case", R"(<img src="/images/ch/nhk.gif" width=10>)",
         R"(<IMG SRC="../image/nhk.gif" width=10>)", {"images/ch/nhk.gif"}},
        {"image in capitals", R"(<IMG SRC="/a/B.GIF">)", R"(<IMG SRC="../image/B.GIF">)", {"a/B.GIF"}},
        {"image path without a folder", R"(<img src="/q.gif">)", R"(<IMG SRC="../image/q.gif">)", {"q.gif"}},
        {"path without leading slash loses its first character", R"(<img src="pic.gif">)",
         R"(<IMG SRC="../image/ic.gif">)", {"ic.gif"}},
        {"two blanks before the source", R"(<img  src="/a/b.gif">)", R"(<img  src="/a/b.gif">)", {}},
        {"another attribute before the source", R"(<img border=0 src="/a/b.gif">)",
         R"(<img border=0 src="/a/b.gif">)", {}},
        {"same image twice is reported twice", R"(<img src="/m/new.gif">-<img src="/m/new.gif">)",
         R"(<IMG SRC="../image/new.gif">-<IMG SRC="../image/new.gif">)", {"m/new.gif", "m/new.gif"}},
        {"path without closing quote runs to the end", R"(<img src="/x/y.gif)", R"(<IMG SRC="../image/y.gif)",
         {"x/y.gif"}},
        {"empty path", R"(<img src="/">)", R"(<IMG SRC="../image/">)", {""}},
        {"marker at the very end", "x IMG SRC=", R"(x IMG SRC="../image/)", {""}},
        {"marker and one byte at the end", "IMG SRC=\"", R"(IMG SRC="../image/)", {""}},
        {"image right after an hour cell", R"(<tr><td align="center">IMG SRC="/p/q.gif">)",
         R"(<tr><td align="center"><A NAME="LIM">IMG SRC="../image/q.gif">)", {"p/q.gif"}},
        {"zero bytes are dropped", "a\0b\0\0c"s, "abc", {}},
        {"zero bytes in an image path", "<img src=\"/a\0b/c\0d.gif\">"s, R"(<IMG SRC="../image/cd.gif">)",
         {"ab/cd.gif"}},
        {"zero bytes in a path that runs to the end", "<img src=\"/a\0b/c\0d\0"s, R"(<IMG SRC="../image/cd)",
         {"ab/cd"}},
        {"zero byte in an hour cell's text", "<tr><td align=\"center\">\0" "5</td>"s,
         R"(<tr><td align="center"><A NAME="L5">5</td>)", {}},
        {"zero byte then '<' in an hour cell's text", "<tr><td align=\"center\">\0<"s,
         R"(<tr><td align="center"><A NAME="L"><)", {}},
        {"non-ASCII bytes pass unchanged", "\x93\x8c\x8b\x9e<i>\x82\xa0", "\x93\x8c\x8b\x9e<i>\x82\xa0", {}},
    };
    for (const Pass2Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing true matters: without "<META" a later slot would come out empty.
        const RewrittenSlot slot = RewriteSlotPage(c.page, true);
        EXPECT_EQ(slot.section, c.section);
        // Order and repetition count: an image used twice must be reported twice.
        EXPECT_EQ(slot.imagePaths, c.paths);
    }
}

// One page with both of its results, since the first slot and the later ones cut the same page
// differently.
struct CutCase {
    const char* name;
    std::string page;
    // The text before "<META", then everything from the form start to the form end, less the first
    // "<tr>" tag.
    std::string firstSection;
    // Leaves out the text before "<META" and the whole first row up to its "</tr>", which itself
    // stays.
    std::string otherSection;
};

// The marker at which the listing begins; it is kept in the section, in the page's own letter
// case.
const std::string kForm = R"(<form name="your_station">)";

TEST(RewriteSlotPage, CutsTheListingFirstAndOtherSlots)
{
    // The markers are searched for one after another, each from where the last was found: "<META",
    // form start, "<tr>", "</tr>", "</form>". That is why a form before "<META" does not count,
    // and a "</form>" ahead of the first "</tr>" is plain text. When one is missing, the later
    // ones are not used: without "<tr>" both slots run to the end of the page, past any "</form>".
    // Without "</tr>" the first slot still runs to the end, but a later slot stops where the row
    // started.
    const std::vector<CutCase> cases = {
        {"all markers",
         "<html><title>T</title><META a><meta b>nav" + kForm + "<table><tr><td>hd</td></tr><tr><td>a</td></tr></table></form>tail",
         "<html><title>T</title>" + kForm + "<table><td>hd</td></tr><tr><td>a</td></tr></table>",
         kForm + "<table></tr><tr><td>a</td></tr></table>"},
        {"markers in any letter case",
         R"(head<mEtA x>nav<FORM NAME="YOUR_STATION"><TR>r</Tr>s</FORM>t)",
         R"(head<FORM NAME="YOUR_STATION">r</Tr>s)", R"(<FORM NAME="YOUR_STATION"></Tr>s)"},
        {"no head end", kForm + "<tr>a</tr>b</form>c", kForm + "<tr>a</tr>b</form>c", ""},
        {"no form start", "head<META>body<tr>a</tr>b</form>", "head", ""},
        {"no form end", "h<META>" + kForm + "x<tr>a</tr>b<td>c", "h" + kForm + "xa</tr>b<td>c", kForm + "x</tr>b<td>c"},
        {"no row start", "h<META>" + kForm + "x</tr>y</form>z", "h" + kForm + "x</tr>y</form>z", kForm + "x</tr>y</form>z"},
        {"no row end", "h<META>" + kForm + "x<tr>a</form>b", "h" + kForm + "xa</form>b", kForm + "x"},
        {"form end before the first row end is kept", "h<META>" + kForm + "<tr>a</form>b</tr>c</form>d",
         "h" + kForm + "a</form>b</tr>c", kForm + "</tr>c"},
        {"form start before the head end does not count", "A" + kForm + "<tr>1</tr>B<META>C" + kForm + "<tr>2</tr>D</form>E",
         "A" + kForm + "<tr>1</tr>B" + kForm + "2</tr>D", kForm + "</tr>D"},
        {"row start at the very end", "h<META>" + kForm + "x<tr>", "h" + kForm + "x", kForm + "x"},
        {"row end right after the row start", "h<META>" + kForm + "<tr></tr>z</form>", "h" + kForm + "</tr>z",
         kForm + "</tr>z"},
        {"cut-off markers do not match", "h<MET", "h<MET", ""},
        {"cut-off form start", "h<META>" "<form name=\"your_statio", "h", ""},
        {"empty page", "", "", ""},
        {"zero bytes in every stretch", "a\0b<META>\0"s + kForm + "\0<tr>\0</tr>\0</form>\0"s, "ab" + kForm + "</tr>",
         kForm + "</tr>"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RewrittenSlot first = RewriteSlotPage(c.page, true);
        EXPECT_EQ(first.section, c.firstSection);
        // None of these pages holds an image, so a path reported here would come from misread
        // text.
        EXPECT_TRUE(first.imagePaths.empty());
        const RewrittenSlot other = RewriteSlotPage(c.page, false);
        EXPECT_EQ(other.section, c.otherSection);
        EXPECT_TRUE(other.imagePaths.empty());
    }
}

// The second pass works on the cut text, not on the page: what the cut joins can form a marker, and what
// follows the cut text reads as zero bytes.
TEST(RewriteSlotPage, AnchorsAndImagesWorkOnTheCutText)
{
    // In the first case, removing "<tr>" joins "<img src" and the "=" after it into a marker that
    // the page never had in one piece. A later slot finds no "</tr>" there and ends at "<img src".
    // In the second, the 5 after "</form>" lies outside the cut text, so the anchor stays a bare
    // L.
    const std::vector<CutCase> cases = {
        {"image marker joined across the skipped row start", "h<META>" + kForm + "<img src<tr>=\"/x/a.gif\">",
         "h" + kForm + R"(<IMG SRC="../image/a.gif">)", kForm + "<img src"},
        {"hour cell at the end of the cut text reads zero bytes after it",
         "<META>" + kForm + "<tr>r</tr><tr><td align=\"center\"></form>5",
         kForm + "r</tr><tr><td align=\"center\"><A NAME=\"L\">",
         kForm + "</tr><tr><td align=\"center\"><A NAME=\"L\">"},
        {"image path stops at the end of the cut text", "<META>" + kForm + "<tr>r</tr><img src=\"/a/b.gif</form>\"",
         kForm + "r</tr><IMG SRC=\"../image/b.gif", kForm + "</tr><IMG SRC=\"../image/b.gif"},
        {"head and navigation images only in the first slot",
         "<img src=\"/nav/top.gif\"><META>" + kForm + "<tr><td><img src=\"/ch/1.gif\"></td></tr>"
             "<tr><td align=\"center\">17</td><td><img src=\"/mark/new.gif\"></td></tr></form><img src=\"/f.gif\">",
         "<IMG SRC=\"../image/top.gif\">" + kForm + "<td><IMG SRC=\"../image/1.gif\"></td></tr>"
             "<tr><td align=\"center\"><A NAME=\"L17\">17</td><td><IMG SRC=\"../image/new.gif\"></td></tr>",
         kForm + "</tr><tr><td align=\"center\"><A NAME=\"L17\">17</td><td><IMG SRC=\"../image/new.gif\"></td></tr>"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RewriteSlotPage(c.page, true).section, c.firstSection);
        EXPECT_EQ(RewriteSlotPage(c.page, false).section, c.otherSection);
    }
    // The images stand in four places: before "<META", in the first row, in a later row and after
    // the form.
    const std::string page = "<img src=\"/nav/top.gif\"><META>" + kForm + "<tr><td><img src=\"/ch/1.gif\"></td></tr>"
                             "<tr><td><img src=\"/mark/new.gif\"></td></tr></form><img src=\"/f.gif\">";
    EXPECT_EQ(RewriteSlotPage(page, true).imagePaths,
              (std::vector<std::string>{"nav/top.gif", "ch/1.gif", "mark/new.gif"}));
    // A later slot reports just the image of the later row, so images from stretches that were cut
    // away are not listed. The one after the form is missing from both slots.
    EXPECT_EQ(RewriteSlotPage(page, false).imagePaths, (std::vector<std::string>{"mark/new.gif"}));
}

}  // namespace
}  // namespace sorenta
