/*
 * Drives a reminder book through a day by passing it made-up clock times, so no test waits or
 * depends on the real time. Reminders are added for programmes, and TakeDue is then called with
 * rising times and hands out what has come due, marked late where its moment was missed. The book
 * keeps its state in a folder, which lets a second book opened there stand for a restarted
 * program.
 */
#include "rules/Reminders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

constexpr Date kDay{2026, 12, 21};

// Start and stop lie on the same day and the stop is on the full hour, so a case names just the
// hour at which its programme ends.
Programme At(int hour, int minute, int stopHour, std::string title)
{
    Programme p;
    p.region = 13;
    p.broadcastDate = kDay;
    p.channel = "Ａテレビ";
    p.channelId = "aa.tochigi";
    p.start = DateTime{kDay, hour, minute};
    p.stop = DateTime{kDay, stopHour, 0};
    p.title = std::move(title);
    p.description = "説明";
    p.pageName = "1320261221.htm";
    p.hour = hour;
    return p;
}

DateTime Now(int hour, int minute) { return DateTime{kDay, hour, minute}; }

// Noon lies before the moment of each reminder added with it, so none of these counts as asked for
// too late.
const DateTime kAsked{kDay, 12, 0};

// Adds " late" to the title, so one comparison checks the choice, the order and the lateness.
std::vector<std::string> Titles(const std::vector<DueReminder>& due)
{
    std::vector<std::string> titles;
    for (const DueReminder& d : due)
        titles.push_back(d.reminder.programme.title + (d.late ? " late" : ""));
    return titles;
}

TEST(RemindersTest, ShowsEachReminderOnceAtItsMomentAlsoAcrossARestart)
{
    TempFolder folder;
    ReminderBook book(folder.path());
    ASSERT_TRUE(book.Add(At(21, 0, 22, "夜のドラマ"), 5, kAsked));
    ASSERT_TRUE(book.Add(At(21, 30, 22, "二本目"), 10, kAsked));

    // A reminder for 21:00 with 5 minutes' notice is due at 20:55: nothing comes at 20:54, it
    // comes at 20:55, and 20:56 does not repeat it.
    EXPECT_TRUE(book.TakeDue(Now(20, 54)).empty());
    EXPECT_EQ(Titles(book.TakeDue(Now(20, 55))), std::vector<std::string>{"夜のドラマ"});
    EXPECT_TRUE(book.TakeDue(Now(20, 56)).empty());
    // The window starts again: what was shown stays shown.
    ReminderBook again(folder.path());
    EXPECT_TRUE(again.TakeDue(Now(21, 0)).empty());
    EXPECT_EQ(Titles(again.TakeDue(Now(21, 25))), std::vector<std::string>{"二本目 late"});  // due at 21:20
    // Being shown does not remove a reminder; both stay listed until their programmes stop at
    // 22:00. That minute itself already counts as ended.
    EXPECT_EQ(again.All().size(), 2u);
    // Once the programmes have ended their reminders go.
    EXPECT_TRUE(again.TakeDue(Now(22, 0)).empty());
    EXPECT_TRUE(again.All().empty());
}

TEST(RemindersTest, AfterASleepAMissedReminderShowsLateOnceAndAPastProgrammeIsDropped)
{
    TempFolder folder;
    ReminderBook book(folder.path());
    ASSERT_TRUE(book.Add(At(19, 0, 20, "もう終わった"), 5, kAsked));
    ASSERT_TRUE(book.Add(At(20, 0, 21, "放送中の番組"), 5, kAsked));
    ASSERT_TRUE(book.Add(At(20, 50, 21, "まだ先"), 5, kAsked));
    ASSERT_TRUE(book.Add(At(22, 0, 23, "ずっと先"), 5, kAsked));

    // The computer slept from 18:00 to 20:30.
    const std::vector<DueReminder> due = book.TakeDue(Now(20, 30));
    // At 20:30 the first programme has been over since 20:00 and is dropped. The second was due at
    // 19:55 and runs until 21:00, so it still shows, as late. The third is not due before 20:45.
    EXPECT_EQ(Titles(due), std::vector<std::string>{"放送中の番組 late"});
    ASSERT_EQ(due.size(), 1u);
    const NoticeText notice = NoticeForReminder(due[0], Now(20, 30));
    // The programme has already begun, so the summary says it is on air instead of counting down
    // the minutes.
    EXPECT_EQ(notice.summary, "放送中です：放送中の番組（遅れての通知）");
    EXPECT_EQ(notice.body, "12/21(月) 20:00 Ａテレビ 放送中の番組 [栃木]");
    EXPECT_EQ(book.All().size(), 3u);  // the one that ended is gone, unshown

    const std::vector<DueReminder> onTime = book.TakeDue(Now(20, 45));
    ASSERT_EQ(Titles(onTime), std::vector<std::string>{"まだ先"});
    EXPECT_EQ(NoticeForReminder(onTime[0], Now(20, 45)).summary, "あと 5 分で始まります：まだ先");
    // Found one minute after its moment, it still counts as on time.
    ASSERT_TRUE(book.Add(At(22, 10, 23, "一分遅れ"), 0, kAsked));
    // The first was due at 21:55 and is 16 minutes late; the second was due at 22:10 and is found
    // one minute later.
    EXPECT_EQ(Titles(book.TakeDue(Now(22, 11))), (std::vector<std::string>{"ずっと先 late", "一分遅れ"}));
    // Asked for after its moment, a reminder shows at once and on time; left until later, it is late.
    ASSERT_TRUE(book.Add(At(22, 40, 23, "すぐ"), 5, Now(22, 38)));
    ASSERT_TRUE(book.Add(At(22, 55, 23, "あとで"), 15, Now(22, 38)));
    // Due at 22:35 but asked for at 22:38, so the three minutes before the request do not make it
    // late. The other is due at 22:40 and has to wait.
    EXPECT_EQ(Titles(book.TakeDue(Now(22, 38))), std::vector<std::string>{"すぐ"});
    EXPECT_EQ(Titles(book.TakeDue(Now(22, 45))), std::vector<std::string>{"あとで late"});
}

TEST(RemindersTest, RemindersAreFoundChangedAndRemovedByTheirProgramme)
{
    TempFolder folder;
    ReminderBook book(folder.path());
    Programme programme = At(21, 0, 22, "題名\tタブ入り");
    EXPECT_FALSE(book.Find(programme));
    ASSERT_TRUE(book.Add(programme, 5, kAsked));
    ASSERT_TRUE(book.Add(programme, 15, kAsked));  // the same programme: its minutes change
    const std::optional<Reminder> found = book.Find(programme);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->minutes, 15);
    EXPECT_FALSE(found->shown);
    // The tab comes back as a space; stored lines separate their fields with tabs, as the sample
    // written below shows.
    EXPECT_EQ(found->programme.title, "題名 タブ入り");
    EXPECT_EQ(found->programme.channel, "Ａテレビ");
    EXPECT_EQ(found->programme.pageName, "1320261221.htm");
    EXPECT_EQ(MinutesSinceEpoch(found->programme.stop), MinutesSinceEpoch(Now(22, 0)));
    EXPECT_EQ(book.All().size(), 1u);

    // Shown, then moved later: it shows again at its new moment.
    EXPECT_EQ(book.TakeDue(Now(20, 45)).size(), 1u);
    // Adding the programme again clears its shown mark. Without that, the new moment at 20:55
    // would pass silently.
    ASSERT_TRUE(book.Add(programme, 5, kAsked));
    EXPECT_EQ(book.TakeDue(Now(20, 55)).size(), 1u);

    // The channel id is part of what identifies a programme: the same start and title on another
    // channel is a different one. Removing a reminder that does not exist still reports success.
    Programme other = programme;
    other.channelId = "bb.tochigi";
    EXPECT_FALSE(book.Find(other));
    EXPECT_TRUE(book.Remove(other));
    EXPECT_TRUE(book.Remove(programme));
    EXPECT_FALSE(book.Find(programme));

    // Lines that are no reminder are skipped.
    WriteFileBytes(folder / "reminders.txt", "garbage\n202612212100\t99\tx\ty\t202612212200\t5\t0\t20261221\tc\tp\t21\n");
    ASSERT_TRUE(book.Add(programme, 5, kAsked));
    EXPECT_EQ(book.All().size(), 1u);
}

}  // namespace
}  // namespace sorenta
