/*
 * Checks the viewer's state: which region, day and hour are shown, and what is kept in the
 * settings between sessions. Small tests cover the broadcast day, which runs from 5:00 to 28:59,
 * and the day buttons. The fixture's tests then load a state from a settings file in a temporary
 * folder, change it, and look at the page name, the label date or the saved keys. Load comes first
 * in each of these, since it supplies the region, date and favourites that the later calls work
 * on.
 */
#include "model/ViewerState.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace sorenta {
namespace {

constexpr RegionIndex kTokyo = 8;

class ViewerStateTest : public ::testing::Test {
protected:
    // The key names of section "Past" in the order the file holds them.
    std::vector<std::string> PastKeysInFileOrder() const
    {
        // The raw file is read because looking up single keys would not show their order.
        std::istringstream lines(ReadFileBytes(settings.Path()));
        std::vector<std::string> keys;
        bool inPast = false;
        for (std::string line; std::getline(lines, line);) {
            // std::getline removes only the line feed, so a carriage return before it would
            // otherwise stay and "[Past]" would not match.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Any line starting with "[" begins a new section, so keys after the next heading are
            // no longer collected.
            if (line.starts_with("["))
                inPast = line == "[Past]";
            else if (inPast && line.find('=') != std::string::npos)
                keys.push_back(line.substr(0, line.find('=')));
        }
        return keys;
    }

    // The settings path is built from home, so home must be declared first.
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    ViewerState state;
};

TEST(BroadcastHourTest, EarlyMorningBelongsToTheDayBefore)
{
    struct Case {
        DateTime now;
        Date day;
        int hour;
    };
    // The day changes at 5:00: 4:59 on the 13th is hour 28 of the 12th, while 5:00 is hour 5 of
    // the 13th. The last row steps back from March 1st to a leap day.
    const Case cases[] = {
        {{{2003, 11, 13}, 0, 0}, {2003, 11, 12}, 24},  {{{2003, 11, 13}, 4, 59}, {2003, 11, 12}, 28},
        {{{2003, 11, 13}, 5, 0}, {2003, 11, 13}, 5},   {{{2003, 11, 13}, 23, 59}, {2003, 11, 13}, 23},
        {{{2004, 1, 1}, 2, 0}, {2003, 12, 31}, 26},    {{{2004, 3, 1}, 1, 0}, {2004, 2, 29}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.date.ToText() + " " + std::to_string(c.now.hour));
        const BroadcastHour present = BroadcastHourAt(c.now);
        EXPECT_EQ(present.day, c.day);
        EXPECT_EQ(present.hour, c.hour);
        // The labels of that hour show the calendar date of the moment again.
        EXPECT_EQ(CalendarDateOfHour(present.day, present.hour), c.now.date);
    }
}

TEST(BroadcastHourTest, CalendarDateOfEachHour)
{
    struct Case {
        int hour;
        Date expected;
    };
    // Only hours 24 to 28 fall on the next calendar day. Hour 29 lies beyond the broadcast day and
    // leaves the date as it is.
    const Case cases[] = {{0, {2003, 12, 31}},  {5, {2003, 12, 31}},  {23, {2003, 12, 31}}, {24, {2004, 1, 1}},
                          {26, {2004, 1, 1}},   {28, {2004, 1, 1}},   {29, {2003, 12, 31}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(CalendarDateOfHour({2003, 12, 31}, c.hour), c.expected);
    }
}

TEST(BroadcastHourTest, AnHourOpensTheAnchorBeforeIt)
{
    // The anchor number is one less than the hour, so hour 5 opens at L4.
    const std::string page = (HtmlFolder("/opt/gs") / "0820031113.htm").string();
    EXPECT_EQ(StoredPageLocation("/opt/gs", "0820031113.htm", 5), page + "#L4");
    EXPECT_EQ(StoredPageLocation("/opt/gs", "0820031113.htm", 20), page + "#L19");
    EXPECT_EQ(StoredPageLocation("/opt/gs", "0820031113.htm", 28), page + "#L27");
    // Before the first hour is chosen the hour is 0.
    EXPECT_EQ(StoredPageLocation("/opt/gs", "0820031113.htm", 0), page + "#L-1");
}

TEST(DayButtonsTest, DatesAndCaptionsAcrossTheYear)
{
    // Button 0 is the day before the base date and button 1 the base date itself, so button 12 is
    // eleven days on and crosses into January.
    EXPECT_EQ(DayButtonDate({2003, 12, 25}, 0), (Date{2003, 12, 24}));
    EXPECT_EQ(DayButtonDate({2003, 12, 25}, 1), (Date{2003, 12, 25}));
    EXPECT_EQ(DayButtonDate({2003, 12, 25}, 12), (Date{2004, 1, 5}));
    // A caption carries no year, so the caller supplies it. The weekday sign after the date does
    // not hinder the reading, and a date that does not exist gives no value.
    EXPECT_EQ(DayButtonCaptionDate(2004, "01/05月"), (Date{2004, 1, 5}));
    EXPECT_EQ(DayButtonCaptionDate(2003, "12/31水"), (Date{2003, 12, 31}));
    EXPECT_EQ(DayButtonCaptionDate(2003, "02/30日"), std::nullopt);
    EXPECT_EQ(DayButtonCaptionDate(2003, ""), std::nullopt);
    EXPECT_EQ(WeekdayName(Date{2003, 11, 13}.Weekday()), "木");
    // Weekdays are numbered from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(WeekdayName(1), "日");
    EXPECT_EQ(WeekdayName(7), "土");
}

TEST_F(ViewerStateTest, FirstStartUsesEveryDefaultAndAsksForSettings)
{
    int asked = 0;
    // There is no settings file yet, so no region is saved and the callback is called once.
    state.Load(settings, {2003, 11, 13}, [&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(state.ChosenRegion(), 0);
    EXPECT_EQ(state.ShownDate(), (Date{2003, 11, 13}));
    EXPECT_EQ(state.ShownHour(), 0);
    // The page name is the region in two digits followed by the date; with no region chosen it
    // starts with "00".
    EXPECT_EQ(state.ShownPageName(), "0020031113.htm");
    EXPECT_EQ(state.SavedPlacement().left, 4000);
    EXPECT_EQ(state.SavedPlacement().top, 2200);
    EXPECT_EQ(state.SavedPlacement().state, WindowShowState::Maximised);
    EXPECT_EQ(state.Folders().savedir, "");
    EXPECT_EQ(state.Folders().savelzhdir, "c:\\");
    EXPECT_EQ(state.FavouriteAt(4).address, std::string(kDefaultSiteRoot) + "/news/index.html");
    EXPECT_EQ(state.FavouriteAt(4).name, "最新");
    EXPECT_EQ(state.FavouriteAt(0).address, "");
    // Loading only reads: the defaults must not be written to the file.
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));
}

TEST_F(ViewerStateTest, TheSettingsDialogComesAfterTheFoldersAndBeforeTheFavourites)
{
    // What the dialog writes is read only where the reads come after it.
    state.Load(settings, {2003, 11, 13}, [&] {
        WriteSetting(settings, SettingKey::SaveDir, "/late");
        WriteSetting(settings, SettingKey::FavouriteAddress0, "http://www.example/late");
        WriteSetting(settings, SettingKey::WindowState, "0");
    });
    // The folders were read before the callback ran, so the value it wrote stays unseen in this
    // session, while the favourite and the window state are read afterwards.
    EXPECT_EQ(state.Folders().savedir, "");
    EXPECT_EQ(state.FavouriteAt(0).address, "http://www.example/late");
    EXPECT_EQ(state.SavedPlacement().state, WindowShowState::Normal);
}

TEST_F(ViewerStateTest, ASavedRegionSkipsTheDialogAndStoredValuesOutOfRangeFallBack)
{
    struct Case {
        const char* place;
        RegionIndex region;
        bool asks;
    };
    // Regions run from 1 to 47. A stored 48 or -3 is treated as no region, which also makes the
    // dialog due.
    for (const Case& c : {Case{"8", kTokyo, false}, Case{"47", 47, false}, Case{"48", 0, true}, Case{"-3", 0, true}}) {
        SCOPED_TRACE(c.place);
        WriteSetting(settings, SettingKey::ChosenRegion, c.place);
        WriteSetting(settings, SettingKey::WindowTop, "70000");
        WriteSetting(settings, SettingKey::WindowState, "5");
        bool asked = false;
        // A fresh state for each case keeps a region loaded in one round from hiding a failure in
        // the next.
        ViewerState loaded;
        loaded.Load(settings, {2003, 11, 13}, [&] { asked = true; });
        EXPECT_EQ(loaded.ChosenRegion(), c.region);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(loaded.ShownPageName(), LocalPageName(0, c.region, {2003, 11, 13}));
        EXPECT_EQ(loaded.SavedPlacement().top, 2200);
        EXPECT_EQ(loaded.SavedPlacement().state, WindowShowState::Maximised);
    }
}

TEST_F(ViewerStateTest, SaveWritesThePastKeysInOrderAndLoadRestoresThem)
{
    WriteSetting(settings, SettingKey::DeleteOldAtStart, "1");
    WriteSetting(settings, SettingKey::ChosenRegion, "8");
    // A region is saved, so no dialog is due and no callback is needed.
    state.Load(settings, {2003, 11, 13}, nullptr);
    state.Folders() = {"/media/usb", "/media/in", "/media/lzh", "/media/lzhin"};
    for (int slot = 0; slot < kFavouriteCount; ++slot)
        state.FavouriteAt(slot) = {"http://www.example/" + std::to_string(slot), "番組表" + std::to_string(slot)};
    // Slot 2 is emptied on purpose: its two keys must still be written, and it must come back
    // empty.
    state.FavouriteAt(2) = {};
    // The file already holds the region's key from the lines above. Removing it means the order
    // found below comes from Save alone.
    std::filesystem::remove(settings.Path());

    state.Save(settings, {1234, -56, WindowShowState::Minimised});
    EXPECT_EQ(PastKeysInFileOrder(),
              (std::vector<std::string>{"left", "top", "place", "savedir", "loaddir", "savelzhdir", "loadlzhdir",
                                        "windowstate", "scurl-0", "scname-0", "scurl-1", "scname-1", "scurl-2",
                                        "scname-2", "scurl-3", "scname-3", "scurl-4", "scname-4"}));
    EXPECT_EQ(settings.ReadIniString("Past", "windowstate", ""), "1");
    EXPECT_EQ(settings.ReadIniString("Past", "top", ""), "-56");

    ViewerState restored;
    restored.Load(settings, {2003, 11, 14}, [] { FAIL() << "a saved region needs no dialog"; });
    EXPECT_EQ(restored.ChosenRegion(), kTokyo);
    // The date is not saved with the rest: the page name takes the new date passed to Load and the
    // saved region.
    EXPECT_EQ(restored.ShownPageName(), "0820031114.htm");
    EXPECT_EQ(restored.SavedPlacement().left, 1234);
    EXPECT_EQ(restored.SavedPlacement().top, -56);
    EXPECT_EQ(restored.SavedPlacement().state, WindowShowState::Minimised);
    EXPECT_EQ(restored.Folders().loaddir, "/media/in");
    EXPECT_EQ(restored.Folders().savelzhdir, "/media/lzh");
    EXPECT_EQ(restored.FavouriteAt(3).address, "http://www.example/3");
    EXPECT_EQ(restored.FavouriteAt(3).name, "番組表3");
    // An emptied slot stays empty.
    EXPECT_EQ(restored.FavouriteAt(2).address, "");
    EXPECT_EQ(restored.FavouriteAt(2).name, "");
}

TEST_F(ViewerStateTest, NavigationKeepsTheHourAcrossDaysAndTheDayAcrossHours)
{
    WriteSetting(settings, SettingKey::ChosenRegion, "8");
    state.Load(settings, {2003, 11, 13}, nullptr);
    state.GoToCurrentHour({{2003, 11, 13}, 20, 0});
    EXPECT_EQ(state.ShownHour(), 20);
    EXPECT_EQ(state.ShownLocation("/opt/gs", state.ShownHour()),
              (HtmlFolder("/opt/gs") / "0820031113.htm").string() + "#L19");

    // Changing the day leaves the hour alone, so the same hour of the next day is shown.
    state.ShowDay({2003, 11, 14});
    EXPECT_EQ(state.ShownPageName(), "0820031114.htm");
    EXPECT_EQ(state.ShownHour(), 20);

    state.ShowHour(26);
    EXPECT_EQ(state.ShownDate(), (Date{2003, 11, 14}));
    // Hour 26 is 2:00 of the following morning, so the label shows the 15th while the page stays
    // that of the 14th.
    EXPECT_EQ(state.LabelDate(), (Date{2003, 11, 15}));

    // Stepping counts from the page's date, not from the label: the 14th less two is the 12th, and
    // the label for hour 26 is the 13th.
    state.StepDay(-2);
    EXPECT_EQ(state.ShownPageName(), "0820031112.htm");
    EXPECT_EQ(state.LabelDate(), (Date{2003, 11, 13}));

    // At 2:00 the present hour is hour 26 of yesterday's page.
    state.GoToCurrentHour({{2004, 1, 1}, 2, 0});
    EXPECT_EQ(state.ShownPageName(), "0820031231.htm");
    EXPECT_EQ(state.ShownHour(), 26);
    EXPECT_EQ(state.LabelDate(), (Date{2004, 1, 1}));

    // Choosing a region does not change the shown page by itself. The name is made again when a
    // day is shown, and a step of 0 does that without moving the date.
    state.ChooseRegion(47);
    EXPECT_EQ(state.ShownPageName(), "0820031231.htm");
    state.StepDay(0);
    EXPECT_EQ(state.ShownPageName(), "4720031231.htm");
}

TEST_F(ViewerStateTest, AChosenRegionIsWrittenAtOnceWhenItChanges)
{
    // No region is saved here, so the dialog would be due; an empty callback must simply be passed
    // over.
    state.Load(settings, {2026, 12, 30}, {});
    state.ChooseRegion(kTokyo, settings);
    EXPECT_EQ(ReadSettingNumber(settings, SettingKey::ChosenRegion), kTokyo);
    // The same region again writes nothing: another writer's value stands.
    WriteSetting(settings, SettingKey::ChosenRegion, 13);
    // The state still holds region 8, so nothing has changed for it and the 13 in the file is not
    // overwritten.
    state.ChooseRegion(kTokyo, settings);
    EXPECT_EQ(ReadSettingNumber(settings, SettingKey::ChosenRegion), 13);
    state.ChooseRegion(1, settings);
    EXPECT_EQ(ReadSettingNumber(settings, SettingKey::ChosenRegion), 1);
    EXPECT_EQ(state.ChosenRegion(), 1);
}

TEST_F(ViewerStateTest, AFavouriteMovedInTheSettingsDialogIsTakenUnlessChangedMeanwhile)
{
    WriteSetting(settings, FavouriteAddressKey(0), "https://a.example/");
    WriteSetting(settings, FavouriteAddressKey(1), "https://b.example/");
    state.Load(settings, {2026, 12, 30}, {});
    state.FavouriteAt(1).address = "https://edited.example/";  // changed in this session
    // The stored addresses must be noted before the writes below, since they show later which
    // slots the session has left untouched. Slot 4 was never written, so its default appears here.
    const auto before = ViewerState::StoredFavouriteAddresses(settings);
    EXPECT_EQ(before[4], "http://127.0.0.1:8642/news/index.html");
    for (int slot : {1, 4})
        WriteSetting(settings, FavouriteAddressKey(slot), "https://tv.example.jp/" + std::to_string(slot));
    // Slot 4 still holds the address noted before, so it takes the new one. Slot 1 was edited in
    // the session and no longer matches, so the edit stays.
    state.TakeMovedFavourites(settings, before);
    EXPECT_EQ(state.FavouriteAt(0).address, "https://a.example/");
    EXPECT_EQ(state.FavouriteAt(1).address, "https://edited.example/");
    EXPECT_EQ(state.FavouriteAt(4).address, "https://tv.example.jp/4");
    // Only the address is taken over; the name stays.
    EXPECT_EQ(state.FavouriteAt(4).name, "最新");
}

}  // namespace
}  // namespace sorenta
