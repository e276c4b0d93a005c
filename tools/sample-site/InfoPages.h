#pragma once

#include "model/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorenta::site {

// The pages beside the listings, in Shift_JIS: so every button of the viewer has something to show.

// The daily forecast of a prefecture (JIS code 1..47), from today on; nothing for another code.
std::optional<std::string> DailyForecastPage(int prefectureCode, const Date& today);
// The weekly forecast of a weather area ("kanto", "kinki", ...); nothing for an unknown area.
std::optional<std::string> WeeklyForecastPage(std::string_view area, const Date& today);
std::string NewsPage(const Date& today);
// The site's top page: links to today's listings of every region, the weather and the news.
std::string TopPage(const Date& today);
// The short page for an address the site does not have (served with status 404).
std::string NotFoundPage(std::string_view path);

}  // namespace sorenta::site
