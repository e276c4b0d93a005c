/*
 * Builds complete HTML pages as UTF-8 strings and turns the whole text into code page 932 only as
 * each public function returns, so the helpers must all stay in UTF-8. The weather is made up: a
 * generator seeded with prefecture, date and part number supplies the figures, and the daily and
 * weekly pages both draw on it. A page opens with the shared head, adds its own content and closes
 * with the shared footer links. An unknown prefecture or area yields an empty optional, which the
 * caller has to turn into an error page.
 */
#include "InfoPages.h"

#include "Random.h"
#include "model/Region.h"
#include "text/CodePage932.h"

#include <vector>

namespace sorenta::site {

namespace {

// Sunday comes first because Weekday() is used as a count from 1. DayLabel subtracts 1, so a value
// outside 1 to 7 would read beyond the array.
constexpr std::string_view kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// Month 4, day 9 with Weekday() 1 gives 4月9日(日); neither number is padded with a zero.
std::string DayLabel(const Date& day)
{
    return std::to_string(day.month) + "月" + std::to_string(day.day) + "日(" + std::string(kWeekdays[day.Weekday() - 1]) + ")";
}

// The title goes into the markup unescaped, so it must already be valid HTML. The head declares
// Shift_JIS while the string is still UTF-8; the declaration becomes true when the caller converts
// the finished page.
std::string PageStart(std::string_view title)
{
    return "<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n<TITLE>"
        + std::string(title)
        + "</TITLE>\n<STYLE type=\"text/css\"><!--\nbody { font-size: 13px; }\n"
          "table.w { border-collapse: collapse; }\ntable.w th { background: #dde8f4; border: 1px solid #8899bb; padding: 3px 6px; }\n"
          "table.w td { border: 1px solid #8899bb; padding: 3px 6px; text-align: center; }\n"
          ".hi { color: #cc2200; font-weight: bold; } .lo { color: #0044cc; font-weight: bold; }\n--></STYLE>\n</HEAD>\n"
          "<BODY bgcolor=\"#ffffff\">\n";
}

// Closes the BODY and HTML elements that PageStart leaves open, so it has to be the last piece
// appended.
std::string PageEnd()
{
    return "<hr>\n<a href=\"/\">トップ</a> | <a href=\"/news/index.html\">ニュース</a>\n</BODY>\n</HTML>\n";
}

// Temperatures are in ℃. The rain array holds percentages for the four six-hour spans from
// midnight, so rain[2] is the 12-18時 column.
struct Weather {
    std::string text;
    std::string icon;
    int high = 0;
    int low = 0;
    int rain[4] = {};
};

// Mean highs of a middling place, by month; north and south are shifted.
int SeasonHigh(int month, int prefectureCode)
{
    static constexpr int kHigh[12] = {9, 10, 13, 19, 23, 26, 29, 31, 27, 21, 16, 11};
    int shift = 0;
    // The order of the tests matters: 1 must come before the range up to 7, and 47 before the
    // range from 40. In August (31) prefecture 1 gets 24, prefecture 47 gets 41, and prefecture 13
    // matches no branch and keeps 31.
    if (prefectureCode == 1)
        shift = -7;
    else if (prefectureCode <= 7)
        shift = -4;
    else if (prefectureCode == 47)
        shift = 10;
    else if (prefectureCode >= 40)
        shift = 2;
    else if (prefectureCode >= 15 && prefectureCode <= 20)
        shift = -2;
    return kHigh[month - 1] + shift;
}

// Draws are taken in a fixed order: high, low, kind, then the four rain values. Adding or moving a
// draw changes the results of those after it.
Weather WeatherOf(int prefectureCode, const Date& day, int part)
{
    // The key holds everything that tells one forecast from another, and the slashes keep its
    // fields apart: without them prefecture and date digits could run together.
    Random random("weather/" + std::to_string(prefectureCode) + "/" + day.ToText() + "/" + std::to_string(part));
    Weather weather;
    // Shifts the seasonal high by -3 to 3 degrees. For prefecture 1 in January that is 9 - 7 = 2,
    // so the high lies between -1 and 5.
    weather.high = SeasonHigh(day.month, prefectureCode) + random.Below(7) - 3;
    weather.low = weather.high - 6 - random.Below(5);
    // Decided from the drawn high, not the month, so snow can appear on any day whose high is 5 or
    // less.
    const bool cold = weather.high <= 5;
    const int kind = random.Below(8);
    // Both tables need eight entries, as kind is drawn from eight values and indexes whichever one
    // is chosen. The second string becomes the icon's file name and must be among the weather
    // images listed in SiteImagePaths, or the picture gets a 404.
    static const std::vector<std::pair<std::string, std::string>> kMild{
        {"晴れ", "hare"}, {"晴れ時々くもり", "hare"}, {"くもり", "kumori"}, {"くもり時々晴れ", "kumori"},
        {"くもり一時雨", "kumori"}, {"雨", "ame"}, {"雨のちくもり", "ame"}, {"晴れのち雨", "hare"}};
    static const std::vector<std::pair<std::string, std::string>> kCold{
        {"晴れ", "hare"}, {"くもり", "kumori"}, {"雪", "yuki"}, {"くもり時々雪", "kumori"},
        {"雪のちくもり", "yuki"}, {"晴れ時々雪", "hare"}, {"くもり", "kumori"}, {"雪", "yuki"}};
    const auto& choice = (cold ? kCold : kMild)[static_cast<std::size_t>(kind)];
    weather.text = choice.first;
    weather.icon = "/images/weather/" + choice.second + ".gif";
    // The base follows the icon, not the wording. With 0 to 30 added in steps of ten, rain or snow
    // gives 60 to 90 percent, cloud 30 to 60 and sun 0 to 30.
    const int wet = choice.second == "ame" || choice.second == "yuki" ? 60 : choice.second == "kumori" ? 30 : 0;
    for (int& rain : weather.rain)
        rain = std::min(100, wet + random.Below(4) * 10);
    return weather;
}

std::string WeatherCell(const Weather& weather)
{
    return "<img src=\"" + weather.icon + "\" width=\"40\" height=\"30\" alt=\"" + weather.text + "\"><br>" + weather.text;
}

// Region indices run from 1 to kRegionCount inclusive. If several regions share a prefecture code,
// the first one wins; null means no region has it.
const Region* RegionOfPrefecture(int prefectureCode)
{
    for (RegionIndex index = 1; index <= kRegionCount; ++index)
        if (RegionAt(index).PrefectureCode == prefectureCode)
            return &RegionAt(index);
    return nullptr;
}

// Returns an empty view for an unknown code, which WeeklyForecastPage tests for. The names are
// literals, so the view stays valid after the call.
std::string_view AreaName(std::string_view area)
{
    static const std::vector<std::pair<std::string_view, std::string_view>> kAreas{
        {"hokkaido", "北海道地方"}, {"touhoku", "東北地方"}, {"kanto", "関東甲信地方"}, {"hokuriku", "北陸地方"},
        {"toukai", "東海地方"},     {"kinki", "近畿地方"},   {"tyugoku", "中国地方"},   {"sikoku", "四国地方"},
        {"kyusyu", "九州地方"},     {"nansei", "南西諸島"}};
    for (const auto& [code, name] : kAreas)
        if (code == area)
            return name;
    return {};
}

}  // namespace

std::optional<std::string> DailyForecastPage(int prefectureCode, const Date& today)
{
    const Region* region = RegionOfPrefecture(prefectureCode);
    if (region == nullptr)
        return std::nullopt;
    const std::string name(region->DisplayName);
    std::string out = PageStart(name + "の天気予報");
    out += "<h2>" + name + "の天気予報</h2>\n<p>" + std::to_string(today.year) + "年" + DayLabel(today) + " 5時 " + name
        + "地方気象台 発表</p>\n";
    // The position in this array is also the part number that goes into the seed, so swapping the
    // names would swap the two forecasts.
    const std::string parts[2] = {name + "北部", name + "南部"};
    for (int part = 0; part < 2; ++part) {
        out += "<h3>" + parts[part] + "</h3>\n<table class=\"w\">\n<tr><th>日付</th><th>天気</th><th>最高</th><th>最低</th>"
               "<th>0-6時</th><th>6-12時</th><th>12-18時</th><th>18-24時</th></tr>\n";
        for (int offset = 0; offset < 3; ++offset) {
            // Going through AddDays lets the three rows cross the end of a month or year.
            const Date day = today.AddDays(offset);
            const Weather weather = WeatherOf(prefectureCode, day, part);
            out += "<tr><td>" + DayLabel(day) + "</td><td>" + WeatherCell(weather) + "</td><td class=\"hi\">"
                + std::to_string(weather.high) + "℃</td><td class=\"lo\">" + std::to_string(weather.low) + "℃</td>";
            for (int rain : weather.rain)
                out += "<td>" + std::to_string(rain) + "%</td>";
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    out += "<p>風：北の風　やや強く　海上では波が高い見込みです。</p>\n";
    // This link works only if the region's AreaCode is one of the codes AreaName knows.
    out += "<p><a href=\"/cww/docs/week/" + std::string(region->AreaCode) + ".html\">週間天気予報</a></p>\n";
    out += PageEnd();
    return Utf8ToCp932(out);
}

std::optional<std::string> WeeklyForecastPage(std::string_view area, const Date& today)
{
    const std::string_view areaName = AreaName(area);
    if (areaName.empty())
        return std::nullopt;
    std::string out = PageStart(std::string(areaName) + "の週間天気予報");
    out += "<h2>" + std::string(areaName) + "の週間天気予報</h2>\n<p>" + std::to_string(today.year) + "年" + DayLabel(today)
        + " 11時 発表</p>\n<table class=\"w\">\n<tr><th>地域</th>";
    // The columns start tomorrow and cover seven days. The row loop below must use the same
    // offsets, or the figures would stand under the wrong dates.
    for (int offset = 1; offset <= 7; ++offset)
        out += "<th>" + DayLabel(today.AddDays(offset)) + "</th>";
    out += "</tr>\n";
    for (RegionIndex index = 1; index <= kRegionCount; ++index) {
        const Region& region = RegionAt(index);
        if (region.AreaCode != area)
            continue;
        out += "<tr><th><a href=\"/cww/docs/yoho/s" + std::to_string(region.PrefectureCode) + ".html\">"
            + std::string(region.DisplayName) + "</a></th>";
        for (int offset = 1; offset <= 7; ++offset) {
            // Part 0 is the northern half on the daily page, so the seed is the same there and
            // here for the same prefecture and date.
            const Weather weather = WeatherOf(region.PrefectureCode, today.AddDays(offset), 0);
            // One figure stands for the whole day: rain[2], the chance for 12-18時.
            out += "<td>" + WeatherCell(weather) + "<br><span class=\"hi\">" + std::to_string(weather.high)
                + "</span>/<span class=\"lo\">" + std::to_string(weather.low) + "</span><br>"
                + std::to_string(weather.rain[2]) + "%</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n<p>上段：天気　中段：最高/最低気温(℃)　下段：降水確率</p>\n" + PageEnd();
    return Utf8ToCp932(out);
}

std::string NewsPage(const Date& today)
{
    static const std::vector<std::pair<std::string_view, std::string_view>> kItems{
        {"駅前に新しい広場が完成　地元商店街も期待", "再開発が進む駅前に、芝生の広場と屋根付きの休憩所が完成しました。週末には朝市も開かれる予定です。"},
        {"高校駅伝の地区予選　雨の中で熱戦", "冷たい雨の中、各校の選手がたすきをつなぎました。上位校は来月の本大会に出場します。"},
        {"家庭でできる節電のこつ　専門家に聞く", "冷蔵庫の詰め込みすぎを避けるだけでも電気代が下がるといいます。"},
        {"県立図書館　夜の開館時間を延長へ", "仕事帰りの利用者の声を受け、平日は夜8時まで開館することになりました。"},
        {"伝統の祭り　三年ぶりに山車が町を巡る", "保存会の若手が中心となり、色鮮やかな山車が沿道の観客を楽しませました。"},
        {"新種のトンボ　市内の湿地で見つかる", "地元の小学生が見つけたトンボが、新種と確認されました。"},
        {"路線バス　来月から時刻表を改正", "通学時間帯の便を増やし、夜の最終便を30分遅らせます。"},
        {"特産のりんご　収穫ピーク迎える", "今年は天候に恵まれ、甘みの強い実に育ったということです。"},
        {"プロ野球　地元球団が連勝", "先発投手が七回まで無失点の好投を見せ、打線も終盤に突き放しました。"},
        {"あすは広い範囲で雨　交通情報に注意", "低気圧が近づく影響で、あすは西から天気が崩れる見込みです。"},
    };
    std::string out = PageStart("ニュース - まるごとテレビ番組表");
    out += "<h2>ニュース</h2>\n<table class=\"w\" width=\"90%\">\n<tr><th>日付</th><th>見出し</th></tr>\n";
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        // Three items share a day: items 0 to 2 are dated today, 3 to 5 yesterday, and the tenth
        // three days back. The cast comes before the minus sign because negating an unsigned value
        // would wrap around.
        const Date day = today.AddDays(-static_cast<int>(i / 3));
        out += "<tr><td>" + DayLabel(day) + "</td><td style=\"text-align: left\"><b>" + std::string(kItems[i].first)
            + "</b><br>" + std::string(kItems[i].second) + "</td></tr>\n";
    }
    out += "</table>\n" + PageEnd();
    return Utf8ToCp932(out);
}

std::string TopPage(const Date& today)
{
    // Pads both parts to two digits, so 9 April becomes 0409. SlotPageReply accepts nothing but
    // four digits here.
    const std::string monthDay = (today.month < 10 ? "0" : "") + std::to_string(today.month) + (today.day < 10 ? "0" : "")
        + std::to_string(today.day);
    std::string out = PageStart("まるごとテレビ番組表");
    out += "<img src=\"/images/logo.gif\" width=\"200\" height=\"40\" alt=\"まるごとテレビ番組表\">\n<h2>"
        + DayLabel(today) + "の番組表</h2>\n<table class=\"w\">\n";
    for (RegionIndex index = 1; index <= kRegionCount; ++index) {
        const Region& region = RegionAt(index);
        // Eight regions go in a row: indices 1, 9 and 17 open one, and 8 and 16 close one. The
        // last region also closes its row, however short it is.
        if (index % 8 == 1)
            out += "<tr>";
        out += "<td><a href=\"/tables/" + monthDay + "/GBS/" + std::string(region.SiteCode) + "/05.html\">"
            + std::string(region.DisplayName) + "</a><br><a href=\"/cww/docs/yoho/s" + std::to_string(region.PrefectureCode)
            + ".html\">天気</a></td>";
        if (index % 8 == 0 || index == kRegionCount)
            out += "</tr>\n";
    }
    out += "</table>\n" + PageEnd();
    return Utf8ToCp932(out);
}

std::string NotFoundPage(std::string_view path)
{
    // The path comes from the client: only plain characters are echoed.
    std::string shown;
    // Cuts the path to 200 bytes and replaces one byte at a time, so a multibyte character becomes
    // several underscores. The characters kept cannot start a tag or an entity. The cast is needed
    // because isalnum is undefined for negative char values.
    for (char c : path.substr(0, 200))
        shown += (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-') ? c : '_';
    return Utf8ToCp932(PageStart("404 Not Found") + "<h2>ページが見つかりません</h2>\n<p>お探しのページ（" + shown
                       + "）は見つかりませんでした。番組表は前日から一週間先までを掲載しています。</p>\n" + PageEnd());
}

}  // namespace sorenta::site
