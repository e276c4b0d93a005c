/*
 * Invents the channels, programmes and programme marks of a regional TV listing from word lists
 * and a keyed random generator. ScheduleOf seeds one Random for a region, day and channel and
 * fills the broadcast day programme by programme: genre, length, title, description and marks are
 * drawn from that same generator. The content therefore depends on the exact number and order of
 * draws, and an added, removed or moved draw can change what follows in that schedule. A channel
 * is known by its index in the list from ChannelsOf, which also steers the choice of genres and
 * marks.
 */
#include "Programmes.h"

#include "Random.h"

#include <algorithm>

namespace sorenta::site {

namespace {

using Words = std::vector<std::string>;

// The sizes of these word lists are part of the generated content: Pick takes its draw modulo the
// list size, so adding or removing one entry changes the texts throughout the schedules.
const Words kSurnames{"青山", "石田", "上野", "大川", "小林", "片山", "木村", "久保", "佐伯", "清水", "高橋", "田村",
                      "中西", "野口", "浜田", "平野", "藤井", "松本", "三浦", "森田", "山下", "吉岡", "和田", "今井"};
const Words kGivenNames{"あかり", "一郎", "絵美", "和也", "京子", "健太", "さくら", "翔", "大輔", "千尋", "智子",
                        "直樹", "春香", "浩", "真由美", "美咲", "優", "陽介", "涼子", "玲奈", "誠", "由紀"};
const Words kPlaces{"港町", "城下町", "温泉街", "商店街", "漁村", "山あいの集落", "古い宿場町", "川沿いの町", "島",
                    "高原", "田園地帯", "旧街道"};
// kAsides further down reads entry 2 of this list while it is being built, so this list has to
// stay above it and keep at least three entries.
const Words kFoods{"そば", "うどん", "地魚", "郷土料理", "和菓子", "地酒", "野菜", "ラーメン", "おでん", "鍋料理"};

// Joins texts in the order written: the parts of a braced list are evaluated left to right, so the
// random choices inside them are made in the same order by every compiler.
std::string Concat(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part;
    return text;
}

std::string Person(Random& random)
{
    // Family name first. Both draws stand in one braced list; joined with + they could be made in
    // either order, and one key could then give different names.
    return Concat({random.Pick(kSurnames), random.Pick(kGivenNames)});
}

// Joins the given number of names, two draws for each. The names are drawn independently, so one
// may come up twice. The callers ask for 2 to 5 names.
std::string Cast(Random& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += "、";
        text += Person(random);
    }
    return text;
}

// ChooseGenre never returns Closed; ScheduleOf sets it itself once the channel has closed down.
enum class Genre { News, Drama, Anime, Variety, Sports, Documentary, Movie, Information, Education, Music, Shopping, Closed };

// These codes are the link to the listing page: SlotPage.cpp has a style rule in Head and a colour
// in GenreColour for each of them, so a new genre needs entries there as well.
std::string_view GenreClass(Genre genre)
{
    switch (genre) {
    case Genre::News: return "gn";
    case Genre::Drama: return "gd";
    case Genre::Anime: return "ga";
    case Genre::Variety: return "gv";
    case Genre::Sports: return "gs";
    case Genre::Documentary: return "gc";
    case Genre::Movie: return "gm";
    case Genre::Information: return "gi";
    case Genre::Education: return "ge";
    case Genre::Music: return "gu";
    case Genre::Shopping: return "gh";
    case Genre::Closed: return "gx";
    }
    return "gi";
}

// Gives the length in minutes before ScheduleOf trims it. Repeated values act as weights: news
// lasts 10 minutes in 2 of 6 draws and 30 minutes in 1 of 6. The lengths are multiples of five,
// and day start and close-down fall on full hours, so start times are multiples of five too.
int LengthOf(Genre genre, Random& random)
{
    auto pick = [&random](std::initializer_list<int> lengths) {
        return *(lengths.begin() + random.Below(static_cast<int>(lengths.size())));
    };
    switch (genre) {
    case Genre::News: return pick({5, 10, 10, 15, 15, 30});
    case Genre::Drama: return pick({55, 60, 60, 115});
    case Genre::Anime: return pick({30, 30});
    case Genre::Variety: return pick({30, 30, 45, 55, 60});
    case Genre::Sports: return pick({60, 120});
    case Genre::Documentary: return pick({15, 25, 30, 45});
    case Genre::Movie: return pick({115, 145});
    case Genre::Information: return pick({10, 15, 20, 30, 45});
    case Genre::Education: return pick({10, 15, 20, 30});
    case Genre::Music: return pick({15, 30});
    case Genre::Shopping: return pick({15, 30});
    case Genre::Closed: return 60;
    }
    return 30;
}

// What a channel of this kind tends to air at this time of the broadcast day.
Genre ChooseGenre(int channelIndex, int minute, Random& random)
{
    // The limits are 9:00, 17:00, 19:00 and 23:00 in minutes. Minutes keep counting past midnight,
    // so 1:00 is 1500 and matches none of the four; 23:00 to 29:00 ends up at the last return of
    // the channel's branch.
    const bool morning = minute < 540;
    const bool daytime = minute >= 540 && minute < 1020;
    const bool evening = minute >= 1020 && minute < 1140;
    const bool prime = minute >= 1140 && minute < 1380;
    if (channelIndex == 0) {  // the public general channel: news on many hours
        // The chance is drawn at full hours only, because && stops at the first false part. At a
        // full hour in the morning, news comes out at 55% here plus 60% of the remaining 45%
        // below, 82% in all.
        if (minute % 60 == 0 && random.Percent(55))
            return Genre::News;
        if (morning)
            return random.Percent(60) ? Genre::News : Genre::Information;
        // Pick returns a reference into the temporary list, which lives until the end of the
        // statement. Returning by value copies the genre in time; a reference kept in a variable
        // would dangle.
        if (prime)
            return random.Pick(std::vector<Genre>{Genre::Documentary, Genre::Drama, Genre::News, Genre::Music});
        return random.Pick(std::vector<Genre>{Genre::Information, Genre::Documentary, Genre::News, Genre::Drama});
    }
    if (channelIndex == 1) {  // the public education channel
        // Education stands twice among four entries in both lists, so it comes up half the time.
        // On this channel cartoons can appear only before 9:00 and from 17:00 to 19:00.
        if (evening || morning)
            return random.Pick(std::vector<Genre>{Genre::Education, Genre::Anime, Genre::Education, Genre::Music});
        return random.Pick(std::vector<Genre>{Genre::Education, Genre::Documentary, Genre::Music, Genre::Education});
    }
    if (morning)
        return random.Pick(std::vector<Genre>{Genre::News, Genre::Information, Genre::Information, Genre::Anime});
    if (daytime)
        return random.Pick(std::vector<Genre>{Genre::Variety, Genre::Drama, Genre::Information, Genre::Shopping, Genre::News});
    if (evening)
        return random.Pick(std::vector<Genre>{Genre::News, Genre::Anime, Genre::Variety, Genre::News});
    if (prime)
        return random.Pick(std::vector<Genre>{Genre::Drama, Genre::Variety, Genre::Sports, Genre::Movie, Genre::Variety, Genre::Documentary});
    return random.Pick(std::vector<Genre>{Genre::News, Genre::Variety, Genre::Anime, Genre::Movie, Genre::Shopping, Genre::Music});
}

// Puts a title together from fragments that suit the genre. Titles with the region's name are
// built before the pick, so the whole list exists even when another entry wins, and draws made
// inside such a list are spent either way.
std::string TitleOf(Genre genre, RegionIndex region, Random& random)
{
    const std::string regionName(RegionAt(region).DisplayName);
    switch (genre) {
    case Genre::News:
        return random.Pick(Words{"ニュース", "おはようニュース", "昼のニュース", "ニュース・気象情報", "ニュース・スポーツ",
                                 "ニュースウオッチ", "ニュース" + regionName, regionName + "いちばんニュース",
                                 "夕方ワイド ニュースの森", "最終ニュース"});
    case Genre::Drama:
        // The number of draws varies here: the episode number, 1 to 12, is drawn only when the 70%
        // test succeeds.
        return Concat({random.Pick(Words{"連続ドラマ・", "月曜ドラマ・", "木曜劇場・", "ドラマスペシャル・", ""}),
                       random.Pick(Words{"湯けむり", "港町", "雪国", "下町", "刑事", "家族", "診療所", "商店街", "灯台守"}),
                       random.Pick(Words{"物語", "事件簿", "の人々", "恋歌", "日記", "捜査線", "の四季"}),
                       random.Percent(70) ? "（第" + std::to_string(1 + random.Below(12)) + "話）" : std::string()});
    case Genre::Anime:
        return Concat({random.Pick(Words{"ぽんぽこ", "まじかる", "星のかけら", "ロボ", "にゃんこ", "ちびっこ", "宇宙"}),
                       random.Pick(Words{"大冒険", "ファイター", "探偵団", "学園", "ものがたり", "パトロール"}),
                       "（" + std::to_string(1 + random.Below(40)) + "）"});
    case Genre::Variety:
        return Concat({random.Pick(Words{"笑って", "お昼の", "金曜", "どっきり", "クイズ", "歌の", "全国", "ご当地"}),
                       random.Pick(Words{"バラエティー", "広場", "王国", "大作戦", "百科", "ショー", "グランプリ"})});
    case Genre::Sports:
        // The opponent's region is drawn before the pick that decides whether the pairing is
        // shown, as the list is built first. Regions count from 1, hence the 1 + in front of
        // Below.
        return Concat({random.Pick(Words{"プロ野球中継　", "サッカー中継　", "大相撲ダイジェスト", "高校駅伝",
                                         "ゴルフトーナメント", "バレーボール　"}),
                       random.Pick(Words{"", "", regionName + "対" + std::string(RegionAt(1 + random.Below(kRegionCount)).DisplayName)})});
    case Genre::Documentary:
        // Four draws in this order: the series, a place, a food, and last which finished subtitle
        // is used. The place and food draws are spent even when their text is not chosen.
        return Concat({random.Pick(Words{"ふるさと紀行", "自然のふしぎ", "技の世界", "ドキュメント" + regionName, "歴史の扉",
                                         "日本の職人", "地球ふしぎ探検"}),
                       random.Pick(Words{"", "「" + random.Pick(kPlaces) + "の一年」", "「" + random.Pick(kFoods) + "を守る人々」"})});
    case Genre::Movie:
        return Concat({random.Pick(Words{"日曜洋画劇場", "金曜ロードシアター", "映画", "午後のシネマ"}), "「",
                       random.Pick(Words{"遥かなる", "さよなら", "真夏の", "最後の", "風の"}),
                       random.Pick(Words{"約束", "航海", "夜明け", "追跡者", "旅路", "鐘"}), "」"});
    case Genre::Information:
        return random.Pick(Words{"生活情報ワイド", "おでかけ" + regionName, "天気予報", "交通情報", "暮らしのヒント",
                                 "朝の情報ステーション", "健康ライフ"});
    case Genre::Education:
        return random.Pick(Words{"えいごであそぼう", "さんすう広場", "理科のじかん", "こどもニュース", "趣味の園芸",
                                 "きょうの料理", "中学生の数学", "テレビ体操", "ことばの教室"});
    case Genre::Music:
        return random.Pick(Words{"歌謡ステージ", "ミュージックタウン", "クラシックの夕べ", "うたの広場♪", "演歌の花道"});
    case Genre::Shopping:
        return random.Pick(Words{"通販ショッピング", "テレビショッピング", "お買い物チャンネル"});
    case Genre::Closed:
        return "放送休止";
    }
    return "番組";
}

const Words kAsides{"見逃せない展開に注目。", "番組へのご意見・ご感想をお待ちしています。", "データ放送で番組連動クイズに参加できます。",
                    "番組の最後にプレゼントのお知らせがあります。", "前回までのあらすじも紹介。", "放送時間は変更になる場合があります。",
                    "ホームページで番組の写真を公開中。", "視聴者から寄せられた質問にもお答えします。", "きょうのテーマは「" + kFoods[2] + "」。",
                    "生放送でお送りします。", "初めての方にもわかりやすく紹介します。", "次回の予告もお見逃しなく。"};

std::string GenreDescription(Genre genre, RegionIndex region, Random& random);

// Extends the genre's own text with general remarks. The genre text must be made first, since its
// draws come before those for the number and choice of remarks.
std::string DescriptionOf(Genre genre, RegionIndex region, Random& random)
{
    // Closed hours and shopping keep the bare text and spend no draws at all on it.
    if (genre == Genre::Closed || genre == Genre::Shopping)
        return GenreDescription(genre, region, random);
    std::string text = GenreDescription(genre, region, random);
    // Two or three different asides, each after a wide blank.
    const int count = random.Percent(50) ? 3 : 2;
    const int first = random.Below(static_cast<int>(kAsides.size()));
    // Steps of 5 through the 12 entries meet no entry twice, because 5 and 12 share no divisor:
    // starting at 10 gives 10, 3 and 8. With 10 entries the third aside would repeat the first, so
    // check the step when the list changes size.
    for (int i = 0; i < count; ++i)
        text += "　" + kAsides[static_cast<std::size_t>((first + i * 5) % static_cast<int>(kAsides.size()))];
    return text;
}

std::string GenreDescription(Genre genre, RegionIndex region, Random& random)
{
    const std::string regionName(RegionAt(region).DisplayName);
    switch (genre) {
    case Genre::News:
        return Concat({random.Pick(Words{"国内外の最新ニュースと全国の天気。", "きょうの主な出来事を詳しく伝える。",
                                         regionName + "の話題と交通情報、気象情報。"}),
                       "キャスター：", Person(random)});
    case Genre::Drama:
        // The cast size is drawn before the names themselves: 3 + Below(3) gives 3 to 5 people.
        return Concat({random.Pick(Words{"母の秘密を知った主人公は、", "事件の手がかりを追う刑事は、", "店を継ぐか迷う長女は、",
                                         "幼なじみと再会した青年は、"}),
                       random.Pick(kPlaces), "で思いがけない人物に出会う。", random.Pick(Words{"一方、", "その夜、", "翌朝、"}),
                       random.Pick(Words{"家族にも大きな変化が訪れる。", "新たな事件が起きる。", "二人の関係に亀裂が入る。"}),
                       "出演：", Cast(random, 3 + random.Below(3))});
    case Genre::Anime:
        return Concat({random.Pick(Words{"なかまと力を合わせて", "ふしぎな地図をたよりに", "新しい友だちのために"}),
                       random.Pick(Words{"大ピンチを切り抜けろ！", "秘密の島をめざす！", "町のお祭りを守れ！"}), "声：",
                       Cast(random, 2)});
    case Genre::Variety:
        return Concat({random.Pick(Words{"人気芸人が", "ゲストの俳優が", "出演者全員で"}), random.Pick(kPlaces), "の",
                       random.Pick(kFoods), "を徹底調査。", random.Pick(Words{"驚きの結末が！", "爆笑の連続！", "感動の瞬間も。"}),
                       "出演：", Cast(random, 2 + random.Below(4)), "　ゲスト：", Person(random)});
    case Genre::Sports:
        return Concat({random.Pick(Words{"注目の一戦を生中継。", "好プレーを一挙に紹介。", "熱戦の模様を伝える。"}), "解説：",
                       Person(random), "　実況：", Person(random)});
    case Genre::Documentary:
        return Concat({regionName, "の", random.Pick(kPlaces), "で", random.Pick(kFoods),
                       random.Pick(Words{"作りを続ける職人の一年を追う。", "にかける人々の思いを描く。", "の歴史をひもとく。"}),
                       "語り：", Person(random)});
    case Genre::Movie:
        return Concat({random.Pick(Words{"嵐の夜に出会った二人の運命を描く感動作。", "消えた手紙をめぐる壮大な冒険。",
                                         "小さな町を舞台にした人情喜劇。"}),
                       "監督：", Person(random), "　出演：", Cast(random, 3)});
    case Genre::Information:
        return Concat({random.Pick(Words{"暮らしに役立つ情報をお届け。", "週末のおでかけ情報と天気。", "季節の旬と健康のコツ。"}),
                       "司会：", Person(random)});
    case Genre::Education:
        return Concat({random.Pick(Words{"楽しく学ぶ。", "やさしく解説。", "身近なふしぎを実験で確かめる。"}), "講師：",
                       Person(random)});
    case Genre::Music:
        return "名曲の数々をお届けする。出演：" + Cast(random, 3);
    case Genre::Shopping:
        return "便利な生活用品をご紹介。";
    case Genre::Closed:
        return "";
    }
    return "";
}

// Chooses the small pictures after a title; the page shows them in the order in which they are
// added here. A chance tied to a genre is drawn only for that genre, so the number of draws
// differs between programmes.
std::vector<MarkImage> MarksOf(Genre genre, int channelIndex, Random& random)
{
    const auto& marks = ProgrammeMarks();
    // Looks up the table entry so that path and alternative text stay together. The result is
    // dereferenced as it comes, so each path used below has to stand in ProgrammeMarks.
    auto mark = [&](std::string_view path) {
        return *std::find_if(marks.begin(), marks.end(), [&](const MarkImage& m) { return m.path == path; });
    };
    std::vector<MarkImage> chosen;
    if (genre == Genre::Closed)
        return chosen;
    if (channelIndex <= 1 && random.Percent(20))
        chosen.push_back(mark("/images/mark/shuwa.gif"));
    // The public channels, index 0 and 1, carry subtitles more often than the others: 45% against
    // 25%.
    if (random.Percent(channelIndex <= 1 ? 45 : 25))
        chosen.push_back(mark("/images/mark/ji.gif"));
    if ((genre == Genre::Drama || genre == Genre::Movie) && random.Percent(25))
        chosen.push_back(mark("/images/mark/koe.gif"));
    if ((genre == Genre::Drama || genre == Genre::Anime) && random.Percent(12))
        chosen.push_back(mark("/images/mark/sai.gif"));
    // One test covers both marks, so a programme is never marked as new and final at once; each
    // comes up in about 2.5% of programmes.
    if (random.Percent(5))
        chosen.push_back(mark(random.Percent(50) ? "/images/mark/shin.gif" : "/images/mark/fin.gif"));
    if ((genre == Genre::News || genre == Genre::Sports || genre == Genre::Variety) && random.Percent(30))
        chosen.push_back(mark("/images/mark/nama.gif"));
    if (random.Percent(8))
        chosen.push_back(mark("/images/mark/data.gif"));
    return chosen;
}

}  // namespace

// The position in this list is the channelIndex used by ScheduleOf and by the addresses of the
// programme pages. Index 0 and 1 must stay the public channels, which ChooseGenre and MarksOf
// treat apart. Reordering the list would give channels each other's schedules; the channel number
// is only shown.
std::vector<Channel> ChannelsOf(RegionIndex region)
{
    const std::string name(RegionAt(region).DisplayName);
    const std::string code(RegionAt(region).SiteCode);
    std::vector<Channel> channels{
        {"公共総合", "/images/ch/kokyo1.gif", 1},
        {"公共教育", "/images/ch/kokyo2.gif", 2},
        {"さくらテレビ", "/images/ch/sakura.gif", 4},
        {"あおば放送", "/images/ch/aoba.gif", 5},
        {"ひかりテレビ", "/images/ch/hikari.gif", 6},
        {"みなとテレビ", "/images/ch/minato.gif", 8},
        {"そよかぜ放送", "/images/ch/soyokaze.gif", 10},
        {name + "テレビ", "/images/ch/" + code + "tv.gif", 3},
    };
    // The remainder by three varies the number of columns: region 12 has 8 channels, region 13 has
    // 9 and region 14 has 10.
    if (region % 3 >= 1)
        channels.push_back({name + "こだま放送", "/images/ch/" + code + "kodama.gif", 9});
    if (region % 3 == 2)
        channels.push_back({"ほしぞらチャンネル", "/images/ch/hoshizora.gif", 12});
    return channels;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. MarksOf and the guide on the listing page both read it.
const std::vector<MarkImage>& ProgrammeMarks()
{
    static const std::vector<MarkImage> marks{
        {"/images/mark/shuwa.gif", "手話"}, {"/images/mark/koe.gif", "解説"}, {"/images/mark/ji.gif", "字幕"},
        {"/images/mark/sai.gif", "再"},     {"/images/mark/shin.gif", "新"},  {"/images/mark/fin.gif", "終"},
        {"/images/mark/nama.gif", "生"},    {"/images/mark/data.gif", "デ"},
    };
    return marks;
}

// Each programme starts where the one before it ends, so the day has no gaps or overlaps. The loop
// relies on lengths above zero: LengthOf gives at least 5, and both trims below leave at least the
// time to a limit that still lies ahead.
std::vector<Programme> ScheduleOf(RegionIndex region, const Date& day, int channelIndex)
{
    // The channel index is part of the key, so the channels of one region differ on the same day
    // and each can be rebuilt on its own.
    Random random(std::string(RegionAt(region).SiteCode) + "/" + day.ToText() + "/" + std::to_string(channelIndex));
    constexpr int kDayStart = 5 * 60;
    constexpr int kDayEnd = 29 * 60;
    // Some channels close down in the small hours.
    const int closeDown = random.Percent(40) ? (26 + random.Below(3)) * 60 : kDayEnd;
    std::vector<Programme> programmes;
    int minute = kDayStart;
    while (minute < kDayEnd) {
        const Genre genre = minute >= closeDown ? Genre::Closed : ChooseGenre(channelIndex, minute, random);
        Programme programme;
        programme.start = minute;
        // A closed programme takes all the remaining time, so it is a single entry and the last
        // one: closing at 1560 gives a length of 180.
        programme.length = genre == Genre::Closed ? kDayEnd - minute : LengthOf(genre, random);
        if (minute + programme.length > kDayEnd)
            programme.length = kDayEnd - minute;
        // The last programme before close-down ends exactly there: one of 60 minutes starting at
        // 1530 is cut to 30 when the channel closes at 1560.
        if (genre != Genre::Closed && minute < closeDown && minute + programme.length > closeDown)
            programme.length = closeDown - minute;
        programme.genre = std::string(GenreClass(genre));
        programme.title = TitleOf(genre, region, random);
        programme.description = DescriptionOf(genre, region, random);
        programme.marks = MarksOf(genre, channelIndex, random);
        programmes.push_back(std::move(programme));
        // The local programme has been moved from by now, so the length is read from the stored
        // one.
        minute += programmes.back().length;
    }
    return programmes;
}

}  // namespace sorenta::site
