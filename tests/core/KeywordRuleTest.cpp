/*
 * Checks how keyword rules match programmes and how rules are stored as text. Small builders make
 * a programme on one Monday's page and a rule limited by its text alone; further limits are then
 * set one at a time and run through RuleMatches in a table of cases. The second test sends rules
 * through EncodeRule and DecodeRule and expects equal ones back, then feeds in malformed rules,
 * weekdays and time ranges that must be refused.
 */
#include "rules/KeywordRule.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// Monday 2026/12/21's page: a programme at 20:00 and one at 25:30 (1:30 of Tuesday).
Programme At(int hour, int minute, std::string title, std::string channel = "NHK総合", int region = 13)
{
    Programme programme;
    programme.region = region;
    programme.broadcastDate = Date{2026, 12, 21};
    // Hours from 24 on fall on the next calendar date but keep the broadcast date: 25:30 starts at
    // 1:30 on 2026/12/22, with the broadcast date still 2026/12/21.
    const bool nextDate = hour >= 24;
    programme.start = DateTime{nextDate ? Date{2026, 12, 22} : Date{2026, 12, 21}, hour % 24, minute};
    programme.stop = programme.start;
    programme.title = std::move(title);
    programme.channel = std::move(channel);
    programme.description = "出演：山田太郎";
    return programme;
}

KeywordRule Rule(std::string text)
{
    KeywordRule rule;
    rule.text = std::move(text);
    return rule;
}

TEST(KeywordRuleTest, EachLimitNarrowsTheMatch)
{
    KeywordRule inTokyo = Rule("ドラマ");
    inTokyo.regions = {13, 14};
    KeywordRule onNhk = Rule("ドラマ");
    // Channel text is compared with width and case folded and may be a part of the name, so "nhk"
    // fits the full-width "ＮＨＫ総合".
    onNhk.channel = "nhk";
    KeywordRule onMonday = Rule("ドラマ");
    onMonday.weekdays = *ParseWeekdays("月");
    KeywordRule onTuesday = Rule("ドラマ");
    onTuesday.weekdays = *ParseWeekdays("火");
    KeywordRule lateNight = Rule("ドラマ");
    // The end is earlier than the start, so the range runs over midnight: 25:30 lies inside it and
    // 22:59 does not.
    std::tie(lateNight.fromMinute, lateNight.toMinute) = *ParseTimeRange("23:00-02:00");
    KeywordRule evening = Rule("ドラマ");
    std::tie(evening.fromMinute, evening.toMinute) = *ParseTimeRange("19:00-21:00");

    struct Case {
        const char* what;
        KeywordRule rule;
        Programme programme;
        bool matches;
    } cases[] = {
        {"title, width and case folded", Rule("ｄｏｒａｍａ"), At(20, 0, "DORAMA 24"), true},
        {"half-width katakana", Rule("ﾄﾞﾗﾏ"), At(20, 0, "月曜ドラマ"), true},
        {"description", Rule("山田"), At(20, 0, "ニュース"), true},
        {"hiragana is not katakana", Rule("どらま"), At(20, 0, "月曜ドラマ"), false},
        {"region listed", inTokyo, At(20, 0, "ドラマ", "NHK総合", 14), true},
        {"region not listed", inTokyo, At(20, 0, "ドラマ", "NHK総合", 27), false},
        {"channel holds the text", onNhk, At(20, 0, "ドラマ", "ＮＨＫ総合"), true},
        {"other channel", onNhk, At(20, 0, "ドラマ", "日本テレビ"), false},
        {"weekday of the broadcast day", onMonday, At(25, 30, "ドラマ"), true},
        {"not the calendar weekday", onTuesday, At(25, 30, "ドラマ"), false},
        {"past midnight inside a range over midnight", lateNight, At(25, 30, "ドラマ"), true},
        {"before a range over midnight", lateNight, At(22, 59, "ドラマ"), false},
        {"range end is open", evening, At(21, 0, "ドラマ"), false},
        {"range start is closed", evening, At(19, 0, "ドラマ"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleMatches(c.rule, c.programme), c.matches) << c.what;
}

TEST(KeywordRuleTest, StoredFormReadsBackAndBadFormsAreRefused)
{
    KeywordRule rule = Rule("大河\tドラマ");
    rule.regions = {1, 47};
    rule.channel = "NHK";
    rule.weekdays = *ParseWeekdays("土日");
    std::tie(rule.fromMinute, rule.toMinute) = *ParseTimeRange("20:00-20:45");
    const std::optional<KeywordRule> back = DecodeRule(EncodeRule(rule));
    ASSERT_TRUE(back);
    rule.text = "大河 ドラマ";  // a tab would end the field
    EXPECT_EQ(*back, rule);
    // The letters come out in the order of the week from Sunday, not in the order given.
    EXPECT_EQ(WeekdayLetters(back->weekdays), "日土");

    // Ranges that end on the next morning, also past 29:59, read back as they were given.
    for (const char* range : {"23:00-01:30", "25:00-27:00", "28:00-06:00", "10:00-09:00", "05:00-05:00"}) {
        KeywordRule overnight = Rule("ニュース");
        std::tie(overnight.fromMinute, overnight.toMinute) = *ParseTimeRange(range);
        const std::optional<KeywordRule> read = DecodeRule(EncodeRule(overnight));
        ASSERT_TRUE(read) << range;
        EXPECT_EQ(*read, overnight) << range;
        // The label "時刻:" takes 7 bytes in UTF-8, three for each character and one for the colon.
        // The range must be the last thing in the description, since the whole rest is parsed.
        EXPECT_EQ(ParseTimeRange(DescribeRule(overnight).substr(DescribeRule(overnight).find("時刻:") + 7)),
                  ParseTimeRange(range))
            << range;
    }

    // Refused in turn: no text, blanks only, region 48 where the last is 47, a weekday written as
    // a word, a single time instead of a range, and text in a seventh field.
    for (const char* bad : {"", "   ", "x\t48", "x\t\t\t月曜", "x\t\t\t\t25:00", "x\t1\t\t\t\t\textra"})
        EXPECT_FALSE(DecodeRule(bad)) << bad;
    for (const char* bad : {"月月", "Mon", "月x"})
        EXPECT_FALSE(ParseWeekdays(bad)) << bad;
    // Times need a colon and two-digit minutes below 60. Hours may pass 24, but 30:00 is refused
    // where 28:00 is a valid start.
    for (const char* bad : {"20:00", "2000-2100", "20:60-21:00", "30:00-31:00", "20:0-21:00"})
        EXPECT_FALSE(ParseTimeRange(bad)) << bad;
}

}  // namespace
}  // namespace sorenta
