/*
 * Checks how a programme becomes an .ics file: the name made from its title, the save into a
 * folder, and the message shown afterwards. Sample supplies one fixed evening programme in which
 * just the title varies, so an expected value can be traced back to its fields. The save tests
 * list the temporary folder at the end, so a stray leftover fails them as surely as a missing
 * file.
 */
#include "programmes/CalendarFile.h"
#include "support/ReadCalendar.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorenta {
namespace {

Programme Sample(std::string title)
{
    Programme p;
    p.region = 13;
    p.broadcastDate = Date{2026, 12, 21};
    p.channel = "Ａテレビ";
    p.channelId = "aa.tochigi";
    // Japanese local time, nine hours ahead of UTC: 21:00 here is read back from the file as
    // 12:00+00:00, and 22:30 as 13:30.
    p.start = DateTime{Date{2026, 12, 21}, 21, 0};
    p.stop = DateTime{Date{2026, 12, 21}, 22, 30};
    p.title = std::move(title);
    return p;
}

std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no fixed order, so comparing lists needs the sort.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CalendarFileTest, TitlesBecomeNamesInsideTheFolder)
{
    // Separators and control characters turn into "_", while dots and spaces at the ends are
    // dropped. So "../../etc/passwd" becomes ".._.._etc_passwd" and then loses its leading dots,
    // and ".." is left empty and takes the fallback name.
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"夜のドラマ", "夜のドラマ.ics"},
        {"../../etc/passwd", "_.._etc_passwd.ics"},
        {"..", "番組.ics"},
        {"a\\b/c", "a_b_c.ics"},
        {std::string("改\n行\x01\x7f"), "改_行__.ics"},
        {"\u202e逆向き", "_逆向き.ics"},
        {" .隠し ", "隠し.ics"},
        {"", "番組.ics"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarFileName(Sample(c.title)), c.name) << c.title;
    // A long title is cut between characters and keeps its extension.
    std::string long_title;
    // 200 characters of three UTF-8 bytes make 600 bytes. With ".ics" taking 4 of the 255, at most
    // 83 whole characters fit.
    for (int i = 0; i < 200; ++i)
        long_title += "番";
    const std::string name = CalendarFileName(Sample(long_title));
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with("番.ics")) << name;
}

TEST(CalendarFileTest, SavesOneReadableEventWithItsAlarmAndNeverOverwrites)
{
    TempFolder temp;
    const std::filesystem::path folder = temp / "Downloads";
    const Programme programme = Sample("../夜のドラマ");
    const DateTime stamp{Date{2026, 12, 21}, 3, 0};

    const SavedCalendar first = SaveProgrammeCalendar(folder, programme, 10, stamp);
    ASSERT_TRUE(first.saved);
    EXPECT_EQ(first.path, folder / "_夜のドラマ.ics");
    const ProcessResult read = ReadCalendarBack(first.path);
    ASSERT_EQ(read.status, 0) << read.err;
    // The event keeps the title as typed, though the file name does not. "-1 day, 23:50:00" is how
    // Python prints minus ten minutes, the alarm's offset from the start.
    EXPECT_EQ(read.out, "20261221T2100-13-aa.tochigi@getsorenta|../夜のドラマ|2026-12-21T12:00:00+00:00"
                        "|2026-12-21T13:30:00+00:00||Ａテレビ (栃木)|-1 day, 23:50:00 DISPLAY\n");
    EXPECT_NE(SavedCalendarMessage(first, 10).find(first.path.string()), std::string::npos);
    EXPECT_NE(SavedCalendarMessage(first, 10).find("10 分前"), std::string::npos);

    // A file of that name, even a dangling link, stays as it is: the next save takes a free name.
    WriteFileBytes(folder / "_夜のドラマ (2).ics", "mine");
    // exists() follows links and reports false for this one, so a plain existence check would take
    // the name and write through to "nowhere".
    std::filesystem::create_symlink(temp / "nowhere", folder / "_夜のドラマ (3).ics");
    const SavedCalendar second = SaveProgrammeCalendar(folder, programme, 5, stamp);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.path, folder / "_夜のドラマ (4).ics");
    EXPECT_EQ(ReadFileBytes(folder / "_夜のドラマ (2).ics"), "mine");
    EXPECT_FALSE(std::filesystem::exists(temp / "nowhere"));
    EXPECT_NE(ReadFileBytes(second.path).find("TRIGGER:-PT5M"), std::string::npos);
    // A space sorts before a dot, so the numbered names come ahead of the plain one.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"_夜のドラマ (2).ics", "_夜のドラマ (3).ics", "_夜のドラマ (4).ics",
                                                      "_夜のドラマ.ics"}));
    EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"Downloads"});
}

TEST(CalendarFileTest, AFolderThatCannotBeMadeIsToldAndNothingIsWritten)
{
    TempFolder temp;
    // A file where the download folder should be.
    const std::filesystem::path folder = temp / "Downloads";
    WriteFileBytes(folder, "a file");
    const SavedCalendar saved = SaveProgrammeCalendar(folder, Sample("x"), 10, DateTime{});
    EXPECT_FALSE(saved.saved);
    EXPECT_NE(saved.failure.error, 0);
    EXPECT_EQ(SavedCalendarMessage(saved, 10), "カレンダーのファイルを保存できませんでした。\r\n" + folder.string());
    EXPECT_EQ(ReadFileBytes(folder), "a file");
    EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"Downloads"});
}

}  // namespace
}  // namespace sorenta
