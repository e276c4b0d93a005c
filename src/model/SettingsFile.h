#pragma once

#include "files/FileLock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The settings file name beside the executable.
inline constexpr std::string_view kSettingsFileName = "iniSRT_V.ini";

// How long a write of the settings waits while the lock stays with one other writer, before it gives up
// and says who holds it (a writer stopped part-way keeps it for good). Writers that take the lock
// one after the other in the meantime keep the wait going.
inline constexpr int kSettingsLockPatienceMilliseconds = 5000;

// The settings file of a program folder.
std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder);

// The one INI file that holds every setting. Nothing is cached: each read goes to the file and each
// write changes it at once (written beside the old file and renamed over it). Texts are UTF-8 here and
// code page 932 in the file; a hand-edited UTF-8 or UTF-16 file with a byte-order mark is read too.
// A write holds the lock file beside the settings file, so threads and processes may write at once.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path, int lockPatienceMilliseconds = kSettingsLockPatienceMilliseconds);

    // The leading decimal integer of the value (blanks and a sign allowed), 0 when the value does not
    // begin with a number; the default when the file, section or key is missing or the value is empty.
    int ReadIniInt(std::string_view section, std::string_view key, int defaultValue) const;

    // At most the first 255 bytes (in code page 932) of the value, cut at a character boundary;
    // the default when the file, section or key is missing.
    std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Creates file, section and key as needed; false when the write failed, a name is not allowed or
    // the file is read-only (no write permission for anyone).
    bool WriteIniString(std::string_view section, std::string_view key, std::string_view value) const;

    // What a write came to: written, or not; and then, when another writer kept the lock, a message for
    // the user in Japanese that names it.
    struct WriteOutcome {
        bool written = false;
        std::string lockMessage;
    };
    // As WriteIniString, and says why the lock was not had.
    WriteOutcome Write(std::string_view section, std::string_view key, std::string_view value) const;

    // Called with the message when a write gives up on the lock, once for each holder that keeps it
    // (later writes while the same holder keeps it fail at once, without a message); called on the
    // thread that writes. This object and its copies share it.
    void OnLockKept(std::function<void(const std::string& message)> report);
    // The names of the section's keys in the order they stand; empty when the file or section is missing.
    std::vector<std::string> ReadIniKeys(std::string_view section) const;

    // Removes the key; true when it is gone afterwards (also when it was never there).
    bool DeleteIniKey(std::string_view section, std::string_view key) const;

    const std::filesystem::path& Path() const { return path_; }

    // The lock file that every write of the settings file holds.
    static std::filesystem::path LockFilePath(const std::filesystem::path& settingsFile);

private:
    struct Shared;
    // Replaces the file's text (code page 932) by what change makes of it, under the lock; a change
    // that gives nothing leaves the file as it was and fails the write.
    WriteOutcome Rewrite(const std::function<std::optional<std::string>(const std::string&)>& change) const;

    std::filesystem::path path_;
    int lockPatienceMilliseconds_;
    std::shared_ptr<Shared> shared_;
};

// The message shown when the settings lock stays with another writer: the settings file, and the
// process that holds it (its number and host) when the lock file names one.
std::string SettingsLockKeptMessage(const std::filesystem::path& settingsFile, const std::optional<LockHolder>& holder);

}  // namespace sorenta
