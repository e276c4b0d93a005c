// The programmes of the sample site's generated store against the schedules the site served.
#include "Programmes.h"
#include "model/ListingStore.h"
#include "model/SettingsFile.h"
#include "programmes/StoredProgrammes.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace sorenta {
namespace {

std::string Moment(const Date& day, int minutes)
{
    const Date date = day.AddDays(minutes / (24 * 60));
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", date.ToText().c_str(), minutes % (24 * 60) / 60, minutes % 60);
    return text;
}

std::string Moment(const DateTime& moment)
{
    return Moment(moment.date, moment.hour * 60 + moment.minute);
}

TEST(StoredProgrammesTest, EveryProgrammeTheSampleSiteServedComesBack)
{
    TempFolder store;
    const ProcessResult generated =
        RunProgram("sample-site", {"generate-store", store.path().string(), "--days", "2", "--today", "2003/11/13"});
    ASSERT_EQ(generated.status, 0) << generated.err;
    const std::vector<Date> days{Date{2003, 11, 12}, Date{2003, 11, 13}};

    std::vector<std::string> expected;
    for (RegionIndex region = 1; region <= kRegionCount; ++region) {
        const std::vector<site::Channel> channels = site::ChannelsOf(region);
        for (const Date& day : days) {
            char monthDay[8];
            std::snprintf(monthDay, sizeof monthDay, "%02d%02d", day.month, day.day);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                for (const site::Programme& p : site::ScheduleOf(region, day, static_cast<int>(c))) {
                    std::string marks;
                    for (const site::MarkImage& mark : p.marks)
                        marks += (marks.empty() ? "" : ",") + std::string(mark.alt);
                    expected.push_back(day.ToText() + "|" + std::to_string(region) + "|" + channels[c].name + "|"
                                       + Moment(day, p.start) + "|" + Moment(day, std::min(p.start + p.length, 29 * 60)) + "|"
                                       + p.title + "|" + p.description + "|" + marks + "|http://127.0.0.1:8642/prog/"
                                       + std::string(RegionAt(region).SiteCode) + "/" + monthDay + "/" + std::to_string(c)
                                       + "-" + std::to_string(p.start) + ".html|" + std::to_string(p.start / 60));
                }
            }
        }
    }

    std::vector<std::string> read;
    Date lastDate{};
    RegionIndex lastRegion = 0;
    ForEachStoredProgramme(store.path(), SettingsFile(store.path() / "none.ini"), {}, std::nullopt, std::nullopt,
                           [&](const Programme& p) {
                               // By date, then region.
                               EXPECT_TRUE(lastDate < p.broadcastDate || (lastDate == p.broadcastDate && lastRegion <= p.region));
                               lastDate = p.broadcastDate;
                               lastRegion = p.region;
                               std::string marks;
                               for (const std::string& mark : p.marks)
                                   marks += (marks.empty() ? "" : ",") + mark;
                               read.push_back(p.broadcastDate.ToText() + "|" + std::to_string(p.region) + "|" + p.channel + "|"
                                              + Moment(p.start) + "|" + Moment(p.stop) + "|" + p.title + "|" + p.description
                                              + "|" + marks + "|" + p.detailAddress + "|" + std::to_string(p.hour));
                               EXPECT_EQ(p.pageName, LocalPageName(0, p.region, p.broadcastDate));
                           });
    std::sort(expected.begin(), expected.end());
    std::sort(read.begin(), read.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), read.begin(), read.end(), std::back_inserter(missing));
    std::set_difference(read.begin(), read.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_GT(expected.size(), 47u * 2 * 8 * 10);
    EXPECT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < std::min<std::size_t>(missing.size(), 5); ++i)
        ADD_FAILURE() << "missing: " << missing[i];
    for (std::size_t i = 0; i < std::min<std::size_t>(extra.size(), 5); ++i)
        ADD_FAILURE() << "extra: " << extra[i];

    // Regions and dates select pages.
    std::size_t selected = 0;
    ForEachStoredProgramme(store.path(), SettingsFile(store.path() / "none.ini"), {8, 47}, Date{2003, 11, 13},
                           Date{2003, 11, 13}, [&](const Programme& p) {
                               EXPECT_TRUE(p.region == 8 || p.region == 47);
                               EXPECT_EQ(p.broadcastDate, (Date{2003, 11, 13}));
                               ++selected;
                           });
    EXPECT_EQ(selected, static_cast<std::size_t>(std::count_if(read.begin(), read.end(), [](const std::string& line) {
                  return line.starts_with("2003/11/13|8|") || line.starts_with("2003/11/13|47|");
              })));
}

}  // namespace
}  // namespace sorenta
