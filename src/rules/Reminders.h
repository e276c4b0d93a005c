#pragma once

#include "files/FileLock.h"
#include "model/Date.h"
#include "programmes/Programme.h"
#include "rules/HitNotice.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace sorenta {

// The programmes the user asked to be reminded of, kept in the program folder: one line a reminder
// with the programme's key fields, the minutes before its start and whether it has been shown, so each
// reminder shows once, also across restarts. A programme is the one of a reminder while its region,
// channel, start and title are.
inline constexpr std::string_view kRemindersFileName = "reminders.txt";

struct Reminder {
    Programme programme;  // region, broadcast date, channel (name and id), start, stop, title, page name, hour
    int minutes = 5;
    bool shown = false;
    DateTime added;  // when the user asked for it
};

// A reminder whose moment has come: late when that moment passed a while ago (the window was not
// running, or the computer slept through it).
struct DueReminder {
    Reminder reminder;
    bool late = false;
};

// A reminder is due from minutes before its start until its programme ends; one found this long after
// its moment (or after it was asked for, when that was later) is late.
inline constexpr int kLateAfterMinutes = 2;

class ReminderBook {
public:
    explicit ReminderBook(const std::filesystem::path& programFolder);

    // Every reminder of the file, in start order.
    std::vector<Reminder> All() const;
    std::optional<Reminder> Find(const Programme& programme) const;
    // Adds a reminder of the programme at `now`, or sets the minutes of the one there (and shows it anew
    // when its moment moved later). False when the file could not be written.
    bool Add(const Programme& programme, int minutes, const DateTime& now);
    // False when the file could not be written; true also when there was no such reminder.
    bool Remove(const Programme& programme);
    // The reminders due at `now`, marked shown in the file before they are handed back; reminders of
    // programmes that have ended are dropped unshown. Nothing is handed back when the file could not
    // be written, so no reminder shows twice.
    std::vector<DueReminder> TakeDue(const DateTime& now);

private:
    std::vector<Reminder> Read() const;
    bool Write(const std::vector<Reminder>& reminders) const;
    std::filesystem::path LockFile() const;

    std::filesystem::path file_;
};

// The desktop notice of a due reminder: the title, and channel, start and region below it.
NoticeText NoticeForReminder(const DueReminder& due, const DateTime& now);

}  // namespace sorenta
