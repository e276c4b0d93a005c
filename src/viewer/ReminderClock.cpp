/*
 * Turns a repeating timer into desktop notices: a check takes the reminders that have come due out
 * of the book and hands each to a task of its own that shows it. The outcome comes back through
 * the signal reminded, also when the task ends in an error. Adding a reminder runs the same check,
 * so there is one path to a notice.
 */
#include "viewer/ReminderClock.h"

#include "desktop/DesktopNotice.h"
#include "model/SettingsKeys.h"
#include "qtkit/AsyncTask.h"

namespace sorenta {

ReminderClock::ReminderClock(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                             QObject* parent)
    : QObject(parent), book_(programFolder), settings_(settings), clock_(clock)
{
    timer_.setInterval(kCheckIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ReminderClock::CheckNow);
}

void ReminderClock::Start()
{
    timer_.start();
    // The zero delay leaves the first check to the event loop, so no notice starts before Start
    // has returned.
    QTimer::singleShot(0, this, &ReminderClock::CheckNow);
}

int ReminderClock::Minutes() const { return ReadSettingNumber(settings_, SettingKey::ReminderMinutes); }

bool ReminderClock::RemindOf(const Programme& programme)
{
    if (!book_.Add(programme, Minutes(), clock_.Now()))
        return false;
    // A reminder whose moment has passed already shows now.
    CheckNow();
    return true;
}

bool ReminderClock::Forget(const Programme& programme) { return book_.Remove(programme); }

std::optional<Reminder> ReminderClock::ReminderOf(const Programme& programme) const { return book_.Find(programme); }

void ReminderClock::CheckNow()
{
    const DateTime now = clock_.Now();
    // Nothing here puts a taken reminder back when its notice fails; the signal with delivered
    // false is then what tells of it.
    for (const DueReminder& due : book_.TakeDue(now)) {
        const NoticeText notice = NoticeForReminder(due, now);
        // The bus may keep the caller waiting a few seconds: not the window.
        (void)AsyncTask::RunThenCallback(
            this, [notice] { return ShowDesktopNotice(notice.summary, notice.body).delivery == NoticeDelivery::Shown; },
            [this, notice](bool delivered) {
                emit reminded(QString::fromStdString(notice.summary), QString::fromStdString(notice.body), delivered);
            },
            [this, notice](const std::string&) {
                emit reminded(QString::fromStdString(notice.summary), QString::fromStdString(notice.body), false);
            });
    }
}

}  // namespace sorenta
