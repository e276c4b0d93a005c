/*
 * Checks how keyword rules are matched against programmes and how the hits are summed up in a
 * notice. Small builders make programmes, a source that visits them in turn and rules with ids
 * derived from their text. CheckRules runs on a temporary folder, which carries what was already
 * reported from one call to the next, so the order of calls inside a test matters.
 */
#include "rules/HitNotice.h"
#include "rules/RuleCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

Programme Show(std::string title, int hour, std::string description = {})
{
    Programme programme;
    programme.region = 8;
    programme.broadcastDate = Date{2026, 12, 21};
    programme.channel = "NHK総合";
    programme.channelId = "nhk.tokyo";
    programme.start = DateTime{Date{2026, 12, 21}, hour, 0};
    // The stop is hour + 1 on the same date, so the hour must stay low enough for that to be a
    // valid time: 21 gives 21:00 to 22:00.
    programme.stop = DateTime{Date{2026, 12, 21}, hour + 1, 0};
    programme.title = std::move(title);
    programme.description = std::move(description);
    return programme;
}

ProgrammeSource From(std::vector<Programme> programmes)
{
    // The list is captured by value, because the source is called after From has returned.
    return [programmes](const std::function<void(const Programme&)>& visit) {
        for (const Programme& programme : programmes)
            visit(programme);
    };
}

std::vector<StoredRule> Rules(std::initializer_list<const char*> texts)
{
    std::vector<StoredRule> rules;
    for (const char* text : texts)
    {
        KeywordRule rule;
        rule.text = text;
        // The id follows from the text, so building the rules again from the same texts gives the
        // same ids.
        rules.push_back({std::string("rule-") + text, rule});
    }
    return rules;
}

std::vector<std::string> Titles(const RuleCheck& check)
{
    std::vector<std::string> titles;
    for (const RuleHit& hit : check.hits)
        titles.push_back(hit.programme.title);
    return titles;
}

const DateTime kMorning{Date{2026, 12, 21}, 9, 0};

TEST(RuleCheckTest, AHitIsNewOnceAcrossChecksAndRewrittenPages)
{
    TempFolder folder;
    const auto rules = Rules({"ドラマ", "相撲"});
    const std::vector<Programme> first{Show("夜ドラマ", 21), Show("大相撲", 16), Show("ニュース", 19)};

    // The folder is still empty, so both matches are new; ニュース holds neither keyword.
    const RuleCheck check = CheckRules(folder.path(), rules, From(first), kMorning, false);
    EXPECT_EQ(Titles(check), (std::vector<std::string>{"大相撲", "夜ドラマ"}));  // by start
    EXPECT_EQ(check.newHits, 2u);
    EXPECT_TRUE(check.remembered);

    // The next import writes the page again: the same programmes (another description) are not new;
    // a programme that appeared is.
    std::vector<Programme> second{Show("夜ドラマ", 21, "第2話"), Show("大相撲", 16), Show("朝ドラマ", 10)};
    const RuleCheck again = CheckRules(folder.path(), rules, From(second), kMorning, false);
    EXPECT_EQ(Titles(again), (std::vector<std::string>{"朝ドラマ"}));

    // With true as the last argument, hits already reported are listed too: three programmes
    // match, and none is new since the previous call recorded 朝ドラマ.
    const RuleCheck all = CheckRules(folder.path(), rules, From(second), kMorning, true);
    EXPECT_EQ(all.hits.size(), 3u);
    EXPECT_EQ(all.newHits, 0u);
}

TEST(RuleCheckTest, EndedProgrammesAreLeftOutAndEachProgrammeCountsOnce)
{
    TempFolder folder;
    const auto rules = Rules({"ドラマ", "夜"});
    const RuleCheck check =
        CheckRules(folder.path(), rules, From({Show("夜ドラマ", 21), Show("朝ドラマ", 7)}), kMorning, true);
    // 朝ドラマ ended at 8:00, before the 9:00 check. 夜ドラマ holds both keywords yet is one hit, credited
    // to the first rule.
    ASSERT_EQ(Titles(check), (std::vector<std::string>{"夜ドラマ"}));
    EXPECT_EQ(check.hits[0].rule, 0u);
}

TEST(RuleCheckTest, TheNoticeCountsTheHitsAndNamesTheFirstTitles)
{
    std::vector<RuleHit> hits;
    for (int hour : {18, 19, 20, 21, 22})
        hits.push_back({Show("番組" + std::to_string(hour), hour), 0, true});
    // Five hits give three title lines, and the last line counts the other 5 - 3 = 2.
    const NoticeText notice = NoticeForHits(hits);
    EXPECT_EQ(notice.summary, "5 件の番組が見つかりました");
    EXPECT_EQ(notice.body, "12/21(月) 18:00 NHK総合 番組18 [東京]\n12/21(月) 19:00 NHK総合 番組19 [東京]\n"
                           "12/21(月) 20:00 NHK総合 番組20 [東京]\nほか 2 件");
}

}  // namespace
}  // namespace sorenta
