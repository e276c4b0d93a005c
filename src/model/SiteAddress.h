#pragma once

#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "model/SiteRoot.h"

#include <array>
#include <string>
#include <string_view>

namespace sorenta {

// The start hours of the six slot pages of a broadcast day (5:00 .. 4:59 of the next morning).
inline constexpr std::array<int, 6> SlotStartHours{5, 9, 13, 17, 21, 25};

// Section "Site", key "listings": the listings site's root (scheme, host, optional port); a trailing
// slash in the stored value is dropped, as every path is appended with its own.
std::string ListingsSiteRoot(const SettingsFile& settings);
// Section "Site", key "weather": the weather site's base address, likewise without a trailing slash.
std::string WeatherSiteRoot(const SettingsFile& settings);

// The address of the slot page of a region, date and start hour:
// root + "/tables/" + mmdd + "/GBS/" + site code + "/" + hh + (".html", or "i.html" when "check8" is 1).
std::string SitePageAddress(const SettingsFile& settings, RegionIndex region, const Date& date, int startHour);

// The weather site's daily forecast page of a region: root + "/cww/docs/yoho/s" + prefecture code + ".html".
std::string DailyWeatherAddress(const SettingsFile& settings, RegionIndex region);
// Its weekly forecast page: root + "/cww/docs/week/" + area code + ".html".
std::string WeeklyWeatherAddress(const SettingsFile& settings, RegionIndex region);

// True for a site root that names the bundled sample site (bundledRoot, kDefaultSiteRoot but in
// tests), trailing slashes aside.
bool IsBundledSiteAddress(std::string_view root, std::string_view bundledRoot = kDefaultSiteRoot);
// True when the listings site or the weather site of the settings is the bundled sample site.
bool BundledSiteNamed(const SettingsFile& settings, std::string_view bundledRoot = kDefaultSiteRoot);

// True for a site's address as the settings dialog accepts it: "http://" or "https://" (lower case, as
// the fetches require), a host, and no blank or control character.
bool IsSiteAddress(std::string_view address);

// True for an address that the program fetches: it begins with "http:" or "https:" (exactly, lower case).
bool IsWebAddress(std::string_view address);

}  // namespace sorenta
