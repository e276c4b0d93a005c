#include "model/SettingsFile.h"

#include "files/AtomicFile.h"
#include "files/FileLock.h"
#include "files/TemporaryFiles.h"
#include "text/CodePage932.h"
#include "text/PrivateProfile.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sstream>

namespace sorenta {

namespace {

// The file's text in code page 932, or nothing when there is no file.
std::optional<std::string> LoadProfileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // A file saved by an editor in UTF-8 or UTF-16 with a byte-order mark is read, and rewritten in
    // code page 932 by the next write.
    const std::string_view bytes(text);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToCp932(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf8ToCp932(Utf16ToUtf8(bytes.substr(2), Utf16Order::LittleEndian));
    if (bytes.starts_with("\xFE\xFF"))
        return Utf8ToCp932(Utf16ToUtf8(bytes.substr(2), Utf16Order::BigEndian));
    return text;
}

std::optional<std::string> LookUp(const std::filesystem::path& path, std::string_view section, std::string_view key)
{
    const std::optional<std::string> text = LoadProfileText(path);
    if (!text)
        return std::nullopt;
    return PrivateProfile::Get(*text, Utf8ToCp932(section), Utf8ToCp932(key));
}

// Sets the value in the file, the lock held.
using TextChange = std::function<std::optional<std::string>(const std::string&)>;

// Replaces the file's text (code page 932) by what the change makes of it; a change that gives
// nothing leaves the file as it was and fails the write.
bool ReplaceText(const std::filesystem::path& path, const TextChange& change)
{
    // A settings file that nobody may write (made read-only by the user) is not replaced.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    using std::filesystem::perms;
    if (!error && std::filesystem::is_regular_file(status)
        && (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return false;
    const std::string text = LoadProfileText(path).value_or(std::string());
    const std::optional<std::string> updated = change(text);
    if (!updated)
        return false;
    // A write killed part-way leaves its temporary beside the settings file.
    RemoveStaleTemporaries(path.parent_path());
    // The settings are small and rarely written: on the disk before they count as saved.
    return WriteFileAtomically(path, *updated, FileSync::kFile);
}

// The holder the lock file names, unless it names a process of this host that has ended (the lock
// was taken since by one that left no record).
std::optional<LockHolder> LiveHolder(std::optional<LockHolder> holder)
{
    if (holder && holder->host == ThisHostName() && ::kill(holder->pid, 0) != 0 && errno == ESRCH)
        return std::nullopt;
    return holder;
}

}  // namespace

// What the copies of one settings file share: the report of a kept lock, and the holder that last
// kept it, so that the writes after it do not wait again for the same holder.
struct SettingsFile::Shared {
    std::mutex mutex;
    std::function<void(const std::string&)> report;
    bool kept = false;                   // the last write gave up on the lock
    std::optional<LockHolder> keptBy;    // what the lock file named then
};

SettingsFile::SettingsFile(std::filesystem::path path, int lockPatienceMilliseconds)
    : path_(std::move(path)), lockPatienceMilliseconds_(lockPatienceMilliseconds), shared_(std::make_shared<Shared>())
{
}

void SettingsFile::OnLockKept(std::function<void(const std::string& message)> report)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->report = std::move(report);
}

std::string SettingsLockKeptMessage(const std::filesystem::path& settingsFile, const std::optional<LockHolder>& holder)
{
    std::string who = "別のプロセス";
    if (holder && holder->host != ThisHostName())
        who = "別のコンピュータ「" + holder->host + "」のプロセス（プロセス番号 " + std::to_string(holder->pid) + "）";
    else if (holder)
        who = "別のプロセス（プロセス番号 " + std::to_string(holder->pid) + "）";
    return "設定を保存できませんでした。\r\n"
           "設定ファイル「" + settingsFile.string() + "」を" + who + "が使ったまま、応答がありません。\r\n"
           "そのプロセスを終了してから、もう一度操作してください。";
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder)
{
    return programFolder / kSettingsFileName;
}

std::filesystem::path SettingsFile::LockFilePath(const std::filesystem::path& settingsFile)
{
    std::filesystem::path lock = settingsFile;
    lock += ".lock";
    return lock;
}

int SettingsFile::ReadIniInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> value = LookUp(path_, section, key);
    if (!value || value->empty())
        return defaultValue;
    std::size_t pos = 0;
    while (pos < value->size() && ((*value)[pos] == ' ' || (*value)[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < value->size() && ((*value)[pos] == '-' || (*value)[pos] == '+'))
        negative = (*value)[pos++] == '-';
    long long number = 0;
    while (pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9') {
        number = number * 10 + ((*value)[pos++] - '0');
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        number = -number;
    // Like the C library, an out-of-range number saturates.
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

std::string SettingsFile::ReadIniString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const
{
    const std::optional<std::string> value = LookUp(path_, section, key);
    if (!value)
        return std::string(defaultValue);
    return Cp932ToUtf8(Cp932Prefix(*value, 255));
}

bool SettingsFile::WriteIniString(std::string_view section, std::string_view key, std::string_view value) const
{
    return Write(section, key, value).written;
}

SettingsFile::WriteOutcome SettingsFile::Write(std::string_view section, std::string_view key, std::string_view value) const
{
    return Rewrite([&](const std::string& text) {
        return PrivateProfile::Set(text, Utf8ToCp932(section), Utf8ToCp932(key), Utf8ToCp932(value));
    });
}

std::vector<std::string> SettingsFile::ReadIniKeys(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const std::optional<std::string> text = LoadProfileText(path_))
        for (const std::string& key : PrivateProfile::Keys(*text, Utf8ToCp932(section)))
            keys.push_back(Cp932ToUtf8(key));
    return keys;
}

bool SettingsFile::DeleteIniKey(std::string_view section, std::string_view key) const
{
    std::error_code error;
    if (!std::filesystem::exists(path_, error))
        return !error;
    return Rewrite([&](const std::string& text) -> std::optional<std::string> {
        return PrivateProfile::Remove(text, Utf8ToCp932(section), Utf8ToCp932(key));
    }).written;
}

SettingsFile::WriteOutcome SettingsFile::Rewrite(
    const std::function<std::optional<std::string>(const std::string&)>& change) const
{
    // Read-modify-write is one step for every thread and process of the program, so concurrent
    // writers of different keys keep each other's keys.
    const std::filesystem::path lockFile = LockFilePath(path_);
    int patience = lockPatienceMilliseconds_;
    {
        // The holder that kept the last write waiting still holds the lock: one try, no second wait.
        const std::lock_guard guard(shared_->mutex);
        if (shared_->kept && shared_->keptBy == FileLock::RecordedHolder(lockFile))
            patience = 0;
    }
    const FileLock lock(lockFile, patience);
    if (lock.Held()) {
        {
            const std::lock_guard guard(shared_->mutex);
            shared_->kept = false;
        }
        return {ReplaceText(path_, change), {}};
    }
    if (!lock.TimedOut())
        return {};
    const std::optional<LockHolder> recorded = FileLock::RecordedHolder(lockFile);
    WriteOutcome outcome{false, SettingsLockKeptMessage(path_, LiveHolder(recorded))};
    std::function<void(const std::string&)> report;
    {
        const std::lock_guard guard(shared_->mutex);
        if (!shared_->kept || shared_->keptBy != recorded)
            report = shared_->report;
        shared_->kept = true;
        shared_->keptBy = recorded;
    }
    if (report)
        report(outcome.lockMessage);
    return outcome;
}

}  // namespace sorenta
