/*
 * Checks the stored notice list through files in temporary folders: hits are added, read back,
 * marked as seen and counted. Show, Rules and Hits build the input, and Titles reduces a list to
 * its titles, so that order and content can be compared in one step. The writing calls report only
 * success or failure, so the tests read the folder again after a write to learn what was kept.
 * Each test has its own folder, and no state passes from one test to another.
 */
#include "rules/AnnouncedHits.h"
#include "rules/NoticeList.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

namespace sorenta {
namespace {

// The hour is a broadcast hour and may go past 23. It is kept as given in programme.hour, while
// the clock times wrap: 25 gives a start of 1:30 and a stop of 2:00.
Programme Show(std::string title, int hour, RegionIndex region = 8)
{
    Programme programme;
    programme.region = region;
    programme.broadcastDate = Date{2026, 12, 21};
    programme.channel = "NHK総合";
    programme.channelId = "nhk.tokyo";
    programme.start = DateTime{Date{2026, 12, 21}, hour % 24, 30};
    programme.stop = DateTime{Date{2026, 12, 21}, (hour + 1) % 24, 0};
    programme.hour = hour;
    programme.title = std::move(title);
    programme.description = "説明";
    programme.pageName = "0820261221.htm";
    return programme;
}

// One rule only. Its text is what a listed hit is expected to give back as ruleText.
std::vector<StoredRule> Rules()
{
    KeywordRule rule;
    rule.text = "ドラマ";
    return {{"rule-0000000000000001", rule}};
}

std::vector<RuleHit> Hits(std::vector<Programme> programmes)
{
    std::vector<RuleHit> hits;
    for (Programme& programme : programmes)
        hits.push_back({std::move(programme), 0, true});
    return hits;
}

std::vector<std::string> Titles(const std::vector<ListedHit>& list)
{
    std::vector<std::string> titles;
    for (const ListedHit& hit : list)
        titles.push_back(hit.programme.title);
    return titles;
}

// The same moment is written as 202612210615 in the hand-made lines of the unreadable-lines test.
const DateTime kFound{Date{2026, 12, 21}, 6, 15};

TEST(NoticeListTest, KeepsEachHitOnceWithWhereItIsAndWhetherItWasSeen)
{
    TempFolder folder;
    // A folder without a list file reads as an empty list, so a first run needs no setup.
    EXPECT_TRUE(ReadNoticeList(folder.path()).empty());
    ASSERT_TRUE(AddToNoticeList(folder.path(), Hits({Show("夜\tドラマ", 21), Show("深夜ドラマ", 25, 25)}), Rules(), kFound));

    std::vector<ListedHit> list = ReadNoticeList(folder.path());
    ASSERT_EQ(list.size(), 2u);
    const ListedHit& first = list[0];
    EXPECT_EQ(first.programme.title, "夜 ドラマ");  // a tab never stands in a field
    EXPECT_EQ(first.programme.channel, "NHK総合");
    EXPECT_EQ(first.programme.region, 8);
    EXPECT_EQ(first.programme.broadcastDate, (Date{2026, 12, 21}));
    EXPECT_EQ(first.programme.hour, 21);
    EXPECT_EQ(first.programme.start.hour, 21);
    EXPECT_EQ(first.programme.start.minute, 30);
    EXPECT_EQ(first.programme.pageName, "0820261221.htm");
    EXPECT_EQ(first.ruleText, "ドラマ");
    EXPECT_EQ(first.found.hour, 6);
    EXPECT_EQ(first.found.minute, 15);
    EXPECT_FALSE(first.seen);
    // Show sets a description, but the list does not store it, so it comes back empty.
    EXPECT_TRUE(first.programme.description.empty());
    EXPECT_EQ(list[1].programme.region, 25);
    EXPECT_EQ(list[1].programme.hour, 25);
    EXPECT_EQ(CountUnseen(list), 2u);

    // One seen; a hit listed already keeps its entry and its state; a new one comes last, unseen.
    ASSERT_TRUE(MarkNoticeSeen(folder.path(), HitIdentity(list[1].programme)));
    // The first of these two hits is listed already. It comes with a later found time, so the
    // checks below can tell a kept entry (found on the 21st, still seen) from a replaced one.
    ASSERT_TRUE(AddToNoticeList(folder.path(), Hits({Show("深夜ドラマ", 25, 25), Show("朝ドラマ", 8)}), Rules(),
                                DateTime{Date{2026, 12, 22}, 6, 0}));
    list = ReadNoticeList(folder.path());
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"夜 ドラマ", "深夜ドラマ", "朝ドラマ"}));
    EXPECT_FALSE(list[0].seen);
    EXPECT_TRUE(list[1].seen);
    EXPECT_FALSE(list[2].seen);
    EXPECT_EQ(list[1].found.date, (Date{2026, 12, 21}));
    // Unseen are the first entry, never marked, and the one just added.
    EXPECT_EQ(CountUnseen(list), 2u);

    // Marking changes the state only: the unseen count falls to 0 while all three entries stay.
    ASSERT_TRUE(MarkAllNoticesSeen(folder.path()));
    EXPECT_EQ(CountUnseen(ReadNoticeList(folder.path())), 0u);
    EXPECT_EQ(ReadNoticeList(folder.path()).size(), 3u);
}

TEST(NoticeListTest, UnreadableLinesAreLeftOutAndAnUnwritableListSaysSo)
{
    TempFolder folder;
    ASSERT_TRUE(AddToNoticeList(folder.path(), Hits({Show("ドラマ", 20)}), Rules(), kFound));
    {
        std::ofstream out(folder / kNoticeListFileName, std::ios::app);
        // Three ways to be unreadable: no fields at all, a full line whose region is 99, and a
        // line that ends after its sixth field.
        out << "garbage\n"
            << "0\t202612210615\t99\t20261221\t20\t202612212030\t202612212100\tx\tch\tp\tr\tbad region\n"
            << "0\t202612210615\t8\t20261221\t20\t202612212030\n";
    }
    EXPECT_EQ(Titles(ReadNoticeList(folder.path())), (std::vector<std::string>{"ドラマ"}));
    // The next write keeps what could be read.
    ASSERT_TRUE(AddToNoticeList(folder.path(), Hits({Show("次のドラマ", 21)}), Rules(), kFound));
    EXPECT_EQ(Titles(ReadNoticeList(folder.path())), (std::vector<std::string>{"ドラマ", "次のドラマ"}));

    // The folder "missing" is never created, so neither call can write its file, and both must
    // return false.
    EXPECT_FALSE(AddToNoticeList(folder / "missing", Hits({Show("ドラマ", 20)}), Rules(), kFound));
    EXPECT_FALSE(MarkAllNoticesSeen(folder / "missing"));
}

TEST(NoticeListTest, AppendsAtOnceLoseNothing)
{
    TempFolder folder;
    constexpr int kWriters = 8;
    constexpr int kHitsEach = 15;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&folder, writer] {
            // The results of these calls are not checked in the threads; a failed or overwritten
            // append shows up as a missing entry in the counts below. Writer and step number make
            // each title unique.
            for (int i = 0; i < kHitsEach; ++i)
                AddToNoticeList(folder.path(),
                                Hits({Show("ドラマ " + std::to_string(writer) + "-" + std::to_string(i), 5 + i)}),
                                Rules(), kFound);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    const std::vector<ListedHit> list = ReadNoticeList(folder.path());
    std::set<std::string> titles;
    for (const ListedHit& hit : list)
        titles.insert(hit.programme.title);
    // 8 writers with 15 hits each make 120 entries. The list size shows that none was lost, the
    // set of titles that none stands twice in place of another.
    EXPECT_EQ(list.size(), static_cast<std::size_t>(kWriters * kHitsEach));
    EXPECT_EQ(titles.size(), static_cast<std::size_t>(kWriters * kHitsEach));
}

TEST(NoticeListTest, KeepsTheNewestHitsUpToItsLimit)
{
    TempFolder folder;
    // 30 hits more than the list holds, so exactly ドラマ0 to ドラマ29 must drop out and ドラマ30 becomes
    // the first.
    const std::size_t total = kNoticeListLimit + 30;
    std::vector<Programme> batch;
    for (std::size_t i = 0; i < total; ++i) {
        batch.push_back(Show("ドラマ" + std::to_string(i), 5 + static_cast<int>(i % 24)));
        // Hits go in by the hundred, and the second condition writes the last, shorter batch.
        if (batch.size() == 100 || i + 1 == total) {
            ASSERT_TRUE(AddToNoticeList(folder.path(), Hits(batch), Rules(), kFound));
            batch.clear();
        }
        // This has to follow the write above: at i == 99 the first batch has just been stored, so
        // the mark reaches hits 0 to 99 and no later ones.
        if (i == 99) {
            ASSERT_TRUE(MarkAllNoticesSeen(folder.path()));
        }
    }
    const std::vector<ListedHit> list = ReadNoticeList(folder.path());
    ASSERT_EQ(list.size(), kNoticeListLimit);
    EXPECT_EQ(list.front().programme.title, "ドラマ30");
    EXPECT_EQ(list.back().programme.title, "ドラマ" + std::to_string(total - 1));
    // The seen ones that stay keep their state: 30..99 were written before the mark.
    EXPECT_TRUE(list.front().seen);
    // Hits from number 100 on were added after the mark, and none of them was dropped.
    EXPECT_EQ(CountUnseen(list), total - 100);
}

}  // namespace
}  // namespace sorenta
