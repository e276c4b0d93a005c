#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta {

// A calendar date without time of day.
struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;

    auto operator<=>(const Date&) const = default;

    // The date n days later (n may be negative).
    Date AddDays(int n) const;
    // Sunday = 1 .. Saturday = 7.
    int Weekday() const;
    // The fixed text form yyyy/mm/dd, which sorts as the dates do and reads back unchanged.
    std::string ToText() const;

    static bool IsValid(int year, int month, int day);
};

// Reads yyyy/mm/dd, also yyyy/m/d; nothing else. An impossible date (2003/02/30) gives nothing.
std::optional<Date> ParseDate(std::string_view text);

// A moment: the calendar date and the clock hour 0..23 (minutes are never needed).
struct DateTime {
    Date date;
    int hour = 0;
    int minute = 0;
};

}  // namespace sorenta
