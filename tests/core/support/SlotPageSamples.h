#pragma once

// Slot pages made up for tests and measurements: a realistic page in the listings site's shape, and
// random byte soups seeded with the rewriting's markers.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace sorenta::samples {

inline char RandomCase(char c, std::mt19937& random)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return (random() & 1) ? static_cast<char>(c ^ 0x20) : c;
    return c;
}

// Shift_JIS-like text: two-byte characters (lead 0x81..0x9F or 0xE0..0xEF, trail 0x40..0xFC without 0x7F,
// so trail bytes include 'I', 'i' and '@'), with some ASCII words between them.
inline void AppendJapaneseText(std::string& out, std::size_t bytes, std::mt19937& random)
{
    const std::size_t end = out.size() + bytes;
    while (out.size() + 1 < end) {
        if (random() % 8 == 0) {
            out += " NHK ";
            continue;
        }
        const unsigned leadPick = static_cast<unsigned>(random() % 47);
        const unsigned lead = leadPick < 31 ? 0x81 + leadPick : 0xE0 + (leadPick - 31);
        unsigned trail = 0x40 + static_cast<unsigned>(random() % 188);
        if (trail >= 0x7F)
            ++trail;
        out.push_back(static_cast<char>(lead));
        out.push_back(static_cast<char>(trail));
    }
}

// A slot page as the listings site serves it: head with meta tags, navigation with images, the form with
// the listing table (a header row of channel logos, then rows of programme cells, one hour cell per hour)
// and a footer. About `targetBytes` long.
inline std::string RealisticSlotPage(int startHour, std::size_t targetBytes = 100 * 1024, std::uint32_t seed = 5)
{
    std::mt19937 random(seed);
    std::string page;
    page.reserve(targetBytes + 4096);
    page += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html lang=\"ja\">\r\n<head>\r\n";
    page += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\r\n";
    page += "<meta name=\"keywords\" content=\"";
    AppendJapaneseText(page, 60, random);
    page += "\">\r\n<title>";
    AppendJapaneseText(page, 40, random);
    page += "</title>\r\n<link rel=\"stylesheet\" href=\"/css/tv.css\" type=\"text/css\">\r\n";
    page += "<script type=\"text/javascript\">function openWin(u){window.open(u,'sub','width=480,height=600');}"
            "</script>\r\n</head>\r\n<body bgcolor=\"#ffffff\" leftmargin=0 topmargin=0>\r\n";
    for (int i = 0; i < 24; ++i) {
        page += "<a href=\"/area/list" + std::to_string(i) + ".html\"><img src=\"/images/nav/btn" + std::to_string(i)
            + ".gif\" width=\"80\" height=\"20\" border=\"0\" alt=\"";
        AppendJapaneseText(page, 8, random);
        page += "\"></a>\r\n";
    }
    page += "<form name=\"your_station\">\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"1\" width=\"1200\">\r\n";
    page += "<tr><td width=\"30\">&nbsp;</td>";
    constexpr int kChannels = 8;
    for (int c = 0; c < kChannels; ++c)
        page += "<td align=\"center\" bgcolor=\"#ccccff\"><img src=\"/images/ch/ch" + std::to_string(c + 1)
            + ".gif\" width=\"60\" height=\"20\"></td>";
    page += "</tr>\r\n";

    const std::size_t footerBytes = 1500;
    int hour = startHour;
    int minute = 0;
    while (page.size() + footerBytes < targetBytes) {
        if (minute == 0)
            page += "<tr><td align=\"center\">" + std::to_string(hour) + "</td>";
        else
            page += "<tr>";
        for (int c = 0; c < kChannels; ++c) {
            if (random() % 3 != 0)
                continue;
            page += "<td valign=\"top\" bgcolor=\"#ffffff\"><span class=\"time\">" + std::to_string(hour % 24) + ":"
                + (minute < 10 ? "0" : "") + std::to_string(minute) + "</span> <a href=\"javascript:openWin('/prog/"
                + std::to_string(random() % 100000) + ".html')\">";
            AppendJapaneseText(page, 20 + random() % 30, random);
            page += "</a>";
            if (random() % 2 == 0)
                page += "<img src=\"/images/mark/" + std::string(random() % 2 ? "new" : "ji") + ".gif\" width=\"14\" height=\"14\">";
            page += "<br>";
            AppendJapaneseText(page, 40 + random() % 120, random);
            page += "</td>";
        }
        page += "</tr>\r\n";
        minute += 5;
        if (minute == 60) {
            minute = 0;
            ++hour;
        }
    }
    page += "</table>\r\n</form>\r\n<div class=\"footer\">";
    AppendJapaneseText(page, 200, random);
    page += "<img src=\"/images/common/copyright.gif\"></div>\r\n</body>\r\n</html>\r\n";
    return page;
}

// Random pages built from pieces of the markers: whole markers and cut-off ones, in random letter case,
// with zero bytes, quotes, slashes, digits and other bytes between them.
inline std::string RandomMarkerSoup(std::mt19937& random, std::size_t maxPieces)
{
    static constexpr std::string_view kPieces[] = {
        "<META", "<form name=\"your_station\">", "<tr>", "</tr>", "</form>", "<tr><td align=\"center\">",
        "IMG SRC=", "IMG SRC=\"/", "<img src=\"/images/a/b.gif\">", "<img src=\"pic.gif\">", "IMG  SRC=",
        "<tr><td align='center'>", "<td>", "</td>", "<", ">", "\"", "/", "I", "i", "5", "12", "x", " ", "="};
    std::string page;
    const std::size_t pieces = random() % (maxPieces + 1);
    for (std::size_t i = 0; i < pieces; ++i) {
        const unsigned pick = static_cast<unsigned>(random() % 40);
        if (pick < std::size(kPieces)) {
            std::string_view piece = kPieces[pick];
            if (random() % 6 == 0)
                piece = piece.substr(0, random() % piece.size());  // a marker cut short
            for (char c : piece)
                page.push_back(RandomCase(c, random));
        } else if (pick < 33) {
            page.push_back('\0');
        } else {
            const std::size_t run = 1 + random() % 30;
            for (std::size_t k = 0; k < run; ++k)
                page.push_back(static_cast<char>(random() % 256));
        }
    }
    return page;
}

// A random soup with the cut's markers spread through it in their order, so that every state of the cut
// is reached; each marker may be left out.
inline std::string RandomStructuredPage(std::mt19937& random, std::size_t maxPieces)
{
    static constexpr std::string_view kOrder[] = {"<META", "<form name=\"your_station\">", "<tr>", "</tr>", "</form>"};
    std::string page = RandomMarkerSoup(random, maxPieces);
    for (std::string_view marker : kOrder) {
        if (random() % 8 != 0)
            for (char c : marker)
                page.push_back(RandomCase(c, random));
        page += RandomMarkerSoup(random, maxPieces);
    }
    return page;
}

}  // namespace sorenta::samples
