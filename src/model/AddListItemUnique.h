#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// A list kept in ascending order with ASCII letter case ignored, as a sorted list box keeps it.
// Adds text unless an entry already begins with it (letter case ignored); returns whether it was added.
bool AddListItemUnique(std::vector<std::string>& sortedList, std::string_view text);

// ASCII case-insensitive ordering, the order of a sorted list.
bool LessIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace sorenta
