#include "model/AddListItemUnique.h"

#include "text/AsciiText.h"

#include <algorithm>

namespace sorenta {

bool AddListItemUnique(std::vector<std::string>& sortedList, std::string_view text)
{
    // Entries that begin with text sort at or after text, before anything greater than text's prefix
    // range, so the search starts at the lower bound.
    auto it = std::lower_bound(sortedList.begin(), sortedList.end(), text,
                               [](const std::string& entry, std::string_view t) { return LessIgnoringAsciiCase(entry, t); });
    if (it != sortedList.end() && StartsWithIgnoringAsciiCase(*it, text))
        return false;
    // Equal keys (differing only in case) go after the existing ones, as a list box files them.
    auto position = std::upper_bound(sortedList.begin(), sortedList.end(), text,
                                     [](std::string_view t, const std::string& entry) { return LessIgnoringAsciiCase(t, entry); });
    sortedList.insert(position, std::string(text));
    return true;
}

}  // namespace sorenta
