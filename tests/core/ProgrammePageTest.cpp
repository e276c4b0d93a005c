/*
 * Checks the reading of a listing page into programmes: columns become channels, clock times at
 * the start of a line open programmes, and each programme runs until the next one of its channel.
 * Pages are written in UTF-8 and converted before reading, and Lines turns the result into text
 * that a case can state in full. Later tests join a page to the following day through
 * ReadFirstStarts, and feed very large or broken pages to check that the limits hold.
 */
#include "programmes/ProgrammePage.h"
#include "model/ListingStore.h"
#include "text/CodePage932.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace sorenta {
namespace {

constexpr RegionIndex kRegion = 13;  // site code "tochigi"
constexpr Date kDay{2026, 12, 20};

// The address and page name let the reader make links absolute: "/prog/x.html" is taken from the
// site's root, "../p/d.html" from the page's own place under /tables/1220/GBS/.
ProgrammePageSource Source()
{
    return ProgrammePageSource{kRegion, kDay, LocalPageName(0, kRegion, kDay), "http://site.test"};
}

// Month and day are included so that a programme after midnight shows its change of date; the year
// is left out.
std::string Moment(const DateTime& moment)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d", moment.date.month, moment.date.day, moment.hour, moment.minute);
    return text;
}

// One line a programme: channel, id, start-stop, title, description, marks, detail address, hour row.
std::string Lines(const ProgrammePage& page)
{
    // Also checks the fields that are the same for every programme, so the cases need not repeat
    // them. These are EXPECT checks because ASSERT cannot be used in a function that returns a
    // value.
    std::string out;
    for (const Programme& p : page.programmes) {
        std::string marks;
        for (const std::string& mark : p.marks)
            marks += (marks.empty() ? "" : ",") + mark;
        out += p.channel + "|" + p.channelId + "|" + Moment(p.start) + "-" + Moment(p.stop) + "|" + p.title + "|"
            + p.description + "|" + marks + "|" + p.detailAddress + "|" + std::to_string(p.hour) + "\n";
        EXPECT_EQ(p.region, kRegion);
        EXPECT_EQ(p.broadcastDate, kDay);
        EXPECT_EQ(p.pageName, "1320261220.htm");
    }
    return out;
}

// The heading row of two channels, one named by its logo's alternative text, one by its text.
const std::string kHeading =
    "<table><tr><td>時</td><td><img src=\"../image/Aa-1.gif\" alt=\"Ａテレビ\"><br>1ch</td><td> B 放送 </td></tr>\n";
const std::string kB = "B 放送|ch4220e694bee98081.tochigi";

// Expected lines are ordered by start time and, at equal times, by column. The last programme of a
// channel stops at 5:00 of the next date when nothing is known of that day. Pages that cannot be
// read give a status and no lines.
struct PageCase {
    const char* what;
    std::string page;  // UTF-8, given to the reader in code page 932
    ProgrammePageStatus status;
    std::string lines;
};

TEST(ProgrammePageTest, ReadsProgrammesFromTheListingTable)
{
    // A time counts only at the start of a line: "説明 6:00" and "↓ 5:00" open nothing. Text before
    // the first time of a cell continues nothing new, so ショップ runs on past the ↓ cells to 6:15. In
    // the second case the 5:30 cell covers two rows, so the only programme cell of the 6 o'clock
    // row belongs to B, and the cell with colspan=2 gives one programme to each channel. In the
    // third, 4時5分 in row 28 is 4:05 of 12/21.
    const PageCase cases[] = {
        {"two channels, link titles, descriptions, marks, a cell without a time",
         kHeading
             + "<tr><td><A NAME=\"L5\">5<br>時</td><td><div><span>5:00</span> <a href=\"/prog/x.html?a=1&amp;b=2\"><b>朝の"
               "ニュース</b></a><IMG SRC=\"../image/ji.gif\" alt=\"字幕\"><img src=n.gif alt=\"生\"><br><span>天気と  交通</span></div>"
               "<div>5:30 体操<img alt=\"再\"></div><img alt=\"早朝\"></td><td>5:00 ショップ<br>便利な品<br>二行目</td></tr>\n"
               "<tr><td>6<br>時</td><td>↓</td><td>説明 6:00 は始まりでない<br>6:15 <a href=\"../p/d.html\">ドラマ</a> [予約]</td></tr>"
               "</table>",
         ProgrammePageStatus::Read,
         "Ａテレビ|aa-1.tochigi|12/20 05:00-12/20 05:30|朝のニュース|天気と 交通|字幕,生|http://site.test/prog/x.html?a=1&b=2|5\n"
             + kB + "|12/20 05:00-12/20 06:15|ショップ|便利な品\n二行目|||5\n"
             "Ａテレビ|aa-1.tochigi|12/20 05:30-12/21 05:00|体操||再||5\n"
             + kB + "|12/20 06:15-12/21 05:00|ドラマ|[予約]||http://site.test/tables/1220/GBS/p/d.html|6\n"},
        {"a programme over two hour rows, the columns counted past rowspan and colspan",
         kHeading
             + "<tr><td>5時</td><td rowspan=\"2\">5:30 映画</td><td>5:00 X</td></tr>"
               "<tr><td>6時</td><td>6:10 Y</td></tr>"
               "<tr><td>7時</td><td colspan=2>7:00 特番</td></tr></table>",
         ProgrammePageStatus::Read,
         kB + "|12/20 05:00-12/20 06:10|X||||5\n"
             "Ａテレビ|aa-1.tochigi|12/20 05:30-12/20 07:00|映画||||5\n"
             + kB + "|12/20 06:10-12/20 07:00|Y||||6\n"
             "Ａテレビ|aa-1.tochigi|12/20 07:00-12/21 05:00|特番||||7\n"
             + kB + "|12/20 07:00-12/21 05:00|特番||||7\n"},
        {"hours 24..28 written 0:00..4:59 are of the next date; full-width digits and 時分",
         kHeading
             + "<tr><td>23</td><td>23:30 最終ニュース</td><td>２３：４５　通販</td></tr>"
               "<tr><td>24</td><td>0:00 深夜映画</td><td>↓</td></tr>"
               "<tr><td>２８時</td><td>4時5分 天気</td><td>4:55 休止</td></tr></table>",
         ProgrammePageStatus::Read,
         "Ａテレビ|aa-1.tochigi|12/20 23:30-12/21 00:00|最終ニュース||||23\n"
             + kB + "|12/20 23:45-12/21 04:55|通販||||23\n"
             "Ａテレビ|aa-1.tochigi|12/21 00:00-12/21 04:05|深夜映画||||24\n"
             "Ａテレビ|aa-1.tochigi|12/21 04:05-12/21 05:00|天気||||28\n"
             + kB + "|12/21 04:55-12/21 05:00|休止||||28\n"},
        {"the heading row without its <tr>, as the first slot of a stored page keeps it; a second slot's table",
         "<HTML><HEAD><TITLE>5:00 x</TITLE><form name=\"your_station\"><table><td>時</td><td><IMG SRC=\"../image/k.gif\" "
         "alt=\"公共\"></td></tr>\n<tr><td align=\"center\"><A NAME=\"L5\">5<br>時</td><td>5:00 おはよう</td></tr>\n"
         "<form name=\"your_station\"><table></tr>\n<tr><td align=\"center\"><A NAME=\"L9\">9<br>時</td><td>9:00 昼</td></tr>"
         "</TABLE></BODY></HTML>",
         ProgrammePageStatus::Read,
         "公共|k.tochigi|12/20 05:00-12/20 09:00|おはよう||||5\n公共|k.tochigi|12/20 09:00-12/21 05:00|昼||||9\n"},
        {"no heading row", "<table><tr><td>5時</td><td>5:00 X</td></tr></table>", ProgrammePageStatus::NoHeadingRow, ""},
        {"no clock time", kHeading + "<tr><td>5時</td><td>ニュース</td><td>↓ 5:00</td></tr></table>",
         ProgrammePageStatus::NoClockTime, ""},
        {"no listing", "<p>5:00 ニュース</p>", ProgrammePageStatus::NoHeadingRow, ""},
        {"times that are none: three digits, one minute digit, 30 o'clock",
         kHeading + "<tr><td>5</td><td>5:001 X</td><td>5:0 Y</td></tr><tr><td>6</td><td>30:00 Z</td><td>6:60 W</td></tr>",
         ProgrammePageStatus::NoClockTime, ""},
    };
    // The status is compared apart from the lines, since several failures give the same empty
    // text.
    for (const PageCase& c : cases) {
        const ProgrammePage page = ReadProgrammePage(Utf8ToCp932(c.page), Source());
        EXPECT_EQ(page.status, c.status) << c.what;
        EXPECT_EQ(Lines(page), c.lines) << c.what;
    }
}

TEST(ProgrammePageTest, TheLastProgrammeOfAChannelStopsWhereTheNextDayBeginsIt)
{
    // Both programmes are the last of their channel, so this page alone cannot tell when they
    // stop.
    const std::string today = Utf8ToCp932(kHeading + "<tr><td>28</td><td>4:30 A</td><td>4:40 B</td></tr></table>");
    // The next day: channel A starts at 5:20 (its 5 o'clock cell continues), B at 5:00.
    const std::string tomorrow = Utf8ToCp932(
        kHeading + "<tr><td>5</td><td>↓</td><td>5:00 b</td></tr><tr><td>6</td><td>5:20 a</td><td>6:00 c</td></tr></table>");
    const FirstStarts first = ReadFirstStarts(tomorrow, kRegion);
    // First starts are minutes after midnight: 5:20 is 5 * 60 + 20 = 320 and 5:00 is 300. Channel
    // B keeps 300 although 6:00 follows, since only the earliest start counts.
    EXPECT_EQ(first, (FirstStarts{{"aa-1.tochigi", 320}, {"ch4220e694bee98081.tochigi", 300}}));
    // The stops come from those values: A runs on to 5:20 instead of the usual 5:00, and B ends at
    // 5:00.
    EXPECT_EQ(Lines(ReadProgrammePage(today, Source(), first)),
              "Ａテレビ|aa-1.tochigi|12/21 04:30-12/21 05:20|A||||28\n" + kB + "|12/21 04:40-12/21 05:00|B||||28\n");
}

// Hostile pages end with a bounded result: one cell of 50 MB, a flood of programmes, binary junk,
// markup that never ends.
TEST(ProgrammePageTest, HostilePagesGiveABoundedResult)
{
    // Ends inside an open cell just after a time, so whatever is appended belongs to a programme
    // that has already begun.
    const std::string head = Utf8ToCp932(kHeading + "<tr><td>5</td><td>5:00 ");
    std::string huge = head;
    // Reserved at once to avoid copying the growing 50 MB text again and again.
    huge.reserve(50u << 20);
    std::string piece;
    while (piece.size() < 4000)
        piece += "\x82\xA0\x82\xA2 ";
    // A tag after about every 4000 bytes breaks the cell's text into many pieces, so the title
    // limit must hold for their sum and not just for one piece.
    piece += "<b>x</b>";
    while (huge.size() < (50u << 20))
        huge += piece;
    ProgrammePage page = ReadProgrammePage(huge, Source());
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(page.programmes.size(), 1u);
    EXPECT_LE(page.programmes[0].title.size(), kMaxProgrammeTextBytes);

    // Each 39-byte div opens another programme, some 215,000 in 8 MB. The reader must stop at its
    // limit exactly and still report the page as read.
    std::string flood = head;
    while (flood.size() < (8u << 20))
        flood += "<div>5:01 x<img alt=m><img alt=m></div>";
    page = ReadProgrammePage(flood, Source());
    EXPECT_EQ(page.status, ProgrammePageStatus::Read);
    EXPECT_EQ(page.programmes.size(), kMaxProgrammesPerPage);

    std::string junk;
    // A fixed seed gives the same 4 MB on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the top byte is taken because the low bits of such a
    // generator repeat after short periods.
    std::uint32_t state = 12345;
    for (int i = 0; i < (4 << 20); ++i) {
        state = state * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(state >> 24));
    }
    page = ReadProgrammePage(junk, Source());
    EXPECT_NE(page.status, ProgrammePageStatus::Read);

    // Huge spans, an attribute that is never closed, tables nested without end and divs left open.
    // Only the number of programmes is checked, with no claim about the status; that each call
    // returns at all is part of the test.
    for (const std::string& markup : {std::string("<td colspan=999 rowspan=999>"), std::string("<tr><td>5<td>5:00 <a href=\""),
                                     std::string("<table><td>"), std::string("<div>")}) {
        std::string page2 = head;
        while (page2.size() < (4u << 20))
            page2 += markup;
        const ProgrammePage result = ReadProgrammePage(page2, Source());
        EXPECT_LE(result.programmes.size(), kMaxProgrammesPerPage) << markup;
    }
}

}  // namespace
}  // namespace sorenta
