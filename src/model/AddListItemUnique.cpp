#include "model/AddListItemUnique.h"

#include <algorithm>

namespace sorenta {

namespace {

unsigned char Fold(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    return true;
}

bool AddListItemUnique(std::vector<std::string>& sortedList, std::string_view text)
{
    // Entries that begin with text sort at or after text, before anything greater than text's prefix
    // range, so the search starts at the lower bound.
    auto it = std::lower_bound(sortedList.begin(), sortedList.end(), text,
                               [](const std::string& entry, std::string_view t) { return LessIgnoringCase(entry, t); });
    if (it != sortedList.end() && StartsWithIgnoringCase(*it, text))
        return false;
    // Equal keys (differing only in case) go after the existing ones, as a list box files them.
    auto position = std::upper_bound(sortedList.begin(), sortedList.end(), text,
                                     [](std::string_view t, const std::string& entry) { return LessIgnoringCase(t, entry); });
    sortedList.insert(position, std::string(text));
    return true;
}

}  // namespace sorenta
