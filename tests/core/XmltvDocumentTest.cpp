/*
 * Builds small programme lists with Make, adds them to an XmltvDocument and checks the XML it
 * produces. One test compares a whole document byte for byte, one covers clashing and unusable
 * programmes through the counts of Resolve and LeftOut, and one checks the helpers for channel ids
 * and times. The first two also pass their text to ValidationComplaints, which writes it to a
 * temporary file and runs two outside validators against the installed DTD, so they need those
 * tools on the machine.
 */
#include "programmes/XmltvDocument.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// The broadcast date is simply the start's own date, also for a start before 5:00. Start and stop
// are not checked against each other, which lets the tests build programmes of zero or negative
// length.
Programme Make(int region, std::string channelId, std::string channel, DateTime start, DateTime stop,
               std::string title, std::vector<std::string> marks = {}, std::string description = {},
               std::string detail = {})
{
    Programme programme;
    programme.region = region;
    programme.broadcastDate = start.date;
    programme.channelId = std::move(channelId);
    programme.channel = std::move(channel);
    programme.start = start;
    programme.stop = stop;
    programme.title = std::move(title);
    programme.marks = std::move(marks);
    programme.description = std::move(description);
    programme.detailAddress = std::move(detail);
    return programme;
}

constexpr Date kDay{2026, 12, 21};
constexpr Date kNext{2026, 12, 22};

// The DTD the XMLTV tools ship, where the package put it.
std::string XmltvDtd()
{
    // dpkg lists the files of the installed package and the first path ending in /xmltv.dtd is
    // taken. If the package is absent the output is empty, and so is the returned path.
    const ProcessResult listed = RunExecutable("sh", {"-c", "dpkg -L xmltv-util | grep '/xmltv.dtd$' | head -1"});
    std::string path = listed.out.substr(0, listed.out.find('\n'));
    return path;
}

// Both validators of the XMLTV tools on the document; empty when both accept it, else what they said.
std::string ValidationComplaints(const std::string& document)
{
    const std::string dtd = XmltvDtd();
    // Reported as a complaint so that the comparison with an empty string fails and names the
    // cause.
    if (dtd.empty())
        return "xmltv-util's DTD not found (scripts/setup.sh installs xmltv-util)";
    TempFolder folder;
    WriteFileBytes(folder / "listings.xml", document);
    std::string complaints;
    const ProcessResult tools = RunExecutable("tv_validate_file", {"--dtd-file", dtd, (folder / "listings.xml").string()});
    if (tools.status != 0)
        complaints += "tv_validate_file: " + tools.out + tools.err;
    // Runs even when the first tool has already complained, and the prefixes tell the two reports
    // apart.
    const ProcessResult lint = RunExecutable("xmllint", {"--noout", "--dtdvalid", dtd, (folder / "listings.xml").string()});
    if (lint.status != 0)
        complaints += "xmllint: " + lint.out + lint.err;
    return complaints;
}

TEST(XmltvDocument, WritesChannelsThenProgrammesInTheOrderOfTheDtd)
{
    XmltvDocument document("GetSorenta 0.1");
    // Given out of order: the document sorts each channel's programmes by start.
    document.Add(Make(8, "sakura.8", "さくらテレビ", {kDay, 23, 30}, {kNext, 0, 45}, "深夜ドラマ <第1話> & \"特別\"",
                      {"再", "生", "字幕", "デ", "生"}, "出演：山田\n脚本：田中", "http://127.0.0.1:8642/prog/a?x=1&y=2"));
    document.Add(Make(8, "sakura.8", "さくらテレビ", {kDay, 5, 0}, {kDay, 5, 30}, "おはようニュース", {"新", "手話", "終"}));
    document.Add(Make(47, "nhk.47", "ＮＨＫ総合", {kNext, 4, 0}, {kNext, 5, 0}, "映像散歩"));

    // The marks end up in different elements: 終 gives last-chance, 新 gives new, 手話 and 字幕 give
    // subtitles, 再 gives previously-shown, while 生 and デ become categories. 生 was given twice and
    // appears once. Elements follow a fixed order rather than that of the marks, so 新, 手話, 終 comes
    // out as last-chance, new, subtitles. Quotation marks in text stay as they are.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
        "<tv generator-info-name=\"GetSorenta 0.1\">\n"
        "  <channel id=\"sakura.8\">\n"
        "    <display-name lang=\"ja\">さくらテレビ</display-name>\n"
        "    <display-name lang=\"ja\">さくらテレビ (東京)</display-name>\n"
        "  </channel>\n"
        "  <channel id=\"nhk.47\">\n"
        "    <display-name lang=\"ja\">ＮＨＫ総合</display-name>\n"
        "    <display-name lang=\"ja\">ＮＨＫ総合 (沖縄)</display-name>\n"
        "  </channel>\n"
        "  <programme start=\"20261221050000 +0900\" stop=\"20261221053000 +0900\" channel=\"sakura.8\">\n"
        "    <title lang=\"ja\">おはようニュース</title>\n"
        "    <last-chance/>\n"
        "    <new/>\n"
        "    <subtitles type=\"deaf-signed\"/>\n"
        "  </programme>\n"
        "  <programme start=\"20261221233000 +0900\" stop=\"20261222004500 +0900\" channel=\"sakura.8\">\n"
        "    <title lang=\"ja\">深夜ドラマ &lt;第1話&gt; &amp; \"特別\"</title>\n"
        "    <desc lang=\"ja\">出演：山田\n脚本：田中</desc>\n"
        "    <category lang=\"ja\">生</category>\n"
        "    <category lang=\"ja\">デ</category>\n"
        "    <url>http://127.0.0.1:8642/prog/a?x=1&amp;y=2</url>\n"
        "    <previously-shown/>\n"
        "    <subtitles type=\"onscreen\"/>\n"
        "  </programme>\n"
        "  <programme start=\"20261222040000 +0900\" stop=\"20261222050000 +0900\" channel=\"nhk.47\">\n"
        "    <title lang=\"ja\">映像散歩</title>\n"
        "  </programme>\n"
        "</tv>\n";
    const std::string text = document.Text();
    EXPECT_EQ(text, expected);
    // Asked for after Text, so this also shows that producing the text leaves the three programmes
    // countable.
    EXPECT_EQ(document.Resolve(), 3u);
    EXPECT_EQ(ValidationComplaints(text), "");
}

TEST(XmltvDocument, ResolvesOverlapsAndLeavesOutWhatNoGuideCouldShow)
{
    XmltvDocument document("GetSorenta");
    // Overlapping on one channel: the first ends where the second begins.
    document.Add(Make(8, "hoshi.8", "ほしぞら", {kDay, 21, 0}, {kDay, 23, 0}, "映画"));
    // Cuts the film from 21:00-23:00 to 21:00-22:00. The film does not resume at 22:30 when the
    // news ends.
    document.Add(Make(8, "hoshi.8", "ほしぞら", {kDay, 22, 0}, {kDay, 22, 30}, "臨時ニュース"));
    // Beginning at once: the first given stays.
    document.Add(Make(8, "hoshi.8", "ほしぞら", {kDay, 22, 0}, {kDay, 22, 54}, "同じ時刻の別番組"));
    // The same times on another channel do not clash.
    document.Add(Make(8, "kodama.8", "こだま", {kDay, 22, 0}, {kDay, 23, 0}, "夜の歌"));
    // No title once cleaned, no length, ending before it begins: left out, and their channel with them.
    document.Add(Make(8, "empty.8", "空", {kDay, 6, 0}, {kDay, 7, 0}, " \x01\xff "));
    document.Add(Make(8, "empty.8", "空", {kDay, 7, 0}, {kDay, 7, 0}, "長さなし"));
    // The third unusable programme of this channel. With none left, its channel element must be
    // missing as well, which the search for "empty.8" below checks.
    document.Add(Make(8, "empty.8", "空", {kDay, 9, 0}, {kDay, 8, 0}, "逆さま"));
    // Characters no XML document may hold, and those the XMLTV tools take for misencoding, are dropped.
    document.Add(Make(8, "kodama.8", "こだま", {kDay, 23, 0}, {kDay, 23, 30}, "天気\x02予報\xc2\x85\xef\xbf\xbd\xed\xa0\x80!",
                      {}, " \t \n"));
    // An id the tools would refuse is made acceptable.
    document.Add(Make(8, "bad id", "変な局", {kDay, 5, 0}, {kDay, 6, 0}, "朝"));

    const std::string text = document.Text();
    // Nine programmes were added. Five stay: the film, the news, the song, the weather and the
    // morning programme. Four are left out: the second one starting at 22:00 on hoshi.8 and the
    // three on empty.8.
    EXPECT_EQ(document.Resolve(), 5u);
    EXPECT_EQ(document.LeftOut(), 4u);
    EXPECT_NE(text.find("start=\"20261221210000 +0900\" stop=\"20261221220000 +0900\" channel=\"hoshi.8\""),
              std::string::npos);
    EXPECT_NE(text.find("臨時ニュース"), std::string::npos);
    EXPECT_EQ(text.find("同じ時刻の別番組"), std::string::npos);
    EXPECT_NE(text.find("start=\"20261221220000 +0900\" stop=\"20261221230000 +0900\" channel=\"kodama.8\""),
              std::string::npos);
    EXPECT_EQ(text.find("empty.8"), std::string::npos);
    // The closing tag right after the title shows that a description of nothing but white space
    // writes no desc element.
    EXPECT_NE(text.find("<title lang=\"ja\">天気予報!</title>\n  </programme>"), std::string::npos);
    // The space becomes a hyphen, and the region is appended because the id had no dot.
    EXPECT_NE(text.find("<channel id=\"bad-id.8\">"), std::string::npos);
    EXPECT_EQ(ValidationComplaints(text), "");
}

TEST(XmltvDocument, ChannelIdsAndTimes)
{
    // An id without a dot gets the region as its second part, and an empty one becomes "channel"
    // first. Empty parts between dots vanish, so "a..b." gives "a.b" and needs no region.
    // Characters that are not accepted turn into hyphens byte by byte: the two characters of 日本
    // take three bytes each in UTF-8, hence six hyphens.
    const std::pair<std::pair<std::string, int>, std::string> ids[] = {
        {{"nhk.13", 13}, "nhk.13"}, {{"nhk", 13}, "nhk.13"},       {{"", 5}, "channel.5"},
        {{"a..b.", 1}, "a.b"},      {{".x_y.z", 2}, "x-y.z"},       {{"日本.1", 1}, "------.1"},
    };
    for (const auto& [given, expected] : ids)
        EXPECT_EQ(XmltvChannelId(given.first, given.second), expected) << given.first;
    // One minute past 23:59 on 12/31 must carry through day, month and year.
    EXPECT_EQ(XmltvTime(MinutesSinceEpoch({{2026, 12, 31}, 23, 59}) + 1), "20270101000000 +0900");
    // Hour 24 counts on into the next day: 24:30 on 2/28 is 0:30 on 2/29, as 2028 is a leap year.
    EXPECT_EQ(XmltvTime(MinutesSinceEpoch({{2028, 2, 28}, 24, 30})), "20280229003000 +0900");
}

}  // namespace
}  // namespace sorenta
