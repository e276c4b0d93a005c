/*
 * Keeps the main window's region, day, hour, page, folders and favourites, and moves them between
 * memory and the settings file. Load fills the state at start and Save writes it back, with the
 * window's position supplied by the caller. The shown page name is derived from region and day, so
 * both Load and ShowDay work it out anew. The free functions translate between calendar time and
 * the broadcast day that starts at 5:00.
 */
#include "model/ViewerState.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"

#include <stdexcept>

namespace sorenta {

// 2:00 on the 10th becomes hour 26 of the 9th; 5:00 on the 10th is hour 5 of the 10th.
BroadcastHour BroadcastHourAt(const DateTime& now)
{
    if (now.hour < 5)
        return {now.date.AddDays(-1), now.hour + 24};
    return {now.date, now.hour};
}

// Undoes BroadcastHourAt: hour 26 of the 9th gives the 10th. Hours outside 24..28 leave the date
// as it is.
Date CalendarDateOfHour(const Date& day, int hour) { return hour >= 24 && hour <= 28 ? day.AddDays(1) : day; }

std::string StoredPageLocation(const std::filesystem::path& programFolder, const std::string& pageName, int hour)
{
    return (HtmlFolder(programFolder) / pageName).string() + "#L" + std::to_string(hour - 1);
}

// Index 0 is the day before base, index 1 base itself and index 12 eleven days after it.
Date DayButtonDate(const Date& base, int index) { return base.AddDays(index - 1); }

// The caption has no year, so the caller supplies it. A caption shorter than five characters does
// not throw here; ParseDate gets the shorter text.
std::optional<Date> DayButtonCaptionDate(int year, const std::string& caption)
{
    // The caption's first five characters are ASCII (mm/dd); the weekday follows.
    return ParseDate(std::to_string(year) + "/" + caption.substr(0, 5));
}

const std::string& WeekdayName(int weekday)
{
    // The empty entry at 0 lets 1..7 index directly. A negative weekday turns into a huge index,
    // so at() throws for it as for 8.
    static const std::array<std::string, 8> names{"", "日", "月", "火", "水", "木", "金", "土"};
    return names.at(static_cast<std::size_t>(weekday));
}

// Throws std::out_of_range for a slot outside 0..4; a negative one becomes a huge index.
Favourite& ViewerState::FavouriteAt(int slot)
{
    return favourites_.at(static_cast<std::size_t>(slot));
}

const Favourite& ViewerState::FavouriteAt(int slot) const
{
    return favourites_.at(static_cast<std::size_t>(slot));
}

void ViewerState::ChooseRegion(RegionIndex region, const SettingsFile& settings)
{
    // Compared before the assignment, after which the two would always be equal and nothing would
    // be written.
    const bool changed = region != chosenRegion_;
    chosenRegion_ = region;
    if (changed)
        WriteSetting(settings, SettingKey::ChosenRegion, region);
}

std::array<std::string, kFavouriteCount> ViewerState::StoredFavouriteAddresses(const SettingsFile& settings)
{
    std::array<std::string, kFavouriteCount> addresses;
    for (int slot = 0; slot < kFavouriteCount; ++slot)
        addresses.at(static_cast<std::size_t>(slot)) = ReadSettingText(settings, FavouriteAddressKey(slot));
    return addresses;
}

// storedBefore has to be taken with StoredFavouriteAddresses before the dialog can write. With A
// stored before and B now, a favourite still holding A becomes B, while one holding C keeps C.
// Names are not touched.
void ViewerState::TakeMovedFavourites(const SettingsFile& settings,
                                      const std::array<std::string, kFavouriteCount>& storedBefore)
{
    const std::array<std::string, kFavouriteCount> now = StoredFavouriteAddresses(settings);
    for (std::size_t slot = 0; slot < now.size(); ++slot)
        if (now[slot] != storedBefore[slot] && favourites_[slot].address == storedBefore[slot])
            favourites_[slot].address = now[slot];
}

void ViewerState::Load(const SettingsFile& settings, const Date& today, const std::function<void()>& askForSettings)
{
    shownDate_ = today;
    savedPlacement_.left = ReadSettingNumber(settings, SettingKey::WindowLeft);
    savedPlacement_.top = ReadSettingNumber(settings, SettingKey::WindowTop);
    chosenRegion_ = ReadSettingNumber(settings, SettingKey::ChosenRegion);
    folders_.savedir = ReadSettingText(settings, SettingKey::SaveDir);
    folders_.loaddir = ReadSettingText(settings, SettingKey::LoadDir);
    folders_.savelzhdir = ReadSettingText(settings, SettingKey::SaveLzhDir);
    folders_.loadlzhdir = ReadSettingText(settings, SettingKey::LoadLzhDir);

    // The callback runs between the reads: favourites it writes to the file are picked up below,
    // but region and folders are not read again. A region it chooses has to reach this object
    // through ChooseRegion.
    if (chosenRegion_ == 0 && askForSettings)
        askForSettings();

    for (int slot = 0; slot < kFavouriteCount; ++slot) {
        Favourite& favourite = FavouriteAt(slot);
        favourite.address = ReadSettingText(settings, FavouriteAddressKey(slot));
        favourite.name = ReadSettingText(settings, FavouriteNameKey(slot));
    }
    // The cast is sound because "windowstate" is limited to 0..2, the enumerators' values;
    // anything else reads as 2, Maximised.
    savedPlacement_.state = static_cast<WindowShowState>(ReadSettingNumber(settings, SettingKey::WindowState));
    // Comes after the callback, which may have changed chosenRegion_.
    shownPageName_ = LocalPageName(0, chosenRegion_, today);
}

// savedPlacement_ is not written: it remains what Load read, while current carries the window's
// position and state at exit.
void ViewerState::Save(const SettingsFile& settings, const WindowPlacement& current) const
{
    WriteSetting(settings, SettingKey::WindowLeft, current.left);
    WriteSetting(settings, SettingKey::WindowTop, current.top);
    WriteSetting(settings, SettingKey::ChosenRegion, chosenRegion_);
    WriteSetting(settings, SettingKey::SaveDir, folders_.savedir);
    WriteSetting(settings, SettingKey::LoadDir, folders_.loaddir);
    WriteSetting(settings, SettingKey::SaveLzhDir, folders_.savelzhdir);
    WriteSetting(settings, SettingKey::LoadLzhDir, folders_.loadlzhdir);
    WriteSetting(settings, SettingKey::WindowState, static_cast<int>(current.state));
    for (int slot = 0; slot < kFavouriteCount; ++slot) {
        WriteSetting(settings, FavouriteAddressKey(slot), FavouriteAt(slot).address);
        WriteSetting(settings, FavouriteNameKey(slot), FavouriteAt(slot).name);
    }
}

void ViewerState::ShowDay(const Date& day)
{
    shownDate_ = day;
    shownPageName_ = LocalPageName(0, chosenRegion_, shownDate_);
}

// Uses the broadcast day, so at 2:00 the page of the day before is shown.
void ViewerState::GoToCurrentHour(const DateTime& now)
{
    const BroadcastHour present = BroadcastHourAt(now);
    ShowDay(present.day);
    shownHour_ = present.hour;
}

}  // namespace sorenta
