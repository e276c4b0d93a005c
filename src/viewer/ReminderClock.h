#pragma once

#include "model/Clock.h"
#include "model/SettingsFile.h"
#include "programmes/Programme.h"
#include "rules/Reminders.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <optional>

namespace sorenta {

// The reminders while the window runs: every little while it compares the clock with the reminders of
// the program folder and shows each one that has come due as a desktop notice, once; one that the
// window finds late (it was not running, or the computer slept) says so. No single long timer is
// trusted across a suspend: each check asks the clock.
class ReminderClock final : public QObject {
    Q_OBJECT

public:
    ReminderClock(std::filesystem::path programFolder, const SettingsFile& settings, const Clock& clock,
                  QObject* parent = nullptr);

    // Reminds of the programme the setting's minutes before it starts (changes the minutes of a reminder
    // that is there). False when the reminder could not be kept.
    bool RemindOf(const Programme& programme);
    // Drops the programme's reminder; false when it could not be dropped.
    bool Forget(const Programme& programme);
    std::optional<Reminder> ReminderOf(const Programme& programme) const;
    // The minutes of the setting, for new reminders.
    int Minutes() const;

    // Starts the checks: the first at once (reminders missed while the window was not running), then
    // every kCheckIntervalMs.
    void Start();

    // Shows what is due at the clock's time now; the timer calls it.
    void CheckNow();

    // How often the clock is compared with the reminders.
    static constexpr int kCheckIntervalMs = 15000;

signals:
    // A due reminder's notice was handed to the desktop (delivered: the notification service took it).
    void reminded(const QString& summary, const QString& body, bool delivered);

private:
    ReminderBook book_;
    const SettingsFile& settings_;
    const Clock& clock_;
    QTimer timer_;
};

}  // namespace sorenta
