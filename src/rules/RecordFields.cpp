/*
 * Turns texts, dates and moments into the tab-separated fields of a record line and reads them
 * back. Writers leave no tab inside a field, so SplitFields can cut a line at its tabs. The
 * readers build on one another: a moment is a date with hour and minute, a date is three numbers,
 * and a part that fails makes the whole field read as nothing.
 */
#include "rules/RecordFields.h"

#include <charconv>
#include <cstdio>

namespace sorenta {

std::string FieldText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string MomentField(const DateTime& moment)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", moment.date.year, moment.date.month, moment.date.day,
                  moment.hour, moment.minute);
    return text;
}

std::string DateField(const Date& date)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

std::optional<int> NumberOfField(std::string_view field)
{
    // from_chars would accept a leading minus sign, so "-5" has to be turned away here.
    if (field.empty() || field.front() < '0' || field.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    // Overflow sets the error; trailing characters, as in "12x", leave end short of the field's
    // end.
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return number;
}

std::optional<Date> DateOfField(std::string_view field)
{
    // The fixed length keeps the substr calls below in range.
    if (field.size() != 8)
        return std::nullopt;
    const std::optional<int> year = NumberOfField(field.substr(0, 4));
    const std::optional<int> month = NumberOfField(field.substr(4, 2));
    const std::optional<int> day = NumberOfField(field.substr(6, 2));
    if (!year || !month || !day || !Date::IsValid(*year, *month, *day))
        return std::nullopt;
    return Date{*year, *month, *day};
}

std::optional<DateTime> MomentOfField(std::string_view field)
{
    if (field.size() != 12)
        return std::nullopt;
    const std::optional<Date> date = DateOfField(field.substr(0, 8));
    const std::optional<int> hour = NumberOfField(field.substr(8, 2));
    const std::optional<int> minute = NumberOfField(field.substr(10, 2));
    if (!date || !hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return DateTime{*date, *hour, *minute};
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    // "a", tab, tab, "b" gives three fields, the middle one empty, and an empty line gives one
    // empty field. The views point into the caller's line, which must outlive them.
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace sorenta
