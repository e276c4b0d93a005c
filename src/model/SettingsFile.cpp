#include "model/SettingsFile.h"

#include "files/AtomicFile.h"
#include "text/CodePage932.h"
#include "files/FileLock.h"
#include "text/PrivateProfile.h"
#include "files/TemporaryFiles.h"

#include <climits>
#include <fstream>
#include <optional>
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

}  // namespace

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
    // Read-modify-write is one step for every thread and process of the program, so concurrent
    // writers of different keys keep each other's keys.
    const FileLock lock(LockFilePath(path_));
    if (!lock.Held())
        return false;
    // A settings file that nobody may write (made read-only by the user) is not replaced.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path_, error);
    using std::filesystem::perms;
    if (!error && std::filesystem::is_regular_file(status)
        && (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return false;
    const std::string text = LoadProfileText(path_).value_or(std::string());
    const std::optional<std::string> updated =
        PrivateProfile::Set(text, Utf8ToCp932(section), Utf8ToCp932(key), Utf8ToCp932(value));
    if (!updated)
        return false;
    // A write killed part-way leaves its temporary beside the settings file.
    RemoveStaleTemporaries(path_.parent_path());
    // The settings are small and rarely written: on the disk before they count as saved.
    return WriteFileAtomically(path_, *updated, FileSync::kFile);
}

}  // namespace sorenta
