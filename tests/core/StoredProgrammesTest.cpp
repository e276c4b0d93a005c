// The programmes of the sample site's generated store against the schedules the site served.
#include "Programmes.h"
#include "model/ListingStore.h"
#include "model/SettingsFile.h"
#include "programmes/StoredProgrammes.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"
#include "text/CodePage932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace sorenta {
namespace {

// Minutes count from midnight of the given day and may run past 24 hours, since a broadcast day
// reaches into the next morning. The quotient moves the date and the remainder gives the clock
// time: 1530 minutes on 2003/11/13 is one day and 90 minutes, so the text is "2003/11/14 01:30".
std::string Moment(const Date& day, int minutes)
{
    const Date date = day.AddDays(minutes / (24 * 60));
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", date.ToText().c_str(), minutes % (24 * 60) / 60, minutes % 60);
    return text;
}

std::string Moment(const DateTime& moment)
{
    // A DateTime passes through the same formatting as the schedule minutes, so both sides of the
    // comparison are spelled alike.
    return Moment(moment.date, moment.hour * 60 + moment.minute);
}

TEST(StoredProgrammesTest, EveryProgrammeTheSampleSiteServedComesBack)
{
    TempFolder store;
    // The generator has to finish before anything is read. With two days ending at the given today
    // it covers the 12th and the 13th, the same pair that the list below holds.
    const ProcessResult generated =
        RunProgram("sample-site", {"generate-store", store.path().string(), "--days", "2", "--today", "2003/11/13"});
    ASSERT_EQ(generated.status, 0) << generated.err;
    const std::vector<Date> days{Date{2003, 11, 12}, Date{2003, 11, 13}};

    // Each programme becomes one line of fields joined by "|", so that a difference in any field
    // shows up as a missing line together with an extra one.
    std::vector<std::string> expected;
    for (RegionIndex region = 1; region <= kRegionCount; ++region) {
        const std::vector<site::Channel> channels = site::ChannelsOf(region);
        for (const Date& day : days) {
            char monthDay[8];
            std::snprintf(monthDay, sizeof monthDay, "%02d%02d", day.month, day.day);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                // The channel's place in the list serves twice: it selects the schedule here and
                // forms part of the detail page's name below.
                for (const site::Programme& p : site::ScheduleOf(region, day, static_cast<int>(c))) {
                    std::string marks;
                    for (const site::MarkImage& mark : p.marks)
                        marks += (marks.empty() ? "" : ",") + std::string(mark.alt);
                    // The stop is cut at 29 * 60 minutes, 5:00 of the next morning: a programme
                    // starting at 1700 with a length of 60 stops at 1740, not 1760. The last field
                    // is the start's hour, left uncut by midnight, so a start at 1530 minutes
                    // gives 25.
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
    // The empty region list and the two absent dates leave the reading unrestricted, which the
    // comparison with the full schedules relies on.
    ForEachStoredProgramme(store.path(), SettingsFile(store.path() / "none.ini"), {}, std::nullopt, std::nullopt,
                           [&](const Programme& p) {
                               // By date, then region.
                               EXPECT_TRUE(lastDate < p.broadcastDate || (lastDate == p.broadcastDate && lastRegion <= p.region));
                               // These two are updated only after the check above, which needs the
                               // values of the previous visit. A later date lets the regions start
                               // again from a low number.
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
    // The expected lines were gathered by region first and the read ones by date first, so both
    // are sorted before they are compared. std::set_difference also requires sorted ranges.
    std::sort(expected.begin(), expected.end());
    std::sort(read.begin(), read.end());
    std::vector<std::string> missing, extra;
    // Repeated lines are counted, not merged: a line expected twice but read once is still
    // reported as missing.
    std::set_difference(expected.begin(), expected.end(), read.begin(), read.end(), std::back_inserter(missing));
    std::set_difference(read.begin(), read.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    // This guards against two empty lists agreeing with each other. The bound is 47 regions, 2
    // days, 8 channels and 10 programmes, or 7520 lines.
    EXPECT_GT(expected.size(), 47u * 2 * 8 * 10);
    EXPECT_EQ(read.size(), expected.size());
    // At most five lines of each kind are printed, as a general mismatch could otherwise produce
    // thousands of failures.
    for (std::size_t i = 0; i < std::min<std::size_t>(missing.size(), 5); ++i)
        ADD_FAILURE() << "missing: " << missing[i];
    for (std::size_t i = 0; i < std::min<std::size_t>(extra.size(), 5); ++i)
        ADD_FAILURE() << "extra: " << extra[i];

    // Regions and dates select pages.
    std::size_t selected = 0;
    // The same date at both ends selects a single day, so both bounds are inclusive.
    ForEachStoredProgramme(store.path(), SettingsFile(store.path() / "none.ini"), {8, 47}, Date{2003, 11, 13},
                           Date{2003, 11, 13}, [&](const Programme& p) {
                               EXPECT_TRUE(p.region == 8 || p.region == 47);
                               EXPECT_EQ(p.broadcastDate, (Date{2003, 11, 13}));
                               ++selected;
                           });
    // The expected count is taken from the unrestricted reading, whose lines begin with date and
    // region. The closing "|" in each prefix makes the region match as a whole number.
    EXPECT_EQ(selected, static_cast<std::size_t>(std::count_if(read.begin(), read.end(), [](const std::string& line) {
                  return line.starts_with("2003/11/13|8|") || line.starts_with("2003/11/13|47|");
              })));
}

// A store of small pages written here: every programme's title names its page and its place, and
// the pages' sizes differ much, so that pages read at once are done out of turn.
class HandWrittenStore {
public:
    static constexpr int kDays = 9;
    // The regions must stay in ascending order, because the constructor appends the expected
    // titles in the order of this loop.
    static constexpr RegionIndex kRegions[] = {3, 13, 14, 40, 47};

    HandWrittenStore()
    {
        // An ofstream creates no folders, so without this step the pages would silently not be
        // written.
        std::filesystem::create_directories(HtmlFolder(folder_.path()));
        for (int d = 0; d < kDays; ++d) {
            const Date date = Date{2026, 12, 20}.AddDays(d);
            for (const RegionIndex region : kRegions) {
                // 0 to some 300 programmes a channel, one page in seven without a listing.
                const int seed = d * 7 + region;
                // The count is the number of steps each hour is divided into. Seed 14 gives 0,
                // seed 40 gives 300 and seed 3 gives 3.
                const int count = seed % 7 == 0 ? 0 : (seed * 37) % 5 == 0 ? 300 : seed % 4;
                std::string page = "<table><tr><td>時</td><td>A</td><td>B</td></tr>\n";
                // With a count of 0 the loop never starts and the page keeps only its heading row.
                // Hours 24 to 28 are the morning after the page's date.
                for (int hour = 5; hour < 29 && count > 0; ++hour) {
                    page += "<tr><td>" + std::to_string(hour) + "</td>";
                    // Programmes are produced minute by minute for both channels, but a row needs
                    // each channel's cell in one piece, so the two are collected separately.
                    std::string cells[2];
                    for (int k = 0; k < count; ++k) {
                        const int minute = k * 60 / count;
                        // Only the first step that falls on a minute is kept. A count of 300 gives
                        // k / 5, so steps 0 to 4 all fall on minute 0 and the hour ends up with 60
                        // programmes; a count of 3 gives minutes 0, 20 and 40.
                        if (k > 0 && minute == (k - 1) * 60 / count)
                            continue;
                        char time[16];
                        std::snprintf(time, sizeof time, "%d:%02d", hour, minute);
                        // Channel A comes before B within the minute, which puts the expected
                        // titles in order of start and then channel.
                        for (int c = 0; c < 2; ++c) {
                            const std::string title = date.ToText() + " " + std::to_string(region) + " " + time + " " + "AB"[c];
                            cells[c] += "<div>" + std::string(time) + " " + title + "</div>";
                            expected_.push_back(title);
                        }
                    }
                    page += "<td>" + cells[0] + "</td><td>" + cells[1] + "</td>";
                    page += "</tr>\n";
                }
                // The stream is a temporary, so the page is flushed and closed at the end of this
                // statement. Binary mode keeps the code page 932 bytes as they are.
                std::ofstream(HtmlFolder(folder_.path()) / LocalPageName(0, region, date), std::ios::binary)
                    << Utf8ToCp932(page);
            }
        }
    }

    const std::filesystem::path& Folder() const { return folder_.path(); }
    // The titles in the order they must come: by date, region, start, then channel.
    const std::vector<std::string>& Expected() const { return expected_; }

private:
    TempFolder folder_;
    std::vector<std::string> expected_;
};

TEST(StoredProgrammesTest, PagesReadAtOnceAreVisitedInOrderOnTheCallersThread)
{
    const HandWrittenStore store;
    // A single page with a count of 300 already holds 24 * 60 * 2 = 2880 titles, so this fails
    // only if the store was not built as meant.
    ASSERT_GT(store.Expected().size(), 1000u);
    std::vector<std::string> titles;
    const std::thread::id caller = std::this_thread::get_id();
    // Thread timing differs from run to run, so the order is checked three times, each time from
    // an emptied list.
    for (int run = 0; run < 3; ++run) {
        titles.clear();
        ForEachStoredProgramme(store.Folder(), SettingsFile(store.Folder() / "none.ini"), {}, std::nullopt, std::nullopt,
                               [&](const Programme& p) {
                                   EXPECT_EQ(std::this_thread::get_id(), caller);
                                   titles.push_back(p.title);
                               });
        ASSERT_EQ(titles, store.Expected());
    }
}

TEST(StoredProgrammesTest, WhatTheVisitorThrowsEndsTheReadingAndComesOut)
{
    const HandWrittenStore store;
    // The type has no base class, so the expectation below holds only if the exception arrives
    // with its own type.
    struct Enough {};
    // The throw is tried at the first visit, in the middle and at the very last visit.
    for (const std::size_t last : {std::size_t{0}, std::size_t{700}, store.Expected().size() - 1}) {
        std::size_t visits = 0;
        EXPECT_THROW(ForEachStoredProgramme(store.Folder(), SettingsFile(store.Folder() / "none.ini"), {}, std::nullopt,
                                            std::nullopt,
                                            [&](const Programme&) {
                                                // The visit is counted before the throw: with last
                                                // at 700 the counter reads 701 when the exception
                                                // leaves. Any later visit would push it past last +
                                                // 1.
                                                if (visits++ == last)
                                                    throw Enough{};
                                            }),
                     Enough);
        EXPECT_EQ(visits, last + 1);
    }
}

}  // namespace
}  // namespace sorenta
