// The window's reminders: due on time, late after a sleep, past programmes dropped, each shown once
// also across a restart, as notices on a session bus of the test's own.
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"
#include "viewer/ReminderClock.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstdlib>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 60000;
constexpr Date kDay{2026, 12, 21};

// Builds a programme from whole hours, with the rest fixed. Calling it again with the same values
// gives an equal programme, which is how the test looks up a reminder it set earlier.
Programme At(int hour, int stopHour, std::string title)
{
    Programme p;
    p.region = 13;
    p.broadcastDate = kDay;
    p.channel = "Ａテレビ";
    p.channelId = "aa.tochigi";
    p.start = DateTime{kDay, hour, 0};
    p.stop = DateTime{kDay, stopHour, 0};
    p.title = std::move(title);
    p.pageName = "1320261221.htm";
    p.hour = hour;
    return p;
}

}  // namespace

class ReminderClockTest : public QObject {
    Q_OBJECT

private slots:
    void remindersShowOnceOnTimeOrLateAndPastOnesAreDropped()
    {
        PrivateSessionBus bus;
        RecordingNotificationServer server(bus.Address());
        // Set before the first ReminderClock is made, so that its notices reach the recording
        // server and not the desktop of whoever runs the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus.Address()));
        TempFolder folder;
        SettingsFile settings(folder / "iniSRT_V.ini");
        // Time moves only through Set, so hours pass without waiting.
        FixedClock clock(DateTime{kDay, 20, 0});
        {
            ReminderClock reminders(folder.path(), settings, clock);
            QSignalSpy reminded(&reminders, &ReminderClock::reminded);
            reminders.Start();
            QVERIFY(reminders.RemindOf(At(21, 22, "夜のドラマ")));
            QVERIFY(reminders.RemindOf(At(22, 23, "深夜の映画")));
            // A programme whose stop equals the present minute, 20:00, already counts as over and
            // is refused.
            QVERIFY(reminders.RemindOf(At(19, 20, "もう始まった")));  // ends now: nothing to remind of
            QCOMPARE(reminders.ReminderOf(At(21, 22, "夜のドラマ"))->minutes, 5);
            // With 5 minutes' notice the 21:00 programme is due at 20:55, so at 20:00 nothing may
            // be shown.
            reminders.CheckNow();
            QCOMPARE(reminded.size(), 0);

            // Exactly the due minute: 21:00 less 5 minutes.
            clock.Set(DateTime{kDay, 20, 55});
            reminders.CheckNow();
            QVERIFY(reminded.wait(kGenerousMs));
            QCOMPARE(reminded.first().at(0).toString(), QString("あと 5 分で始まります：夜のドラマ"));
            QCOMPARE(reminded.first().at(1).toString(), QString("12/21(月) 21:00 Ａテレビ 夜のドラマ [栃木]"));
            QVERIFY(reminded.first().at(2).toBool());
            // A second check in the same minute must add no notice; the count of two at the end
            // would show it.
            reminders.CheckNow();
        }
        // The computer slept past the second reminder; the window starts again at 22:30.
        clock.Set(DateTime{kDay, 22, 30});
        // A new object on the same folder and settings, so what it knows of the reminders was
        // stored by the first one. At 22:30 the film of 22:00 to 23:00 is still running and gets
        // its late notice, while the drama ended at 22:00.
        ReminderClock again(folder.path(), settings, clock);
        QSignalSpy reminded(&again, &ReminderClock::reminded);
        again.Start();
        QVERIFY(reminded.wait(kGenerousMs));
        again.CheckNow();
        QCOMPARE(reminded.size(), 1);
        QCOMPARE(reminded.first().at(0).toString(), QString("放送中です：深夜の映画（遅れての通知）"));

        const auto notices = server.Notices();
        // The server outlived both clocks, so this counts the notices before and after the restart
        // together: one for each programme.
        QCOMPARE(notices.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(notices[0].summary), QString("あと 5 分で始まります：夜のドラマ"));
        QCOMPARE(QString::fromStdString(notices[1].summary), QString("放送中です：深夜の映画（遅れての通知）"));
        QVERIFY(!again.ReminderOf(At(21, 22, "夜のドラマ")));  // over: dropped
        QVERIFY(again.ReminderOf(At(22, 23, "深夜の映画"))->shown);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
};

QTEST_MAIN(ReminderClockTest)

#include "ReminderClockTest.moc"
