#pragma once

#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorenta {

// The four folders last chosen for export and import (savedir, loaddir, savelzhdir, loadlzhdir).
// The export and the import update them; the main window saves them when it closes.
struct RememberedFolders {
    std::string savedir, loaddir, savelzhdir, loadlzhdir;
};

// A favourite button's slot: the address it opens and the page title shown as its tooltip.
// An empty address marks an empty slot.
struct Favourite {
    std::string address;
    std::string name;
};

inline constexpr int kFavouriteCount = 5;

enum class WindowShowState { Normal = 0, Minimised = 1, Maximised = 2 };

// Where the window stands, in twips, and how it is shown.
struct WindowPlacement {
    int left = 4000;
    int top = 2200;
    WindowShowState state = WindowShowState::Maximised;
};

// The hour of the broadcast day at a moment: 0:00..4:59 still belongs to the day before, as its
// hours 24..28.
struct BroadcastHour {
    Date day;
    int hour = 0;
};
BroadcastHour BroadcastHourAt(const DateTime& now);

// The calendar date of an hour of a broadcast day: the next date for the hours 24..28.
Date CalendarDateOfHour(const Date& day, int hour);

// Where the browser goes for an hour of a stored page: its path, "#L" and hour - 1 (the anchor the
// rewriting puts on that hour's row).
std::string StoredPageLocation(const std::filesystem::path& programFolder, const std::string& pageName, int hour);

// The date of day button index (0..12) of a row based on base: yesterday .. eleven days after it.
Date DayButtonDate(const Date& base, int index);
// The date a day button stands for: its year, "/" and the first five characters (mm/dd) of its caption.
std::optional<Date> DayButtonCaptionDate(int year, const std::string& caption);

// "日" .. "土" for Sunday = 1 .. Saturday = 7 (UTF-8).
const std::string& WeekdayName(int weekday);

// The state of the main window that the commands share: the chosen region, the day, hour and
// page shown, the remembered folders, the favourites and the saved window position. Plain data
// with its load, save and navigation rules; the window draws it.
class ViewerState {
public:
    // Start-up: the shown day is today, then, in this order, the saved position, the chosen region
    // and the four folders; askForSettings runs when no region is saved; then the favourites and
    // the window's show state. The shown page is today's page of the chosen region.
    void Load(const SettingsFile& settings, const Date& today, const std::function<void()>& askForSettings);
    // Exit: left, top, place, savedir, loaddir, savelzhdir, loadlzhdir, windowstate, then for each
    // slot its "scurl-" and "scname-", all under "Past".
    void Save(const SettingsFile& settings, const WindowPlacement& current) const;

    RegionIndex ChosenRegion() const { return chosenRegion_; }
    const Date& ShownDate() const { return shownDate_; }
    int ShownHour() const { return shownHour_; }
    const std::string& ShownPageName() const { return shownPageName_; }
    // The placement read at start.
    const WindowPlacement& SavedPlacement() const { return savedPlacement_; }

    RememberedFolders& Folders() { return folders_; }
    const RememberedFolders& Folders() const { return folders_; }
    Favourite& FavouriteAt(int slot);
    const Favourite& FavouriteAt(int slot) const;

    // The shown page is not changed: the caller goes on to show a day.
    void ChooseRegion(RegionIndex region) { chosenRegion_ = region; }
    // The same, and a changed region is written ("place") at once, so a run without the window (the
    // daily timer) imports the region the user sees.
    void ChooseRegion(RegionIndex region, const SettingsFile& settings);

    // The favourites' addresses as the settings file gives them now.
    static std::array<std::string, kFavouriteCount> StoredFavouriteAddresses(const SettingsFile& settings);
    // After the settings dialog: a favourite whose stored address the dialog changed (moved along
    // with the listings site) takes it, unless this session has changed that favourite itself.
    void TakeMovedFavourites(const SettingsFile& settings, const std::array<std::string, kFavouriteCount>& storedBefore);
    // Shows a day of the chosen region, keeping the hour.
    void ShowDay(const Date& day);
    void StepDay(int days) { ShowDay(shownDate_.AddDays(days)); }
    // Shows an hour of the page shown, keeping the day.
    void ShowHour(int hour) { shownHour_ = hour; }
    // The page and hour of the moment now.
    void GoToCurrentHour(const DateTime& now);

    // The calendar date that the date labels show for the day and hour shown.
    Date LabelDate() const { return CalendarDateOfHour(shownDate_, shownHour_); }
    // Where the browser goes to show an hour of the page shown.
    std::string ShownLocation(const std::filesystem::path& programFolder, int hour) const
    {
        return StoredPageLocation(programFolder, shownPageName_, hour);
    }

private:
    RegionIndex chosenRegion_ = 0;
    Date shownDate_;
    int shownHour_ = 0;
    std::string shownPageName_;
    RememberedFolders folders_;
    std::array<Favourite, kFavouriteCount> favourites_;
    WindowPlacement savedPlacement_;
};

}  // namespace sorenta
