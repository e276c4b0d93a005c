/*
 * Keeps the reminders as lines of a text file and decides which are due. The file is the only
 * state: a change takes the lock, reads the whole list, alters it in memory and writes it all back
 * before the lock is released. TakeDue drops ended programmes and marks the due ones shown in that
 * same cycle, and its results then go to NoticeForReminder for the wording. Times are compared as
 * whole minutes since the epoch.
 */
#include "rules/Reminders.h"

#include "files/AtomicFile.h"
#include "files/TemporaryFiles.h"
#include "model/Region.h"
#include "rules/AnnouncedHits.h"
#include "rules/RecordFields.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace sorenta {

namespace {

// The reminders file is small; a file far larger is no file of ours.
constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;

// start, region, channel id, title, stop, minutes, shown, broadcast date, channel, page name, hour, added.
std::string LineOf(const Reminder& reminder)
{
    // The order here is the format: ReminderOf reads the fields by position, so a field added or
    // moved must change in both, along with the count of 12.
    const Programme& p = reminder.programme;
    return MomentField(p.start) + '\t' + std::to_string(p.region) + '\t' + FieldText(p.channelId) + '\t' + FieldText(p.title) + '\t'
        + MomentField(p.stop) + '\t' + std::to_string(reminder.minutes) + '\t' + (reminder.shown ? "1" : "0") + '\t'
        + DateField(p.broadcastDate) + '\t' + FieldText(p.channel) + '\t' + FieldText(p.pageName) + '\t' + std::to_string(p.hour) + '\t' + MomentField(reminder.added) + '\n';
}

std::optional<Reminder> ReminderOf(std::string_view line)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 12)
        return std::nullopt;
    const auto start = MomentOfField(fields[0]);
    const auto region = NumberOfField(fields[1]);
    const auto stop = MomentOfField(fields[4]);
    const auto minutes = NumberOfField(fields[5]);
    const auto date = DateOfField(fields[7]);
    const auto hour = NumberOfField(fields[10]);
    const auto added = MomentOfField(fields[11]);
    // A line with a bad number, moment or region is refused whole, so no half-filled reminder gets
    // into the list. The minutes may run from 0 to 1440, one day.
    if (!added || !start || !region || !IsRegionIndex(*region) || !stop || !minutes || *minutes < 0 || *minutes > 24 * 60 || !date
        || !hour || (fields[6] != "0" && fields[6] != "1"))
        return std::nullopt;
    Reminder reminder;
    Programme& p = reminder.programme;
    p.start = *start;
    p.region = *region;
    p.channelId = std::string(fields[2]);
    p.title = std::string(fields[3]);
    p.stop = *stop;
    p.broadcastDate = *date;
    p.channel = std::string(fields[8]);
    p.pageName = std::string(fields[9]);
    p.hour = *hour;
    reminder.minutes = *minutes;
    reminder.shown = fields[6] == "1";
    reminder.added = *added;
    return reminder;
}

// A start of 20:00 with 5 minutes is due at 19:55.
long long DueMinute(const Reminder& reminder) { return MinutesSinceEpoch(reminder.programme.start) - reminder.minutes; }

// A programme without a known length is over a minute after it starts.
long long EndMinute(const Programme& programme)
{
    // With a stop equal to the start or before it, the start plus one minute wins, so such a
    // programme can still be due at its start.
    return std::max(MinutesSinceEpoch(programme.stop), MinutesSinceEpoch(programme.start) + 1);
}

std::vector<Reminder>::iterator FindIn(std::vector<Reminder>& reminders, const Programme& programme)
{
    // The wanted identity is worked out once, outside the loop; the list's identities are computed
    // as the search goes.
    const std::string identity = HitIdentity(programme);
    return std::find_if(reminders.begin(), reminders.end(),
                        [&](const Reminder& r) { return HitIdentity(r.programme) == identity; });
}

}  // namespace

ReminderBook::ReminderBook(const std::filesystem::path& programFolder) : file_(programFolder / kRemindersFileName) {}

std::filesystem::path ReminderBook::LockFile() const
{
    std::filesystem::path lock = file_;
    // Appends to the file name without a separator, giving reminders.txt.lock beside the records.
    lock += ".lock";
    return lock;
}

std::vector<Reminder> ReminderBook::Read() const
{
    std::vector<Reminder> reminders;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file_, error);
    // A missing file also sets the error and so reads as an empty list.
    if (error || size > kMaxFileBytes)
        return reminders;
    std::ifstream in(file_, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the carriage return of a CRLF line in place. It would stick to the
        // last field, making the added moment 13 characters long, and the line would be refused.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Unreadable lines are skipped and the first of several lines for the same programme wins.
        // The others disappear from the file at the next Write.
        if (std::optional<Reminder> reminder = ReminderOf(line))
            if (FindIn(reminders, reminder->programme) == reminders.end())
                reminders.push_back(std::move(*reminder));
    }
    // Stable, so reminders with the same start keep their order in the file.
    std::stable_sort(reminders.begin(), reminders.end(), [](const Reminder& a, const Reminder& b) {
        return MinutesSinceEpoch(a.programme.start) < MinutesSinceEpoch(b.programme.start);
    });
    return reminders;
}

bool ReminderBook::Write(const std::vector<Reminder>& reminders) const
{
    std::string text;
    for (const Reminder& reminder : reminders)
        text += LineOf(reminder);
    // Add, Remove and TakeDue call this while they hold the lock.
    RemoveStaleTemporaries(file_.parent_path());
    return WriteFileAtomically(file_, text, FileSync::kFile);
}

std::vector<Reminder> ReminderBook::All() const
{
    const FileLock lock(LockFile());
    return Read();
}

std::optional<Reminder> ReminderBook::Find(const Programme& programme) const
{
    std::vector<Reminder> reminders = All();
    const auto found = FindIn(reminders, programme);
    if (found == reminders.end())
        return std::nullopt;
    return *found;
}

bool ReminderBook::Add(const Programme& programme, int minutes, const DateTime& now)
{
    const FileLock lock(LockFile());
    // Without the lock another process could write between the Read and the Write below, and its
    // change would be lost.
    if (!lock.Held())
        return false;
    std::vector<Reminder> reminders = Read();
    Reminder reminder;
    reminder.programme = programme;
    // These three are not part of the stored line, so the reminder is kept as it will be read
    // back.
    reminder.programme.description.clear();
    reminder.programme.marks.clear();
    reminder.programme.detailAddress.clear();
    // Held to the range ReminderOf accepts; a line with a larger value would be refused at the
    // next read.
    reminder.minutes = std::clamp(minutes, 0, 24 * 60);
    reminder.added = now;
    // Take a 20:00 start already shown at 5 minutes, due 19:55. Setting 10 minutes moves it to
    // 19:50 and it stays shown; setting 2 moves it to 19:58 and it will show again.
    const auto found = FindIn(reminders, programme);
    if (found != reminders.end()) {
        // Shown already, and its moment is not later now: it stays shown.
        reminder.shown = found->shown && DueMinute(reminder) <= DueMinute(*found);
        *found = reminder;
    } else {
        reminders.push_back(reminder);
    }
    return Write(reminders);
}

bool ReminderBook::Remove(const Programme& programme)
{
    const FileLock lock(LockFile());
    if (!lock.Held())
        return false;
    std::vector<Reminder> reminders = Read();
    const auto found = FindIn(reminders, programme);
    if (found == reminders.end())
        return true;
    reminders.erase(found);
    return Write(reminders);
}

std::vector<DueReminder> ReminderBook::TakeDue(const DateTime& now)
{
    const FileLock lock(LockFile());
    if (!lock.Held())
        return {};
    std::vector<Reminder> reminders = Read();
    const long long minute = MinutesSinceEpoch(now);
    std::vector<DueReminder> due;
    std::vector<Reminder> kept;
    bool changed = false;
    for (Reminder& reminder : reminders) {
        // The end is tested first, so a reminder whose programme is over is never handed out as
        // due.
        if (minute >= EndMinute(reminder.programme)) {
            changed = true;  // over: dropped, shown or not
            continue;
        }
        if (!reminder.shown && minute >= DueMinute(reminder)) {
            reminder.shown = true;
            changed = true;
            // Lateness counts from the later of the due moment and the asking. Asked at 19:58 for
            // a 20:00 start with 5 minutes, it was due at 19:55 but counts from 19:58, so it is
            // late from 20:00 on.
            const long long from = std::max(DueMinute(reminder), MinutesSinceEpoch(reminder.added));
            due.push_back({reminder, minute >= from + kLateAfterMinutes});
        }
        // The due list took its own copy above, after shown was set, so moving the reminder away
        // here does not disturb it.
        kept.push_back(std::move(reminder));
    }
    // With nothing dropped or marked, the file is left alone and the call costs just a read.
    if (changed && !Write(kept))
        return {};
    return due;
}

NoticeText NoticeForReminder(const DueReminder& due, const DateTime& now)
{
    const Programme& p = due.reminder.programme;
    // Counted from now, not taken from the reminder's minutes: 3 gives a countdown, 0 says it is
    // about to start, and a negative number says it is on air.
    const long long left = MinutesSinceEpoch(p.start) - MinutesSinceEpoch(now);
    NoticeText notice;
    notice.summary = left > 0 ? "あと " + std::to_string(left) + " 分で始まります：" : left == 0 ? "まもなく始まります：" : "放送中です：";
    notice.summary += p.title;
    if (due.late)
        notice.summary += "（遅れての通知）";
    notice.body = HitLine(p);
    return notice;
}

}  // namespace sorenta
