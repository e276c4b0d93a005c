/*
 * Checks the calendar date in its text form, its parsing and its day arithmetic, then the two
 * clocks that supply the current moment. The fixed clock is compared exactly, while the system
 * clock can only be held to valid ranges.
 */
#include "model/Clock.h"
#include "model/Date.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

TEST(DateTest, TextRoundTripsAndSortsAsDates)
{
    EXPECT_EQ((Date{2003, 11, 13}).ToText(), "2003/11/13");
    EXPECT_EQ((Date{2004, 2, 1}).ToText(), "2004/02/01");
    for (const Date d : {Date{2003, 11, 13}, Date{2004, 2, 29}, Date{1999, 12, 31}, Date{2026, 1, 1}})
        EXPECT_EQ(ParseDate(d.ToText()), d);
    // Zero padding is what makes text order equal date order: unpadded, "2003/11/9" would sort
    // after "2003/11/10".
    EXPECT_LT((Date{2003, 11, 9}).ToText(), (Date{2003, 11, 10}).ToText());
    EXPECT_LT((Date{2003, 12, 31}).ToText(), (Date{2004, 1, 1}).ToText());
}

TEST(DateTest, ParseAcceptsShortFieldsAndRefusesTheRest)
{
    EXPECT_EQ(ParseDate("2003/1/5"), (Date{2003, 1, 5}));
    EXPECT_EQ(ParseDate("2003/01/5"), (Date{2003, 1, 5}));
    // The year needs four digits, while month and day take one or two. The day must exist in its
    // month, so 2003/02/29 fails and 2004/02/29 passes.
    for (const char* bad : {"", "2003/11", "2003/11/13/", "03/11/13", "2003-11-13", "2003/13/01", "2003/02/29",
                            "2004/02/30", "2003/00/10", "2003/10/00", "20031113", "2003/11/131", " 2003/11/13",
                            "abcd/11/13"})
        EXPECT_FALSE(ParseDate(bad).has_value()) << bad;
    EXPECT_EQ(ParseDate("2004/02/29"), (Date{2004, 2, 29}));
}

TEST(DateTest, ArithmeticAcrossMonthsYearsAndLeapDays)
{
    struct Case {
        Date from;
        int days;
        Date to;
    };
    // 13 November plus 25 is day 38, and less November's 30 days that is 8 December. Going back, 5
    // January minus 10 lands on 26 December of the year before.
    for (const Case& c : {Case{{2003, 11, 13}, -1, {2003, 11, 12}}, Case{{2003, 12, 31}, 1, {2004, 1, 1}},
                          Case{{2004, 2, 28}, 1, {2004, 2, 29}}, Case{{2003, 2, 28}, 1, {2003, 3, 1}},
                          Case{{2003, 11, 13}, 25, {2003, 12, 8}}, Case{{2004, 1, 5}, -10, {2003, 12, 26}},
                          Case{{2003, 11, 13}, 0, {2003, 11, 13}}}) {
        EXPECT_EQ(c.from.AddDays(c.days), c.to) << c.from.ToText() << " + " << c.days;
    }
}

TEST(DateTest, WeekdayCountsFromSunday)
{
    // Numbers run from 1 for Sunday to 7 for Saturday, not from 0.
    EXPECT_EQ((Date{2003, 11, 13}).Weekday(), 5);  // Thursday
    EXPECT_EQ((Date{2003, 11, 16}).Weekday(), 1);  // Sunday
    EXPECT_EQ((Date{2003, 11, 15}).Weekday(), 7);  // Saturday
    EXPECT_EQ((Date{2026, 12, 20}).Weekday(), 1);
}

TEST(ClockTest, FixedClockGivesItsMoment)
{
    FixedClock clock(Date{2003, 11, 13}, 3);
    EXPECT_EQ(clock.Today(), (Date{2003, 11, 13}));
    EXPECT_EQ(clock.Now().hour, 3);
    const DateTime now = SystemClock().Now();
    EXPECT_TRUE(Date::IsValid(now.date.year, now.date.month, now.date.day));
    EXPECT_GE(now.hour, 0);
    EXPECT_LT(now.hour, 24);
}

}  // namespace
}  // namespace sorenta
