#include "model/SiteAddress.h"

#include <cstdio>

namespace sorenta {

std::string ListingsSiteRoot(const SettingsFile& settings)
{
    return settings.ReadIniString("Site", "listings", kDefaultSiteRoot);
}

std::string WeatherSiteRoot(const SettingsFile& settings)
{
    return settings.ReadIniString("Site", "weather", kDefaultSiteRoot);
}

std::string SitePageAddress(const SettingsFile& settings, RegionIndex region, const Date& date, int startHour)
{
    char monthDay[16];
    std::snprintf(monthDay, sizeof monthDay, "%02d%02d", date.month, date.day);
    char hour[16];
    std::snprintf(hour, sizeof hour, "%02d", startHour);
    const std::string suffix = settings.ReadIniInt("Past", "check8", 0) == 1 ? "i.html" : ".html";
    return ListingsSiteRoot(settings) + "/tables/" + monthDay + "/GBS/" + std::string(RegionAt(region).SiteCode) + "/"
        + hour + suffix;
}

bool IsWebAddress(std::string_view address)
{
    return address.starts_with("http:") || address.starts_with("https:");
}

}  // namespace sorenta
