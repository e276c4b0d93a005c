/*
 * Builds the addresses of listings and weather pages from the site roots in the settings, and
 * judges whether a given address is acceptable. The roots are read again for each address, so a
 * changed setting takes effect with the next one. They come without trailing slashes, which lets
 * each path begin with its own.
 */
#include "model/SiteAddress.h"

#include "model/SettingsKeys.h"

#include <cstdio>

namespace sorenta {

std::string ListingsSiteRoot(const SettingsFile& settings)
{
    return SiteRootWithoutTrailingSlashes(ReadSettingText(settings, SettingKey::ListingsSite));
}

std::string WeatherSiteRoot(const SettingsFile& settings)
{
    return SiteRootWithoutTrailingSlashes(ReadSettingText(settings, SettingKey::WeatherSite));
}

// For 4 July and hour 5 the path holds "0704" and ends in "05.html". Hour 25 gives "25.html" under
// the date passed in, which is not moved to the next day.
std::string SitePageAddress(const SettingsFile& settings, RegionIndex region, const Date& date, int startHour)
{
    char monthDay[16];
    std::snprintf(monthDay, sizeof monthDay, "%02d%02d", date.month, date.day);
    char hour[16];
    std::snprintf(hour, sizeof hour, "%02d", startHour);
    const std::string suffix = ReadSettingTruth(settings, SettingKey::IepgAddress) ? "i.html" : ".html";
    return ListingsSiteRoot(settings) + "/tables/" + monthDay + "/GBS/" + std::string(RegionAt(region).SiteCode) + "/"
        + hour + suffix;
}

std::string DailyWeatherAddress(const SettingsFile& settings, RegionIndex region)
{
    return WeatherSiteRoot(settings) + "/cww/docs/yoho/s" + std::to_string(RegionAt(region).PrefectureCode) + ".html";
}

std::string WeeklyWeatherAddress(const SettingsFile& settings, RegionIndex region)
{
    return WeatherSiteRoot(settings) + "/cww/docs/week/" + std::string(RegionAt(region).AreaCode) + ".html";
}

bool IsBundledSiteAddress(std::string_view root, std::string_view bundledRoot)
{
    // Without the first test an empty root would match an empty bundledRoot.
    return !bundledRoot.empty() && SiteRootWithoutTrailingSlashes(std::string(root))
        == SiteRootWithoutTrailingSlashes(std::string(bundledRoot));
}

bool BundledSiteNamed(const SettingsFile& settings, std::string_view bundledRoot)
{
    return IsBundledSiteAddress(ListingsSiteRoot(settings), bundledRoot)
        || IsBundledSiteAddress(WeatherSiteRoot(settings), bundledRoot);
}

bool IsSiteAddress(std::string_view address)
{
    std::string_view rest = address;
    if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else
        return false;
    // Something must stand where the host belongs; a path or a port alone is refused.
    if (rest.empty() || rest.front() == '/' || rest.front() == ':')
        return false;
    // The cast matters where char is signed: UTF-8 bytes would be negative there and be refused as
    // control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

// Looser than IsSiteAddress: neither the two slashes nor a host is required.
bool IsWebAddress(std::string_view address)
{
    return address.starts_with("http:") || address.starts_with("https:");
}

}  // namespace sorenta
