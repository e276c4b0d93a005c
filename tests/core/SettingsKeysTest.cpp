/*
 * Checks the table that gives each setting key its section, name, kind, default and valid range,
 * and the typed functions that read and write through it. Most tests store a value as text, read
 * it back through the typed reader and compare, which shows where a stored value is taken,
 * replaced by the default or refused. Region marks do not go through the key table: they have
 * their own section, one key per region, and two readers with different rules.
 */
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace sorenta {
namespace {

class SettingsKeysTest : public ::testing::Test {
protected:
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
};

// Must name the last enumerator: the loop below runs from 0 up to it, so a key added behind it
// would escape the check.
constexpr SettingKey kLastKey = SettingKey::SearchAllRegions;

TEST_F(SettingsKeysTest, EveryKeyIsDeclaredOnceUnderItsOwnName)
{
    // The set holds views, not copies, so the section and name texts of the table have to outlive
    // it.
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (int i = 0; i <= static_cast<int>(kLastKey); ++i) {
        const SettingDirective& directive = Directive(static_cast<SettingKey>(i));
        SCOPED_TRACE(std::string(directive.section) + "/" + std::string(directive.name));
        // Uniqueness is judged on section and name together; two keys on the same pair would
        // overwrite each other's value.
        EXPECT_TRUE(seen.insert({directive.section, directive.name}).second);
        EXPECT_TRUE(directive.section == "Past" || directive.section == "Set" || directive.section == "Site"
                    || directive.section == "Search");
    }
    // The favourites have five slots, 0 to 4. The number in the stored name must equal the slot,
    // and a slot outside that range throws instead of reaching a neighbouring key.
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(Directive(FavouriteAddressKey(slot)).name, "scurl-" + std::to_string(slot));
        EXPECT_EQ(Directive(FavouriteNameKey(slot)).name, "scname-" + std::to_string(slot));
    }
    EXPECT_THROW(FavouriteAddressKey(5), std::out_of_range);
    EXPECT_THROW(FavouriteNameKey(-1), std::out_of_range);
}

TEST_F(SettingsKeysTest, WithoutAFileEveryReadGivesItsDefault)
{
    // No file exists in this test, so whatever is read here comes from the declarations
    // themselves.
    const std::pair<SettingKey, int> numbers[] = {
        {SettingKey::WindowLeft, 4000},         {SettingKey::WindowTop, 2200},        {SettingKey::ChosenRegion, 0},
        {SettingKey::WindowState, 2},           {SettingKey::SettingsDialogLeft, 4000},
        {SettingKey::SettingsDialogTop, 3000},
    };
    for (const auto& [key, expected] : numbers) {
        SCOPED_TRACE(std::string(Directive(key).name));
        EXPECT_EQ(ReadSettingNumber(settings, key), expected);
    }
    const std::pair<SettingKey, bool> options[] = {
        {SettingKey::SkipBeforeYesterday, true}, {SettingKey::DesktopShortcut, false},
        {SettingKey::KeepStoredDays, true},      {SettingKey::ImportAtPcStart, false},
        {SettingKey::DeleteOldAtStart, false},   {SettingKey::CompressTransfer, false},
        {SettingKey::IepgAddress, false},       {SettingKey::SearchAllRegions, false},
    };
    for (const auto& [key, expected] : options) {
        SCOPED_TRACE(std::string(Directive(key).name));
        EXPECT_EQ(ReadSettingTruth(settings, key), expected);
    }
    // The two site defaults are this root, and the fifth favourite address is built from it.
    const std::string root(kDefaultSiteRoot);
    const std::pair<SettingKey, std::string> texts[] = {
        {SettingKey::SaveDir, ""},
        {SettingKey::LoadDir, ""},
        {SettingKey::SaveLzhDir, "c:\\"},
        {SettingKey::LoadLzhDir, ""},
        {SettingKey::FavouriteAddress0, ""},
        {SettingKey::FavouriteAddress3, ""},
        {SettingKey::FavouriteAddress4, root + "/news/index.html"},
        {SettingKey::FavouriteName0, ""},
        {SettingKey::FavouriteName4, "最新"},
        {SettingKey::ListingsSite, root},
        {SettingKey::WeatherSite, root},
        {SettingKey::SearchText, ""},
    };
    for (const auto& [key, expected] : texts) {
        SCOPED_TRACE(std::string(Directive(key).name));
        EXPECT_EQ(ReadSettingText(settings, key), expected);
    }
    // A read must not leave a settings file behind.
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));
}

TEST_F(SettingsKeysTest, NumbersThatTheirFieldCannotHoldReadAsTheDefault)
{
    struct Case {
        SettingKey key;
        const char* stored;
        int expected;
    };
    // The text is turned into a number first and checked against the range of its key afterwards.
    // So "word" is 0, which is a valid window state and is kept, while "3" is out of range and
    // gives the default 2. The two top positions are limited to -32768 to 32767; the left
    // positions are not, so 100000 passes there.
    const Case cases[] = {
        {SettingKey::ChosenRegion, "47", 47},      {SettingKey::ChosenRegion, "48", 0},
        {SettingKey::ChosenRegion, "-1", 0},       {SettingKey::ChosenRegion, "word", 0},
        {SettingKey::WindowState, "0", 0},         {SettingKey::WindowState, "3", 2},
        {SettingKey::WindowState, "-1", 2},        {SettingKey::WindowState, "word", 0},
        {SettingKey::WindowTop, "32767", 32767},   {SettingKey::WindowTop, "-32768", -32768},
        {SettingKey::WindowTop, "32768", 2200},    {SettingKey::WindowTop, "-32769", 2200},
        {SettingKey::SettingsDialogTop, "40000", 3000},
        {SettingKey::SettingsDialogTop, "-5", -5}, {SettingKey::WindowLeft, "100000", 100000},
        {SettingKey::SettingsDialogLeft, "-100000", -100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Directive(c.key).section) + "/" + std::string(Directive(c.key).name) + "=" + c.stored);
        ASSERT_TRUE(WriteSetting(settings, c.key, std::string_view(c.stored)));
        EXPECT_EQ(ReadSettingNumber(settings, c.key), c.expected);
    }
}

TEST_F(SettingsKeysTest, OptionsFollowTheirReadersRule)
{
    struct Case {
        SettingKey key;
        const char* stored;
        bool expected;
    };
    // check6 counts when not 0, the others only when exactly 1; a word reads as 0, not the default.
    const Case cases[] = {
        {SettingKey::CompressTransfer, "1", true},     {SettingKey::CompressTransfer, "2", true},
        {SettingKey::CompressTransfer, "-1", true},    {SettingKey::CompressTransfer, "0", false},
        {SettingKey::SkipBeforeYesterday, "2", false}, {SettingKey::SkipBeforeYesterday, "word", false},
        {SettingKey::SkipBeforeYesterday, "", true},   {SettingKey::KeepStoredDays, "0", false},
        {SettingKey::DeleteOldAtStart, "1", true},     {SettingKey::IepgAddress, "1", true},
        {SettingKey::IepgAddress, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Directive(c.key).name) + "=" + c.stored);
        ASSERT_TRUE(WriteSetting(settings, c.key, std::string_view(c.stored)));
        EXPECT_EQ(ReadSettingTruth(settings, c.key), c.expected);
    }
    for (const bool value : {true, false}) {
        ASSERT_TRUE(WriteSettingTruth(settings, SettingKey::ImportAtPcStart, value));
        // Truth values are stored as the digits 1 and 0, which both reading rules understand.
        EXPECT_EQ(settings.ReadIniString("Past", "check4", "?"), value ? "1" : "0");
    }
}

TEST_F(SettingsKeysTest, AKeyIsReadOnlyTheWayItIsDeclared)
{
    // Asking for a key as the wrong kind is a programming error, so it throws instead of
    // converting the value or returning a default.
    EXPECT_THROW(ReadSettingText(settings, SettingKey::ChosenRegion), std::logic_error);
    EXPECT_THROW(ReadSettingNumber(settings, SettingKey::SaveDir), std::logic_error);
    EXPECT_THROW(ReadSettingTruth(settings, SettingKey::WindowState), std::logic_error);
    EXPECT_THROW(WriteSettingTruth(settings, SettingKey::SaveDir, true), std::logic_error);
}

TEST_F(SettingsKeysTest, TheNewsFavouriteFollowsTheListingsSiteOfTheMoment)
{
    // The default of this favourite is put together at the time of the read, so a changed site
    // shows up at once without the favourite being stored.
    ASSERT_TRUE(WriteSetting(settings, SettingKey::ListingsSite, std::string_view("http://127.0.0.1:9/")));
    EXPECT_EQ(ReadSettingText(settings, SettingKey::FavouriteAddress4), "http://127.0.0.1:9/news/index.html");
    // For a text key a stored empty value counts as a value. The user can clear the favourite this
    // way, and the default does not come back.
    ASSERT_TRUE(WriteSetting(settings, SettingKey::FavouriteAddress4, std::string_view("")));
    EXPECT_EQ(ReadSettingText(settings, SettingKey::FavouriteAddress4), "");
}

TEST_F(SettingsKeysTest, RegionMarksReadTwoWays)
{
    constexpr RegionIndex kTokyo = 8;
    struct Case {
        // A null pointer leaves the key out altogether, which differs from storing an empty text.
        const char* stored;  // nullptr: no key
        bool forImport;
        bool ticked;
    };
    // The import takes just the exact spelling "True". The tick also accepts other case and "1",
    // so a region can be shown as ticked and still not be imported.
    const Case cases[] = {
        {nullptr, false, false}, {"True", true, true},   {"true", false, true}, {"TRUE", false, true},
        {"1", false, true},      {"False", false, false}, {"0", false, false},  {"yes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Every case gets its own folder, so no mark from an earlier case can be read.
        TempFolder fresh;
        const SettingsFile file(SettingsFilePath(fresh.path()));
        if (c.stored) {
            ASSERT_TRUE(file.WriteIniString(kRegionMarksSection, RegionAt(kTokyo).SiteCode, c.stored));
        }
        EXPECT_EQ(ReadRegionMarkedForImport(file, kTokyo), c.forImport);
        EXPECT_EQ(ReadRegionTicked(file, kTokyo), c.ticked);
    }
    ASSERT_TRUE(WriteRegionMarked(settings, 47, true));
    ASSERT_TRUE(WriteRegionMarked(settings, 1, false));
    // The writer uses the spelling "True", the one that the stricter import reader accepts. The
    // key is the site code of the region: nawa for 47, hokk for 1.
    EXPECT_EQ(settings.ReadIniString("Ken", "nawa", ""), "True");
    EXPECT_EQ(settings.ReadIniString("Ken", "hokk", ""), "False");
}

}  // namespace
}  // namespace sorenta
