/*
 * Checks which programme each channel shows at a given moment and which comes next, how far a
 * programme has run, and how the "now" command answers when it has no data or a bad moment. The
 * first test works on programmes built in memory; the second runs the command line in this process
 * against an empty home folder.
 */
#include "programmes/OnAir.h"
#include "support/RunCliInProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

// A programme of the broadcast day 2026/12/21 from hour:minute (hours 24..28 are the next date).
Programme Show(const char* channel, const char* title, int hour, int minute, int stopHour, int stopMinute,
               Date day = Date{2026, 12, 21})
{
    // Hours from 24 on move to the next date: 28:30 of 12/20 becomes 4:30 of 12/21, and a stop at
    // 29:00 becomes 5:00.
    auto moment = [&](int h, int m) { return DateTime{h >= 24 ? day.AddDays(1) : day, h % 24, m}; };
    Programme programme;
    programme.broadcastDate = day;
    programme.channel = channel;
    programme.title = title;
    programme.start = moment(hour, minute);
    programme.stop = moment(stopHour, stopMinute);
    return programme;
}

std::string Title(const std::optional<Programme>& programme) { return programme ? programme->title : "-"; }

TEST(OnAirTest, NowAndNextAtFixedMoments)
{
    const Date yesterday{2026, 12, 20};
    const std::vector<Programme> programmes{
        Show("NHK", "深夜映画", 28, 30, 29, 0, yesterday),  // 4:30 .. 5:00 of 12/21
        Show("NHK", "朝のニュース", 5, 0, 8, 0),
        Show("NHK", "ドラマ", 8, 0, 9, 0),
        Show("NHK", "最終番組", 27, 0, 29, 0),
        Show("TBS", "通販", 28, 0, 29, 0, yesterday),
        Show("TBS", "朝の情報", 5, 30, 9, 0),
    };
    // The moments sit on the edges. At 8:00 the news stops and the drama starts, and the drama is
    // current, so a stop time is no longer part of its programme. At 5:10 TBS is in a gap: nothing
    // current, but a next one.
    struct Case {
        DateTime at;
        std::vector<std::string> expected;  // per channel: current, next
    } cases[] = {
        {{Date{2026, 12, 21}, 4, 45}, {"深夜映画", "朝のニュース", "通販", "朝の情報"}},
        {{Date{2026, 12, 21}, 5, 10}, {"朝のニュース", "ドラマ", "-", "朝の情報"}},
        {{Date{2026, 12, 21}, 8, 0}, {"ドラマ", "最終番組", "朝の情報", "-"}},
        {{Date{2026, 12, 22}, 4, 59}, {"最終番組", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        const std::vector<ChannelNow> channels = OnAirAt(programmes, c.at);
        // A channel stays in the result even with nothing on and nothing to come, as TBS at 4:59
        // of 12/22.
        ASSERT_EQ(channels.size(), 2u);
        EXPECT_EQ(channels[0].channel, "NHK");
        const std::vector<std::string> got{Title(channels[0].current), Title(channels[0].next),
                                           Title(channels[1].current), Title(channels[1].next)};
        EXPECT_EQ(got, c.expected) << c.at.hour << ":" << c.at.minute;
    }
    // The news runs 180 minutes from 5:00, so 6:30 is 90 of 180, or 500. An hour after its stop
    // the value stays at 1000.
    EXPECT_EQ(ProgressPerMille(programmes[1], DateTime{Date{2026, 12, 21}, 6, 30}), 500);
    EXPECT_EQ(ProgressPerMille(programmes[1], DateTime{Date{2026, 12, 21}, 9, 0}), 1000);
}

TEST(OnAirTest, NowSaysWhenTheDayIsNotStoredAndRefusesBadMoments)
{
    TempFolder home;
    auto now = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--home", home.path().string(), "now"});
        return RunCliInProcess(arguments);
    };
    const ProcessResult missing = now({"--region", "8", "--at", "2026/12/21 20:00"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("2026/12/21 の東京の番組表は取り込まれていません"), std::string::npos) << missing.err;
    // Status 2 is for arguments that cannot be read, here a missing time, hour 24, 30 February or
    // a one-digit minute; status 1 above is for a valid question without stored data.
    for (const char* at : {"2026/12/21", "2026/12/21 24:00", "2026/02/30 10:00", "2026/12/21 9:5", "x"})
        EXPECT_EQ(now({"--region", "8", "--at", at}).status, 2) << at;
    EXPECT_EQ(now({"--region", "0"}).status, 2);
    EXPECT_EQ(now({"--colour"}).status, 2);
}

}  // namespace
}  // namespace sorenta
