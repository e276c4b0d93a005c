#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// A list kept in ascending order with ASCII letter case ignored, as a sorted list box keeps it.
// Adds text unless an entry already begins with it (letter case ignored); returns whether it was added.
bool AddListItemUnique(std::vector<std::string>& sortedList, std::string_view text);

}  // namespace sorenta
