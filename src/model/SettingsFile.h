#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorenta {

// The settings file name beside the executable.
inline constexpr std::string_view kSettingsFileName = "iniSRT_V.ini";

// The settings file of a program folder.
std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder);

// The one INI file that holds every setting. Nothing is cached: each read goes to the file and each
// write changes it at once (written beside the old file and renamed over it). Texts are UTF-8 here and
// code page 932 in the file; a hand-edited UTF-8 or UTF-16 file with a byte-order mark is read too.
// A write holds the lock file beside the settings file, so threads and processes may write at once.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The leading decimal integer of the value (blanks and a sign allowed), 0 when the value does not
    // begin with a number; the default when the file, section or key is missing or the value is empty.
    int ReadIniInt(std::string_view section, std::string_view key, int defaultValue) const;

    // At most the first 255 bytes (in code page 932) of the value, cut at a character boundary;
    // the default when the file, section or key is missing.
    std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Creates file, section and key as needed; false when the write failed, a name is not allowed or
    // the file is read-only (no write permission for anyone).
    bool WriteIniString(std::string_view section, std::string_view key, std::string_view value) const;

    const std::filesystem::path& Path() const { return path_; }

    // The lock file that every write of the settings file holds.
    static std::filesystem::path LockFilePath(const std::filesystem::path& settingsFile);

private:
    std::filesystem::path path_;
};

}  // namespace sorenta
