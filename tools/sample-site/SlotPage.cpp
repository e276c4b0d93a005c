/*
 * Builds the HTML of one listing page: a region, a day and a slot of four hours, with one column
 * for each channel. The sections are written as UTF-8 text, joined by BuildPage and converted to
 * code page 932 in one go, so page sizes are measured in the bytes of the finished page. Sections
 * fetch their schedules separately and still agree, because ScheduleOf gives the same programmes
 * for the same key. SlotPage makes the full page and lengthens a meagre one; SlotPageOfLength
 * makes a compact page and brings it to an exact size.
 */
#include "SlotPage.h"

#include "Programmes.h"
#include "text/CodePage932.h"

#include <cstdio>

namespace sorenta::site {

namespace {

constexpr std::string_view kSiteName = "まるごとテレビ番組表";
constexpr std::string_view kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// Pads to at least two digits, so 5 gives "05" and 25 stays "25".
std::string TwoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The year is left out, so an address names a month and day only: 9 April gives "0409".
std::string MonthDay(const Date& day)
{
    return TwoDigits(day.month) + TwoDigits(day.day);
}

std::string Weekday(const Date& day)
{
    // The table starts with Sunday and the index is shifted by one, so this relies on Weekday()
    // running from 1 for Sunday to 7 for Saturday.
    return std::string(kWeekdays[day.Weekday() - 1]);
}

// The letter i before the extension selects the variant with reservation links: hour 5 ends in
// "05.html" or "05i.html". Late slots keep their broadcast hour, so the last one is 25 and not 01.
std::string PageAddress(RegionIndex region, const Date& day, int startHour, bool reservationLinks)
{
    return "/tables/" + MonthDay(day) + "/GBS/" + std::string(RegionAt(region).SiteCode) + "/" + TwoDigits(startHour)
        + (reservationLinks ? "i.html" : ".html");
}

// Shows the time as on a clock, wrapping after midnight: minute 1530 is hour 25 and gives "1:30".
// The row labels of the listing and the lines of DayIndex keep the unwrapped hour.
std::string ClockText(int minute)
{
    return std::to_string((minute / 60) % 24) + ":" + TwoDigits(minute % 60);
}

std::string Head(const SlotPageKey& key)
{
    const std::string name(RegionAt(key.region).DisplayName);
    const Date& day = key.day;
    std::string out;
    out += "<HTML>\n<HEAD>\n";
    out += "<TITLE>" + name + "の番組表 " + std::to_string(day.month) + "月" + std::to_string(day.day) + "日("
        + Weekday(day) + ") " + std::to_string(key.startHour) + "時～" + std::to_string(key.startHour + 4) + "時 - "
        + std::string(kSiteName) + "</TITLE>\n";
    out += "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n";
    out += "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">\n";
    out += "<META name=\"description\" content=\"" + name
        + "の地上波テレビ番組表。4時間ごとの番組表で、各局の番組内容・出演者・字幕や手話の有無がひと目でわかります。\">\n";
    out += "<META name=\"keywords\" content=\"テレビ,番組表,地上波," + name + ",テレビ欄,番組案内\">\n";
    out += "<META name=\"robots\" content=\"noarchive\">\n";
    // The two-letter classes are the codes from GenreClass, and their colours are repeated in
    // GenreColour; a changed colour has to be changed in both places.
    out += "<STYLE type=\"text/css\"><!--\n"
           "body { font-size: 12px; margin: 0; }\n"
           ".nav { background: #e8eef8; padding: 3px 6px; border-bottom: 1px solid #99aacc; }\n"
           ".nav a { margin-right: 4px; }\n"
           "h1 { font-size: 16px; margin: 6px; }\n"
           ".tb { background: #999999; }\n"
           ".tb td { background: #ffffff; font-size: 11px; }\n"
           ".tb td.hr { background: #335599; color: #ffffff; text-align: center; }\n"
           ".tb td.ch { background: #dde4f0; text-align: center; font-weight: bold; }\n"
           ".t { color: #cc3300; font-weight: bold; }\n"
           ".d { color: #444444; }\n"
           ".gn { background: #f4f8ff; } .gd { background: #fff4f4; } .ga { background: #fffbe8; }\n"
           ".gv { background: #f8fff0; } .gs { background: #f0fff8; } .gc { background: #f6f0ff; }\n"
           ".gm { background: #fff0f8; } .gi { background: #f8f8f8; } .ge { background: #f0f8ff; }\n"
           ".gu { background: #fff8f0; } .gh { background: #fafafa; } .gx { background: #dddddd; }\n"
           ".ftr { border-top: 1px solid #99aacc; padding: 6px; color: #666666; }\n"
           "--></STYLE>\n";
    out += "</HEAD>\n";
    return out;
}

// Opens the body, which BuildPage closes after the footer, and writes the links to other regions,
// days and slots. Links keep the page's other settings, so someone on a page with reservation
// links stays on that variant.
std::string Navigation(const SlotPageKey& key, bool compact)
{
    const Region& region = RegionAt(key.region);
    std::string out;
    out += "<BODY bgcolor=\"#ffffff\" text=\"#000000\" link=\"#0033cc\" vlink=\"#663399\">\n";
    out += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td><a href=\"/\"><img "
           "src=\"/images/logo.gif\" width=\"200\" height=\"40\" border=\"0\" alt=\""
        + std::string(kSiteName) + "\"></a></td>\n<td align=\"right\"><a href=\"/news/index.html\">ニュース</a> | <a "
           "href=\"/cww/docs/yoho/s"
        + std::to_string(region.PrefectureCode) + ".html\">" + std::string(region.DisplayName)
        + "の天気</a> | <a href=\"/cww/docs/week/" + std::string(region.AreaCode)
        + ".html\">週間天気</a> | <a href=\"/\">トップ</a></td></tr></table>\n";

    out += "<div class=\"nav\"><b>地域</b>：";
    // Regions count from 1, so the last number is included. The compact page names just its own
    // region, which keeps it small for SlotPageOfLength.
    for (RegionIndex other = 1; other <= kRegionCount; ++other) {
        if (compact && other != key.region)
            continue;
        const std::string name(RegionAt(other).DisplayName);
        if (other == key.region)
            out += "<b>" + name + "</b> ";
        else
            out += "<a href=\"" + PageAddress(other, key.day, key.startHour, key.reservationLinks) + "\">" + name + "</a> ";
    }
    out += "</div>\n";

    out += "<div class=\"nav\"><b>日付</b>：";
    // The nine days are counted from the day of this page, not from today, so a link may lead to a
    // day that the site does not offer.
    for (int offset = -1; offset <= 7; ++offset) {
        const Date other = key.day.AddDays(offset);
        const std::string label = std::to_string(other.month) + "/" + std::to_string(other.day) + "(" + Weekday(other) + ")";
        if (offset == 0)
            out += "<b>" + label + "</b> ";
        else
            out += "<a href=\"" + PageAddress(key.region, other, key.startHour, key.reservationLinks) + "\">" + label + "</a> ";
    }
    out += "</div>\n";

    out += "<div class=\"nav\"><b>時間帯</b>：";
    // The slots start at 5, 9, 13, 17, 21 and 25, four hours apart, and together cover the
    // broadcast day up to 29:00.
    for (int hour = 5; hour <= 25; hour += 4) {
        const std::string label = std::to_string(hour) + "時～";
        if (hour == key.startHour)
            out += "<b>" + label + "</b> ";
        else
            out += "<a href=\"" + PageAddress(key.region, key.day, hour, key.reservationLinks) + "\">" + label + "</a> ";
    }
    // Links to the same page in the other variant, with or without reservation links.
    out += key.reservationLinks ? "<a href=\"" + PageAddress(key.region, key.day, key.startHour, false) + "\">通常表示</a>"
                                : "<a href=\"" + PageAddress(key.region, key.day, key.startHour, true) + "\">予約リンク付き</a>";
    out += "</div>\n";

    out += "<h1>" + std::string(region.DisplayName) + "　" + std::to_string(key.day.year) + "年" + std::to_string(key.day.month)
        + "月" + std::to_string(key.day.day) + "日(" + Weekday(key.day) + ")　" + std::to_string(key.startHour) + "時～"
        + std::to_string(key.startHour + 4) + "時</h1>\n";
    return out;
}

// The evening's picks above the listing: what each channel shows at 21:00.
std::string Highlights(const SlotPageKey& key)
{
    const std::vector<Channel> channels = ChannelsOf(key.region);
    std::string out = "<table width=\"100%\" border=\"0\" cellpadding=\"3\" cellspacing=\"0\"><tr><td bgcolor=\"#fff6e0\">"
                      "<b>今夜の注目番組</b><br>\n";
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (const Programme& programme : ScheduleOf(key.region, key.day, static_cast<int>(c))) {
            // Keeps the programme on air at 21:00, minute 1260. One from 20:00 to 21:00 has ended
            // and is skipped, while one starting at 21:00 counts. The schedule has no gaps, so
            // each channel gives exactly one line.
            if (programme.start + programme.length <= 21 * 60 || programme.start > 21 * 60)
                continue;
            out += "・" + channels[c].name + "　" + ClockText(programme.start) + "　<b>" + programme.title + "</b>　"
                + programme.description + "<br>\n";
            break;
        }
    }
    out += "</td></tr></table>\n";
    return out;
}

// Gives the picture that marks a slot, with its alternative text. The slots at 13 and 21 have
// none: the result is empty and alt stays as the caller left it.
std::string_view SlotOnlyImage(int startHour, std::string_view& alt)
{
    switch (startHour) {
    case 5: alt = "早朝"; return kEarlySlotImage;
    case 9: alt = "アニメ"; return kMorningCaseImage;
    case 17: alt = "アニメ"; return kEveningCaseImage;
    case 25: alt = "深夜"; return kLateSlotImage;
    default: return {};
    }
}

// Finds the background for a genre code, white for an unknown one. The values match the style
// rules in Head.
std::string_view GenreColour(std::string_view genre)
{
    static constexpr std::pair<std::string_view, std::string_view> kColours[] = {
        {"gn", "#f4f8ff"}, {"gd", "#fff4f4"}, {"ga", "#fffbe8"}, {"gv", "#f8fff0"}, {"gs", "#f0fff8"}, {"gc", "#f6f0ff"},
        {"gm", "#fff0f8"}, {"gi", "#f8f8f8"}, {"ge", "#f0f8ff"}, {"gu", "#fff8f0"}, {"gh", "#fafafa"}, {"gx", "#dddddd"}};
    for (const auto& [name, colour] : kColours)
        if (name == genre)
            return colour;
    return "#ffffff";
}

std::string MarkTag(std::string_view path, std::string_view alt)
{
    return "<IMG SRC=\"" + std::string(path) + "\" width=\"14\" height=\"14\" alt=\"" + std::string(alt) + "\">";
}

std::string ListingForm(const SlotPageKey& key, bool shortCells)
{
    const std::vector<Channel> channels = ChannelsOf(key.region);
    // The table is written hour by hour across all channels, so the schedules are fetched once up
    // front instead of again for every row.
    std::vector<std::vector<Programme>> schedules;
    for (std::size_t c = 0; c < channels.size(); ++c)
        schedules.push_back(ScheduleOf(key.region, key.day, static_cast<int>(c)));

    std::string out;
    out += "<form name=\"your_station\">\n";
    // Colours as attributes: the stored page keeps the table but not the style sheet of the head.
    out += "<table class=\"tb\" border=\"0\" cellpadding=\"2\" cellspacing=\"1\" width=\"100%\" bgcolor=\"#aab4c8\">\n";
    out += "<tr><td class=\"hr\" width=\"3%\" bgcolor=\"#335599\"><font color=\"#ffffff\">時</font></td>";
    // The hour column takes 3%, the channels share the rest. Whole-number division rounds down, so
    // 8, 9 or 10 channels get 12, 10 or 9% each and the sum never passes 100.
    const std::string width = std::to_string(97 / static_cast<int>(channels.size())) + "%";
    for (const Channel& channel : channels)
        out += "<td class=\"ch\" width=\"" + width + "\" bgcolor=\"#dde4f0\" align=\"center\"><IMG SRC=\"" + channel.logoPath + "\" width=\"60\" height=\"20\" alt=\""
            + channel.name + "\"><br>" + std::to_string(channel.number) + "ch " + channel.name + "</td>";
    out += "</tr>\n";

    std::string_view slotAlt;
    const std::string_view slotImage = SlotOnlyImage(key.startHour, slotAlt);
    // The picture goes into the first cell only, the first channel in the slot's first hour; the
    // flag is cleared there.
    bool slotImagePending = !slotImage.empty();
    for (int hour = key.startHour; hour < key.startHour + 4; ++hour) {
        out += "<tr><td align=\"center\">" + std::to_string(hour) + "<br>時</td>";
        for (std::size_t c = 0; c < channels.size(); ++c) {
            std::string cell;
            std::string genre = "gi";
            for (const Programme& programme : schedules[c]) {
                // Skips programmes that do not touch this hour. For hour 19 the row covers minutes
                // 1140 to 1199, so one ending at 1140 or starting at 1200 is left out.
                if (programme.start + programme.length <= hour * 60 || programme.start >= hour * 60 + 60)
                    continue;
                // Set for each programme that touches the hour, so the last one decides the
                // colour. If one runs from 1110 to 1170 and the next starts at 1170, row 19 gets
                // the colour of the second. A programme's text appears only in the row where it
                // starts.
                genre = programme.genre;
                if (programme.start < hour * 60)
                    continue;  // began in an earlier hour: the cell only shows the colour
                // The compact form has the time, title and marks but no links or description.
                if (shortCells) {
                    cell += "<div>" + ClockText(programme.start) + " " + programme.title;
                    for (const MarkImage& mark : programme.marks)
                        cell += MarkTag(mark.path, mark.alt);
                    cell += "</div>";
                    continue;
                }
                // The address ends in the channel's index and the start minute, such as 2-1140 for
                // the third channel at 19:00. The programme page is looked up by these two
                // numbers, so they must come from the same lists as this table.
                cell += "<div><span class=\"t\">" + ClockText(programme.start) + "</span> <a href=\"/prog/"
                    + std::string(RegionAt(key.region).SiteCode) + "/" + MonthDay(key.day) + "/" + std::to_string(c) + "-"
                    + std::to_string(programme.start) + ".html\"><b>" + programme.title + "</b></a>";
                for (const MarkImage& mark : programme.marks)
                    cell += MarkTag(mark.path, mark.alt);
                // Day and start time are run together with the hour unwrapped: 9 April at minute
                // 1530 gives 04092530, followed by the channel index.
                if (key.reservationLinks)
                    cell += " <a href=\"/iepg/" + std::string(RegionAt(key.region).SiteCode) + "/" + MonthDay(key.day)
                        + TwoDigits(programme.start / 60) + TwoDigits(programme.start % 60) + "-" + std::to_string(c)
                        + ".tvpi\">[予約]</a>";
                if (!shortCells && !programme.description.empty())
                    cell += "<br><span class=\"d\">" + programme.description + "</span>";
                cell += "</div>";
            }
            // Nothing starts in this hour, so the arrow shows that an earlier programme goes on;
            // the guide explains the sign to readers.
            if (cell.empty())
                cell = "↓";
            if (slotImagePending) {
                cell += MarkTag(slotImage, slotAlt);
                slotImagePending = false;
            }
            out += "<td valign=\"top\" class=\"" + genre + "\" bgcolor=\"" + std::string(GenreColour(genre)) + "\">" + cell + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</form>\n</table>\n";
    return out;
}

// The guide under the listing: the channels of the region and how to read the marks.
std::string Guide(const SlotPageKey& key)
{
    const std::string name(RegionAt(key.region).DisplayName);
    std::string out = "<table width=\"100%\" border=\"0\" cellpadding=\"4\" cellspacing=\"0\"><tr><td valign=\"top\" width=\"50%\">"
                      "<b>" + name + "で見られるチャンネル</b><br>\n";
    for (const Channel& channel : ChannelsOf(key.region))
        out += "<img src=\"" + channel.logoPath + "\" width=\"60\" height=\"20\" alt=\"\"> " + std::to_string(channel.number)
            + "ch　" + channel.name + "　（" + name + "全域。一部の地域では中継局のチャンネルが異なります）<br>\n";
    out += "</td><td valign=\"top\"><b>番組表の見かた</b><br>\n";
    // Reading the shared table keeps this legend complete when a mark is added.
    for (const MarkImage& mark : ProgrammeMarks())
        out += "<img src=\"" + std::string(mark.path) + "\" width=\"14\" height=\"14\" alt=\"" + std::string(mark.alt) + "\">　"
            + std::string(mark.alt) + "の番組です。<br>\n";
    out += "番組名を押すと番組の詳しい内容が表示されます。時刻は放送開始の時刻です。"
           "「↓」は前の時間から続いている番組を表します。深夜の時間帯は翌日の0時から4時台を25時から28時と表記しています。"
           "スポーツ中継の延長により、以降の番組の放送時間が変更になることがあります。"
           "最新の情報は各放送局のホームページでご確認ください。<br>\n"
           "この番組表は前日から一週間先までを掲載しています。毎日朝5時ごろに更新します。"
           "ご利用の環境によっては一部の文字が正しく表示されない場合があります。\n</td></tr></table>\n";
    return out;
}

// The paths of the three marks are written out here, so renaming one in ProgrammeMarks means
// changing it here too.
std::string Footer()
{
    return "<div class=\"ftr\">番組の内容・放送時間は予告なく変更される場合があります。"
           "<IMG SRC=\"/images/mark/shuwa.gif\" width=\"14\" height=\"14\" alt=\"手話\">手話放送　"
           "<IMG SRC=\"/images/mark/koe.gif\" width=\"14\" height=\"14\" alt=\"解説\">解説放送　"
           "<IMG SRC=\"/images/mark/ji.gif\" width=\"14\" height=\"14\" alt=\"字幕\">字幕放送<br>\n"
           "<a href=\"/\">トップ</a> | <a href=\"/news/index.html\">ニュース</a> | 掲載情報の無断転載を禁じます。"
           "</div>\n<center><img src=\"/images/banner.gif\" width=\"234\" height=\"60\" alt=\"広告\"></center>\n";
}

// A quiet slot (films, closed channels) makes a short page; the day's other programmes are listed
// under it until the page has this many bytes, so every offered page is well over the 20000 mark.
constexpr std::size_t kMinimumPageBytes = 24'000;

// Lists programmes channel by channel from 5:00 on, at most the given number of lines, and fewer
// when the day has no more.
std::string DayIndex(const SlotPageKey& key, std::size_t lines)
{
    const std::vector<Channel> channels = ChannelsOf(key.region);
    std::string out = "<div class=\"nav\"><b>この日の番組から</b><br>\n";
    std::size_t written = 0;
    for (std::size_t c = 0; c < channels.size() && written < lines; ++c) {
        for (const Programme& programme : ScheduleOf(key.region, key.day, static_cast<int>(c))) {
            // The counter is compared before it grows, so exactly the wanted number of lines is
            // written. On the break it ends up one above the limit, which also stops the outer
            // loop.
            if (written++ >= lines)
                break;
            out += channels[c].name + "　" + std::to_string(programme.start / 60) + ":" + TwoDigits(programme.start % 60) + "　"
                + programme.title + "<br>\n";
        }
    }
    return out + "</div>\n";
}

// Joins the sections around the place where DayIndex may go. The compact form leaves out the
// highlights, the guide and that index, so its natural size stays low. The padding goes just
// before the closing body tag.
std::string BuildPage(const SlotPageKey& key, bool shortCells, std::string_view padding)
{
    const std::string top = Head(key) + Navigation(key, shortCells) + (shortCells ? std::string() : Highlights(key))
        + ListingForm(key, shortCells) + (shortCells ? std::string() : Guide(key));
    const std::string bottom = Footer() + std::string(padding) + "</BODY>\n</HTML>\n";
    // The size has to be taken after the conversion: a Japanese character mostly takes three bytes
    // in UTF-8 but two in code page 932, so the UTF-8 text would seem long enough too early.
    std::string page = Utf8ToCp932(top + bottom);
    // Each pass builds the page anew with 40 more lines instead of adding to the last one. The
    // limit of 2000 lines ends the loop even when the day has too few programmes to reach the
    // minimum; the page is then returned as it is.
    for (std::size_t lines = 40; !shortCells && page.size() < kMinimumPageBytes && lines <= 2000; lines += 40)
        page = Utf8ToCp932(top + DayIndex(key, lines) + bottom);
    return page;
}

}  // namespace

std::string SlotPage(const SlotPageKey& key)
{
    return BuildPage(key, false, {});
}

// Builds the compact page once to measure it, then again with the padding that fills the gap. This
// works because both builds give the same text apart from the padding.
std::string SlotPageOfLength(const SlotPageKey& key, std::size_t length)
{
    std::string page = BuildPage(key, true, {});
    // A page that is already long enough is cut at the wanted byte, so its closing tags may be
    // lost; a length of 0 gives an empty page.
    if (page.size() >= length)
        return page.substr(0, length);
    const std::size_t missing = length - page.size();
    // A comment needs seven bytes of its own; fewer are made up with blank lines.
    const std::string padding = missing >= 7 ? "<!--" + std::string(missing - 7, ' ') + "-->" : std::string(missing, '\n');
    page = BuildPage(key, true, padding);
    return page;
}

}  // namespace sorenta::site
