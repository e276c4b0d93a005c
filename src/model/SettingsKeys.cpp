/*
 * Reads and writes the program's settings through one constexpr table, in which a SettingKey
 * serves as the index of its row. The typed readers and WriteSettingTruth go through Checked,
 * which throws when a key is used as a number though its row says text, or the other way round;
 * both WriteSetting overloads look the row up without that test. A row's range is applied on
 * reading, not on writing. The region marks stand outside the table, because their key names are
 * the regions' site codes.
 */
#include "model/SettingsKeys.h"

#include "model/SiteRoot.h"
#include "model/TextToTruth.h"

#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace sorenta {

namespace {

constexpr int kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr int kInt16Max = std::numeric_limits<std::int16_t>::max();

// Without a range given, INT_MIN..INT_MAX lets every int through the test in ReadSettingNumber.
constexpr SettingDirective Number(std::string_view section, std::string_view name, int defaultNumber,
                                  int minimum = INT_MIN, int maximum = INT_MAX)
{
    return {section, name, SettingReading::Number, defaultNumber, {}, minimum, maximum};
}

// The range stays 0..0 from the member defaults. That is harmless, since Checked keeps text rows
// away from ReadSettingNumber, where the range is tested.
constexpr SettingDirective Text(std::string_view section, std::string_view name, std::string_view defaultText)
{
    return {section, name, SettingReading::Text, 0, defaultText};
}

// The range is filled in but not tested: ReadSettingNumber applies it to Number rows alone.
constexpr SettingDirective Option(std::string_view name, int defaultNumber,
                                  SettingReading reading = SettingReading::TruthIsOne)
{
    return {"Past", name, reading, defaultNumber, {}, INT_MIN, INT_MAX};
}

// In the order of SettingKey. The main window keeps "place", "top" and "windowstate" in fields that
// cannot hold every number; a stored value outside their range reads as the default.
constexpr std::array kDirectives{
    Number("Past", "left", 4000),
    Number("Past", "top", 2200, kInt16Min, kInt16Max),
    Number("Past", "place", 0, 0, kRegionCount),
    Number("Past", "windowstate", 2, 0, 2),
    Text("Past", "savedir", ""),
    Text("Past", "loaddir", ""),
    Text("Past", "savelzhdir", "c:\\"),
    Text("Past", "loadlzhdir", ""),
    Text("Past", "scurl-0", ""),
    Text("Past", "scurl-1", ""),
    Text("Past", "scurl-2", ""),
    Text("Past", "scurl-3", ""),
    SettingDirective{"Past", "scurl-4", SettingReading::Text, 0, "/news/index.html", 0, 0, true},
    Text("Past", "scname-0", ""),
    Text("Past", "scname-1", ""),
    Text("Past", "scname-2", ""),
    Text("Past", "scname-3", ""),
    Text("Past", "scname-4", "最新"),
    Option("check1", 1),
    Option("check2", 0),
    Option("check3", 1),
    Option("check4", 0),
    Option("check5", 0),
    Option("check6", 0, SettingReading::TruthNonZero),
    Option("check8", 0),
    Number("Set", "left", 4000),
    Number("Set", "top", 3000, kInt16Min, kInt16Max),
    Text("Site", "listings", kDefaultSiteRoot),
    Text("Site", "weather", kDefaultSiteRoot),
    Text("Search", "text", ""),
    SettingDirective{"Search", "allregions", SettingReading::TruthIsOne, 0, {}, INT_MIN, INT_MAX},
    Number("Notice", "minutes", 5, 0, 24 * 60),
    Number("NowNext", "left", 0),
    Number("NowNext", "top", 0),
    Number("NowNext", "width", 0, 0, 1440 * 100),
    Number("NowNext", "height", 0, 0, 1440 * 100),
    Number("NoticeWindow", "left", 3000, kInt16Min, kInt16Max),
    Number("NoticeWindow", "top", 2400, kInt16Min, kInt16Max),
    Number("NoticeWindow", "width", 11400, 6000, 60000),
    Number("NoticeWindow", "height", 8400, 4500, 45000),
};
// The check compares the count with the last enumerator, so a key added after NoticeWindowHeight
// must take its place here. The order of the rows themselves has to be kept by hand.
static_assert(kDirectives.size() == static_cast<std::size_t>(SettingKey::NoticeWindowHeight) + 1,
              "one directive per key, in the order of the keys");

bool IsNumberReading(SettingReading reading) { return reading != SettingReading::Text; }

// The three numeric readings count as one kind here. A mismatch is a mistake in the calling code,
// not in the settings file, hence logic_error.
const SettingDirective& Checked(SettingKey key, bool wantNumber)
{
    const SettingDirective& directive = Directive(key);
    if (IsNumberReading(directive.reading) != wantNumber)
        throw std::logic_error("setting \"" + std::string(directive.name) + "\" is read another way");
    return directive;
}

constexpr std::string_view kMarked = "True";
constexpr std::string_view kUnmarked = "False";

}  // namespace

// The reference points into the constant table and stays valid for the whole run; at() throws
// std::out_of_range for a value cast from beyond the last key.
const SettingDirective& Directive(SettingKey key) { return kDirectives.at(static_cast<std::size_t>(key)); }

// Works because the five address keys are consecutive enumerators: slot 3 gives FavouriteAddress3,
// stored as "scurl-3". Slot 5 would land on FavouriteName0, so the range is tested first.
SettingKey FavouriteAddressKey(int slot)
{
    if (slot < 0 || slot > 4)
        throw std::out_of_range("favourite slot");
    return static_cast<SettingKey>(static_cast<int>(SettingKey::FavouriteAddress0) + slot);
}

// The same arithmetic on the name keys; here slot 5 would land on SkipBeforeYesterday.
SettingKey FavouriteNameKey(int slot)
{
    if (slot < 0 || slot > 4)
        throw std::out_of_range("favourite slot");
    return static_cast<SettingKey>(static_cast<int>(SettingKey::FavouriteName0) + slot);
}

int ReadSettingNumber(const SettingsFile& settings, SettingKey key)
{
    const SettingDirective& directive = Checked(key, true);
    const int value = settings.ReadIniInt(directive.section, directive.name, directive.defaultNumber);
    // A value out of range is replaced by the default, not clamped: "minutes" stored as 2000
    // exceeds 1440 and reads as 5. Truth keys skip this test and give the stored number as it is.
    if (directive.reading == SettingReading::Number && (value < directive.minimum || value > directive.maximum))
        return directive.defaultNumber;
    return value;
}

bool ReadSettingTruth(const SettingsFile& settings, SettingKey key)
{
    const SettingDirective& directive = Checked(key, true);
    // Checked has let Number rows pass as numeric, so they need this second test.
    if (directive.reading == SettingReading::Number)
        throw std::logic_error("setting \"" + std::string(directive.name) + "\" is not a truth value");
    const int value = settings.ReadIniInt(directive.section, directive.name, directive.defaultNumber);
    // A stored 2 is true for "check6", which is TruthNonZero, and false for "check1", which is
    // TruthIsOne.
    return directive.reading == SettingReading::TruthNonZero ? value != 0 : value == 1;
}

std::string ReadSettingText(const SettingsFile& settings, SettingKey key)
{
    const SettingDirective& directive = Checked(key, false);
    // The default follows the listings site: it is joined to the root as read now, so a changed
    // root changes it too. The inner call goes only one level deep, because the ListingsSite row
    // does not have this flag set.
    if (directive.defaultOnListingsSite)
        return settings.ReadIniString(
            directive.section, directive.name,
            SiteRootWithoutTrailingSlashes(ReadSettingText(settings, SettingKey::ListingsSite))
                + std::string(directive.defaultText));
    return settings.ReadIniString(directive.section, directive.name, directive.defaultText);
}

bool WriteSetting(const SettingsFile& settings, SettingKey key, std::string_view value)
{
    const SettingDirective& directive = Directive(key);
    return settings.WriteIniString(directive.section, directive.name, value);
}

bool WriteSetting(const SettingsFile& settings, SettingKey key, int value)
{
    // The temporary string lives until the call returns, so the view stays valid. A number outside
    // the key's range is written all the same and then reads back as the default.
    return WriteSetting(settings, key, std::string_view(std::to_string(value)));
}

bool WriteSettingTruth(const SettingsFile& settings, SettingKey key, bool value)
{
    // Called only for its exception, which stops a text key from being overwritten with a digit.
    Checked(key, true);
    return WriteSetting(settings, key, std::string_view(value ? "1" : "0"));
}

// Differs from ReadRegionTicked on the same stored text: "true" or "1" shows as ticked but is not
// marked for import. WriteRegionMarked stores exactly "True" or "False", on which both readers
// agree.
bool ReadRegionMarkedForImport(const SettingsFile& settings, RegionIndex region)
{
    return settings.ReadIniString(kRegionMarksSection, RegionAt(region).SiteCode, kUnmarked) == kMarked;
}

bool ReadRegionTicked(const SettingsFile& settings, RegionIndex region)
{
    return TextToTruth(settings.ReadIniString(kRegionMarksSection, RegionAt(region).SiteCode, kUnmarked))
        .value_or(false);
}

bool WriteRegionMarked(const SettingsFile& settings, RegionIndex region, bool marked)
{
    return settings.WriteIniString(kRegionMarksSection, RegionAt(region).SiteCode, marked ? kMarked : kUnmarked);
}

}  // namespace sorenta
