#pragma once

#include "model/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The program folder's small record files (announced.txt, notices.txt, reminders.txt) keep one record
// a line, its fields separated by tabs; moments are written yyyymmddHHMM, dates yyyymmdd.

// The text as a field: tabs and line breaks become blanks.
std::string FieldText(std::string_view text);
std::string MomentField(const DateTime& moment);
std::string DateField(const Date& date);

// Digits only (no sign, no blank); nothing when the field is anything else.
std::optional<int> NumberOfField(std::string_view field);
std::optional<Date> DateOfField(std::string_view field);
std::optional<DateTime> MomentOfField(std::string_view field);

// All the fields of a line, empty ones included.
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace sorenta
