/*
 * Checks the calendar text that the program writes for listings, from a single folded line up to a
 * whole document. One test folds lines of awkward lengths and joins them again, one compares a
 * complete document with expected text, and one writes a file and has a separate reader give back
 * its fields. Programme times go in as Japanese local time and are expected in UTC, nine hours
 * earlier.
 */
#include "programmes/IcalDocument.h"
#include "support/ReadCalendar.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// True when the bytes are whole UTF-8 sequences.
bool WholeUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 番 starts with 0xE7, so 3. A continuation
        // byte (0x80 to 0xBF) in the lead place gives 0 and is refused, which is how a physical
        // line starting inside a character shows up.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // The second condition catches a character cut off at the end, and keeps the loop below
        // within the text.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(IcalDocument, FoldsAt75OctetsBetweenCharacters)
{
    const std::string kana = "番組";  // three octets a character
    // The lengths sit on both sides of the limit, and the kana lines make a cut at octet 75 fall
    // inside a character: after the 8 octets of "SUMMARY:" 67 remain, which is 22 characters and
    // one octet over.
    const std::string lines[] = {
        "",
        std::string(75, 'a'),
        std::string(76, 'a'),
        std::string(300, 'b'),
        "SUMMARY:" + [&] { std::string s; for (int i = 0; i < 60; ++i) s += kana; return s; }(),
        "X:" + [&] { std::string s; for (int i = 0; i < 40; ++i) s += "a" + kana; return s; }(),
    };
    for (const std::string& line : lines) {
        const std::string folded = FoldedIcalLine(line);
        ASSERT_TRUE(folded.ends_with("\r\n")) << line;
        std::string unfolded;
        std::size_t at = 0;
        bool first = true;
        while (at < folded.size()) {
            const std::size_t end = folded.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            const std::string physical = folded.substr(at, end - at);
            // The limit includes the leading blank, so a continuation line carries at most 74
            // octets of the text.
            EXPECT_LE(physical.size(), 75u) << line;
            EXPECT_TRUE(WholeUtf8(physical)) << physical;
            if (!first) {
                ASSERT_FALSE(physical.empty());
                EXPECT_EQ(physical[0], ' ');
            }
            // Exactly one blank is dropped, since any further one would belong to the text itself.
            unfolded += first ? physical : physical.substr(1);
            first = false;
            at = end + 2;
        }
        EXPECT_EQ(unfolded, line);
    }
    EXPECT_EQ(FoldedIcalLine(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
}

TEST(IcalDocument, EscapesTextAndWritesUtcTimesAndTheAlarm)
{
    Programme programme;
    programme.region = 8;
    programme.channelId = "sakura.8";
    programme.channel = "さくらテレビ";
    programme.start = {{2026, 12, 22}, 0, 30};  // 15:30 UTC the day before
    programme.stop = {{2026, 12, 22}, 1, 0};
    programme.title = "ニュース, 天気; 交通\\情報";
    // The line break is expected as a literal \n and the control character is expected to vanish.
    programme.description = "一行目\r\n二行目\x01";
    programme.detailAddress = "http://127.0.0.1:8642/prog/a";
    // The stamp is already UTC: 3:04 appears unshifted in DTSTAMP, unlike the programme's times.
    const std::string text = IcalendarText({programme}, {{{2026, 12, 21}, 3, 4}, 10});
    const std::string expected = "BEGIN:VCALENDAR\r\n"
                                 "VERSION:2.0\r\n"
                                 "PRODID:-//GetSorenta//GetSorenta 0.1//JA\r\n"
                                 "CALSCALE:GREGORIAN\r\n"
                                 "BEGIN:VEVENT\r\n"
                                 "UID:20261222T0030-8-sakura.8@getsorenta\r\n"
                                 "DTSTAMP:20261221T030400Z\r\n"
                                 "DTSTART:20261221T153000Z\r\n"
                                 "DTEND:20261221T160000Z\r\n"
                                 "SUMMARY:ニュース\\, 天気\\; 交通\\\\情報\r\n"
                                 "DESCRIPTION:一行目\\n二行目\r\n"
                                 "LOCATION:さくらテレビ (東京)\r\n"
                                 "URL:http://127.0.0.1:8642/prog/a\r\n"
                                 "BEGIN:VALARM\r\n"
                                 "ACTION:DISPLAY\r\n"
                                 "DESCRIPTION:ニュース\\, 天気\\; 交通\\\\情報\r\n"
                                 "TRIGGER:-PT10M\r\n"
                                 "END:VALARM\r\n"
                                 "END:VEVENT\r\n"
                                 "END:VCALENDAR\r\n";
    EXPECT_EQ(text, expected);
    // Without an alarm there is none; the UID stays the same.
    const std::string quiet = IcalendarText({programme}, {{{2027, 1, 1}, 0, 0}, std::nullopt});
    EXPECT_EQ(quiet.find("VALARM"), std::string::npos);
    // The UID is built from the local start, region and channel, so a different stamp and no alarm
    // leave it alone.
    EXPECT_NE(quiet.find("UID:20261222T0030-8-sakura.8@getsorenta\r\n"), std::string::npos);
}

TEST(IcalDocument, ReadsBackInACalendarLibrary)
{
    Programme programme;
    programme.region = 47;
    programme.channelId = "hoshizora.47";
    programme.channel = "ほしぞらチャンネル";
    programme.start = {{2026, 12, 21}, 23, 45};
    programme.stop = {{2026, 12, 22}, 1, 15};
    // Long enough to be folded, with escapes and three-octet characters across the folds.
    for (int i = 0; i < 12; ++i)
        programme.title += "星空,散歩;";
    programme.description = "一行目\n\\二行目";
    // The copy shares region and channel, so only the start keeps the two UIDs apart.
    Programme second = programme;
    second.start = {{2026, 12, 22}, 1, 15};
    second.stop = {{2026, 12, 22}, 2, 0};
    second.title = "深夜映画";
    second.description.clear();

    TempFolder folder;
    WriteFileBytes(folder / "programmes.ics", IcalendarText({programme, second}, {{{2026, 12, 21}, 12, 0}, 15}));
    const ProcessResult read = ReadCalendarBack(folder / "programmes.ics");
    ASSERT_EQ(read.status, 0) << read.err;
    // The reader prints the trigger as a day count plus a time: -1 day and 23:45:00 make minus 15
    // minutes. The second entry's cleared description comes back as the empty field between two
    // bars.
    EXPECT_EQ(read.out, "20261221T2345-47-hoshizora.47@getsorenta|" + programme.title
                            + "|2026-12-21T14:45:00+00:00|2026-12-21T16:15:00+00:00|一行目\n\\二行目"
                              "|ほしぞらチャンネル (沖縄)|-1 day, 23:45:00 DISPLAY\n"
                              "20261222T0115-47-hoshizora.47@getsorenta|深夜映画|2026-12-21T16:15:00+00:00"
                              "|2026-12-21T17:00:00+00:00||ほしぞらチャンネル (沖縄)|-1 day, 23:45:00 DISPLAY\n");
}

}  // namespace
}  // namespace sorenta
