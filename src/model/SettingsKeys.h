#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"

#include <string>
#include <string_view>

namespace sorenta {

// Every setting the program reads or writes. Each is declared once, in SettingsKeys.cpp, with its
// section, name, default and the way its value is read; readers name the key, never the text.
// Nothing is cached: every read goes to the file at the moment the caller asks.
enum class SettingKey {
    // Section "Past": the main window's state, read at start and written at exit.
    WindowLeft,
    WindowTop,
    ChosenRegion,
    WindowState,
    SaveDir,
    LoadDir,
    SaveLzhDir,
    LoadLzhDir,
    FavouriteAddress0,
    FavouriteAddress1,
    FavouriteAddress2,
    FavouriteAddress3,
    FavouriteAddress4,
    FavouriteName0,
    FavouriteName1,
    FavouriteName2,
    FavouriteName3,
    FavouriteName4,
    // Section "Past": the options of the settings dialog (there is no seventh).
    SkipBeforeYesterday,  // check1
    DesktopShortcut,      // check2
    KeepStoredDays,       // check3
    ImportAtPcStart,      // check4
    DeleteOldAtStart,     // check5
    CompressTransfer,     // check6
    IepgAddress,          // check8
    // Section "Set": the settings dialog's own position.
    SettingsDialogLeft,
    SettingsDialogTop,
    // Section "Site": the roots of the two web sites.
    ListingsSite,
    WeatherSite,
    // Section "Search": the search window's text and its choice of all regions.
    SearchText,
    SearchAllRegions,
    // Section "Notice": how many minutes before a programme's start its reminder shows.
    ReminderMinutes,
    // Section "NowNext": the 今・次 window's place and size, in twips (width 0: never placed).
    NowNextLeft,
    NowNextTop,
    NowNextWidth,
    NowNextHeight,
    // Section "NoticeWindow": the 通知 window's place and size, in twips.
    NoticeWindowLeft,
    NoticeWindowTop,
    NoticeWindowWidth,
    NoticeWindowHeight,
};

// How a key's value is read.
enum class SettingReading {
    Number,        // ReadIniInt; a value outside the key's range falls back to its default
    Text,          // ReadIniString
    TruthIsOne,    // ReadIniInt; true only for exactly 1
    TruthNonZero,  // ReadIniInt; true for any value but 0
};

struct SettingDirective {
    std::string_view section;
    std::string_view name;
    SettingReading reading;
    int defaultNumber = 0;
    std::string_view defaultText;
    int minimum = 0;
    int maximum = 0;
    // The default text is a path on the listings site, whose root is read at the same moment.
    bool defaultOnListingsSite = false;
};

const SettingDirective& Directive(SettingKey key);

// The slot's keys "scurl-N" and "scname-N", slots 0..4.
SettingKey FavouriteAddressKey(int slot);
SettingKey FavouriteNameKey(int slot);

// Number, TruthIsOne and TruthNonZero keys: the stored number (range-checked for Number keys).
int ReadSettingNumber(const SettingsFile& settings, SettingKey key);
// TruthIsOne and TruthNonZero keys: what the program makes of the stored number.
bool ReadSettingTruth(const SettingsFile& settings, SettingKey key);
std::string ReadSettingText(const SettingsFile& settings, SettingKey key);

bool WriteSetting(const SettingsFile& settings, SettingKey key, std::string_view value);
// Decimal digits.
bool WriteSetting(const SettingsFile& settings, SettingKey key, int value);
// Truth keys: "1" or "0".
bool WriteSettingTruth(const SettingsFile& settings, SettingKey key, bool value);

// Section "Ken": one key per region, its site code, holding "True" or "False" (default "False").
inline constexpr std::string_view kRegionMarksSection = "Ken";
// The import run covers a region only when its value is exactly "True" (bytes, case-sensitive).
bool ReadRegionMarkedForImport(const SettingsFile& settings, RegionIndex region);
// The region selection shows the value by the text-to-truth rule; a value that is neither a truth
// word nor a number reads as false.
bool ReadRegionTicked(const SettingsFile& settings, RegionIndex region);
bool WriteRegionMarked(const SettingsFile& settings, RegionIndex region, bool marked);

// Section "Rules": one key per keyword rule ("rule-" and sixteen hex digits), its value the rule.
inline constexpr std::string_view kRulesSection = "Rules";

}  // namespace sorenta
