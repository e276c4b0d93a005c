/*
 * Does calendar arithmetic by turning a date into a count of days and back, and converts dates to
 * and from slash-separated text. ParseDate reads the fields from left to right with ReadNumber,
 * which moves a shared position, and IsValid has the last word before a Date is made.
 */
#include "model/Date.h"

#include <chrono>
#include <cstdio>

namespace sorenta {

namespace {

std::chrono::sys_days ToSysDays(const Date& d)
{
    return std::chrono::sys_days{std::chrono::year{d.year} / std::chrono::month{static_cast<unsigned>(d.month)}
                                 / std::chrono::day{static_cast<unsigned>(d.day)}};
}

Date FromSysDays(std::chrono::sys_days days)
{
    const std::chrono::year_month_day ymd{days};
    return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Stops after maxDigits even when more digits follow, leaving them for the caller's separator
// check: in "20031/1/1" the year reads as 2003 and the next character, 1, is not a slash.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits, int& value)
{
    std::size_t digits = 0;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

}  // namespace

Date Date::AddDays(int n) const
{
    // Counting in days carries over month and year ends: 2003/02/28 plus 1 gives 2003/03/01.
    return FromSysDays(ToSysDays(*this) + std::chrono::days{n});
}

int Date::Weekday() const
{
    return static_cast<int>(std::chrono::weekday{ToSysDays(*this)}.c_encoding()) + 1;
}

std::string Date::ToText() const
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", year, month, day);
    return buffer;
}

bool Date::IsValid(int y, int m, int d)
{
    // The range check comes first because the chrono month and day types hold small values only;
    // ok() then rejects days the month lacks.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    return std::chrono::year_month_day{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)}
                                       / std::chrono::day{static_cast<unsigned>(d)}}
        .ok();
}

std::optional<Date> ParseDate(std::string_view text)
{
    std::size_t pos = 0;
    int y = 0;
    int m = 0;
    int d = 0;
    if (!ReadNumber(text, pos, 4, 4, y) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, d) || pos != text.size())
        return std::nullopt;
    if (!Date::IsValid(y, m, d))
        return std::nullopt;
    return Date{y, m, d};
}

}  // namespace sorenta
