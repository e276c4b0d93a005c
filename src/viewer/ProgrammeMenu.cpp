/*
 * Finds the programme under a right click and hangs entries for it on the browser's menu.
 * AddEntries asks ProgrammeAt, which reads the stored page again only when the page or its file
 * has changed, and then gives the entries a copy of the programme. When an entry is chosen, that
 * copy goes to the calendar file, the search or the reminder clock. Failures to write are told in
 * a notice over the window.
 */
#include "viewer/ProgrammeMenu.h"

#include "model/ListingStore.h"
#include "programmes/CalendarFile.h"
#include "qtkit/MessageBoxes.h"
#include "rules/HitNotice.h"
#include "viewer/NoticeWindow.h"
#include "viewer/ReminderClock.h"

#include <QDateTime>
#include <QMenu>
#include <QTimeZone>
#include <system_error>

namespace sorenta {

namespace {

QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// Reads the time in the system's time zone. At nine hours ahead of UTC, 5:30 on the 2nd becomes
// 20:30 on the 1st, so the date has to be taken from the converted value too.
DateTime UtcOf(const DateTime& local)
{
    const QDateTime utc = QDateTime(QDate(local.date.year, local.date.month, local.date.day), QTime(local.hour, local.minute))
                              .toUTC();
    return DateTime{Date{utc.date().year(), utc.date().month(), utc.date().day()}, utc.time().hour(), utc.time().minute()};
}

}  // namespace

ProgrammeMenu::ProgrammeMenu(Setup setup) : setup_(std::move(setup)) {}

// Page name, write time and size together are the cache's key; a change in one of them makes the
// page be read again.
std::optional<Programme> ProgrammeMenu::ProgrammeAt(const std::string& pageName, const PageSpot& spot)
{
    const std::filesystem::path path = HtmlFolder(setup_.programFolder) / pageName;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    // Asked only when the time could be read, as a successful second call would clear the first
    // one's error.
    const auto size = error ? 0 : std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    if (pageName != cachedPage_ || time != cachedTime_ || size != cachedSize_) {
        const std::optional<ProgrammePage> page = ReadStoredPageProgrammes(setup_.programFolder, *setup_.settings, pageName);
        // A page that cannot be read is kept as an empty list, so further clicks on it do not read
        // it again until its file changes.
        cached_ = page ? page->programmes : std::vector<Programme>();
        cachedPage_ = pageName;
        cachedTime_ = time;
        cachedSize_ = size;
    }
    const Programme* programme = ProgrammeAtSpot(cached_, spot);
    if (programme == nullptr)
        return std::nullopt;
    // A copy, because the pointer leads into cached_, which the next page replaces.
    return *programme;
}

void ProgrammeMenu::AddEntries(const std::string& pageName, const PageSpot& spot, QMenu& menu)
{
    const std::optional<Programme> found = ProgrammeAt(pageName, spot);
    if (!found)
        return;
    // The handlers below capture this by value: they run after this method has returned, when
    // `found` is gone. They also capture `this`, so the object must live as long as the entries
    // can be chosen.
    const Programme programme = *found;
    menu.addSeparator();
    // Which programme the entries are for.
    QAction* heading = menu.addAction(ToQt(HitLine(programme)));
    heading->setObjectName(QStringLiteral("programmeHeading"));
    heading->setEnabled(false);
    QAction* calendar = menu.addAction(QStringLiteral("カレンダーに追加"));
    calendar->setObjectName(QStringLiteral("addToCalendarAction"));
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(calendar, &QAction::triggered, setup_.window, [this, programme] { AddToCalendar(programme); });
    QAction* search = menu.addAction(QStringLiteral("この番組を検索"));
    search->setObjectName(QStringLiteral("searchProgrammeAction"));
    QObject::connect(search, &QAction::triggered, setup_.window, [this, programme] {
        if (setup_.searchFor)
            setup_.searchFor(ToQt(programme.title));
    });
    const std::optional<Reminder> reminder = setup_.reminders->ReminderOf(programme);
    // A programme that has ended has nothing left to remind of.
    const bool ended = MinutesSinceEpoch(setup_.clock->Now()) >= MinutesSinceEpoch(programme.stop);
    QAction* remind = menu.addAction(reminder ? QStringLiteral("通知を取り消す（%1分前に通知の予定）").arg(reminder->minutes)
                                     : ended  ? QStringLiteral("%1分前に通知（放送は終わりました）").arg(setup_.reminders->Minutes())
                                              : QStringLiteral("%1分前に通知").arg(setup_.reminders->Minutes()));
    remind->setObjectName(QStringLiteral("reminderAction"));
    // A reminder that is already set can be cancelled even after the programme has ended; only
    // setting a new one is barred.
    remind->setEnabled(reminder || !ended);
    QObject::connect(remind, &QAction::triggered, setup_.window, [this, programme] { ToggleReminder(programme); });
}

void ProgrammeMenu::AddToCalendar(const Programme& programme)
{
    // The reminder's minutes, for a phone that reminds at the same moment as the window.
    const std::optional<Reminder> reminder = setup_.reminders->ReminderOf(programme);
    // With a reminder set for 5 minutes before, the file's alarm is 5 too; without one it is 10.
    const int alarm = reminder ? reminder->minutes : kCalendarAlarmMinutes;
    const QString folder = setup_.downloadFolder ? setup_.downloadFolder() : QString();
    SavedCalendar saved;
    // Without a folder nothing is written, and the message reports it as a path that does not
    // exist.
    if (folder.isEmpty())
        saved.failure = WriteFailure{ENOENT, {}};
    else
        saved = SaveProgrammeCalendar(folder.toStdString(), programme, alarm, UtcOf(setup_.clock->Now()));
    ShowNotice(setup_.window, ToQt(SavedCalendarMessage(saved, alarm)));
}

void ProgrammeMenu::ToggleReminder(const Programme& programme)
{
    // Asked again here, not taken from the menu's caption, because the reminder may have changed
    // while the menu was open.
    const bool had = setup_.reminders->ReminderOf(programme).has_value();
    const bool done = had ? setup_.reminders->Forget(programme) : setup_.reminders->RemindOf(programme);
    if (!done)
        ShowNotice(setup_.window, had ? QStringLiteral("通知を取り消せませんでした（番組表のフォルダに書き込めません）。")
                                      : QStringLiteral("通知を設定できませんでした（番組表のフォルダに書き込めません）。"));
}

}  // namespace sorenta
