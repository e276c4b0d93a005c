#include "import/RewriteSlotPage.h"

#include <cstddef>

namespace sorenta {

namespace {

constexpr std::string_view kHeadEnd = "<META";
constexpr std::string_view kFormStart = "<form name=\"your_station\">";
constexpr std::string_view kRowStart = "<tr>";
constexpr std::string_view kRowEnd = "</tr>";
constexpr std::string_view kFormEnd = "</form>";
constexpr std::string_view kHourCell = "<tr><td align=\"center\">";
constexpr std::string_view kImage = "IMG SRC=";

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The marker matches at p when every byte exists and equals the marker's, ASCII case folded.
bool MatchesAt(std::string_view buffer, std::size_t p, std::string_view marker)
{
    if (p + marker.size() > buffer.size())
        return false;
    for (std::size_t k = 0; k < marker.size(); ++k)
        if (Fold(buffer[p + k]) != Fold(marker[k]))
            return false;
    return true;
}

}  // namespace

RewrittenSlot RewriteSlotPage(std::string_view page, bool firstSlot)
{
    const std::size_t n = page.size();

    // Pass 1: cut. The cut buffer has the page's size; what is not written stays zero.
    std::string cut(n, '\0');
    std::size_t written = 0;
    int state = 1;
    bool copy = firstSlot;
    for (std::size_t p = 0; p < n; ++p) {
        if (state == 1 && MatchesAt(page, p, kHeadEnd)) {
            copy = false;
            state = 2;
        }
        if (state == 2 && MatchesAt(page, p, kFormStart)) {
            copy = true;
            state = 3;
        }
        if (state == 3 && MatchesAt(page, p, kRowStart)) {
            copy = false;
            state = 4;
            if (firstSlot) {
                copy = true;
                p += kRowStart.size();
            }
        }
        if (p >= n)
            break;
        if (state == 4 && MatchesAt(page, p, kRowEnd)) {
            copy = true;
            state = 5;
        }
        if (state == 5 && MatchesAt(page, p, kFormEnd)) {
            copy = false;
            state = 6;
        }
        if (copy)
            cut[written++] = page[p];
    }

    // Pass 2: anchors and images, over the whole cut buffer.
    RewrittenSlot result;
    result.section.reserve(written + written / 8);
    const std::string_view buffer(cut);
    auto byteAt = [&](std::size_t i) { return i < n ? buffer[i] : '\0'; };
    for (std::size_t p = 0; p < n; ++p) {
        if (MatchesAt(buffer, p, kHourCell)) {
            std::string hour(1, byteAt(p + 23));
            if (byteAt(p + 24) != '<')
                hour.push_back(byteAt(p + 24));
            result.section += kHourCell;
            result.section += "<A NAME=\"L";
            for (char c : hour)
                if (c != '\0')
                    result.section.push_back(c);
            result.section += "\">";
            p += kHourCell.size();
        }
        if (p < n && MatchesAt(buffer, p, kImage)) {
            const std::size_t start = p + 10;
            std::size_t end = start < n ? buffer.find('"', start) : std::string_view::npos;
            if (end == std::string_view::npos)
                end = n;
            const std::string_view path = start < end ? buffer.substr(start, end - start) : std::string_view();
            result.imagePaths.emplace_back(path);
            p = start + path.size();
            const std::size_t slash = path.rfind('/');
            const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
            result.section += "IMG SRC=\"../image/";
            result.section += file;
        }
        if (p < n && buffer[p] != '\0')
            result.section.push_back(buffer[p]);
    }
    return result;
}

}  // namespace sorenta
