/*
 * Picks out which of three series marks a programme carries, looking at its title and its list of
 * marks. The two sources are tested differently: an entry of the list must be the mark as a whole,
 * bare or bracketed, while a title may hold it anywhere but only in brackets.
 */
#include "programmes/SeriesMarks.h"

#include <array>
#include <string_view>

namespace sorenta {

namespace {

constexpr std::array<std::string_view, 3> kSeriesMarks{"新", "初", "終"};
// Brackets a site writes around a mark in text: ASCII, full-width and lenticular.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBrackets{{
    {"[", "]"}, {"［", "］"}, {"【", "】"}, {"(", ")"}, {"（", "）"}}};

bool IsMark(std::string_view text, std::string_view mark)
{
    if (text == mark)
        return true;
    // The size test leaves no room for other text, and both brackets must come from the same pair.
    for (const auto& [open, close] : kBrackets)
        if (text.size() == open.size() + mark.size() + close.size() && text.starts_with(open)
            && text.substr(open.size(), mark.size()) == mark && text.ends_with(close))
            return true;
    return false;
}

// A bare mark does not count, since 新 also occurs inside ordinary words such as 新聞.
bool TitleWrites(std::string_view title, std::string_view mark)
{
    for (const auto& [open, close] : kBrackets) {
        const std::string bracketed = std::string(open) + std::string(mark) + std::string(close);
        if (title.find(bracketed) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> SeriesMarks(const Programme& programme)
{
    std::vector<std::string> found;
    // The outer loop runs over the marks, which fixes the result's order and adds each at most
    // once.
    for (const std::string_view mark : kSeriesMarks) {
        bool carried = TitleWrites(programme.title, mark);
        for (const std::string& alt : programme.marks)
            carried = carried || IsMark(alt, mark);
        if (carried)
            found.emplace_back(mark);
    }
    return found;
}

}  // namespace sorenta
