#pragma once

#include "model/Clock.h"
#include "model/SettingsFile.h"
#include "programmes/ProgrammeSpot.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QMenu;
class QWidget;

namespace sorenta {

class ReminderClock;

// The entries that a right click on a programme of a stored page adds to the browser's menu:
// 「カレンダーに追加」 (its .ics with an alarm into the download folder), 「この番組を検索」 (the search
// window with its title) and 「N分前に通知」 (a reminder; 「通知を取り消す」 when it has one).
class ProgrammeMenu {
public:
    struct Setup {
        QWidget* window = nullptr;
        std::filesystem::path programFolder;
        const SettingsFile* settings = nullptr;
        const Clock* clock = nullptr;
        ReminderClock* reminders = nullptr;
        std::function<QString()> downloadFolder;
        std::function<void(const QString& title)> searchFor;
    };

    // A calendar file's alarm, when the programme has no reminder of its own.
    static constexpr int kCalendarAlarmMinutes = 10;

    explicit ProgrammeMenu(Setup setup);

    // The programme of the stored page under the spot; nothing off any programme.
    std::optional<Programme> ProgrammeAt(const std::string& pageName, const PageSpot& spot);
    // Adds the programme's entries to the menu; none when the spot is on no programme.
    void AddEntries(const std::string& pageName, const PageSpot& spot, QMenu& menu);

    // What the entries do.
    void AddToCalendar(const Programme& programme);
    void ToggleReminder(const Programme& programme);

private:
    Setup setup_;
    // The programmes of the page last asked for, while its file stays as it was.
    std::string cachedPage_;
    std::filesystem::file_time_type cachedTime_{};
    std::uintmax_t cachedSize_ = 0;
    std::vector<Programme> cached_;
};

}  // namespace sorenta
