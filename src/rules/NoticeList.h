#pragma once

#include "programmes/Programme.h"
#include "rules/RuleCheck.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The hits that the keyword rules found, newest last, each with whether the user has seen it: what the
// window's 通知 list shows. Kept in the program folder, so the hits of a command-line import (the daily
// timer) wait there for the window. Every writer takes the list's lock and replaces the file whole,
// so the window and any number of command-line runs may add to it at once; readers need no lock.
inline constexpr std::string_view kNoticeListFileName = "notices.txt";
// The list keeps the newest hits up to this many; older ones are dropped as new ones come.
inline constexpr std::size_t kNoticeListLimit = 500;

struct ListedHit {
    // The programme as the list keeps it: neither description nor marks.
    Programme programme;
    std::string ruleText;  // the text of the rule that found it
    DateTime found;
    bool seen = false;
};

std::vector<ListedHit> ReadNoticeList(const std::filesystem::path& programFolder);

std::size_t CountUnseen(const std::vector<ListedHit>& list);

// Adds the hits (unseen, found at `found`) after those listed; a programme listed already keeps its
// entry. `rules` are those the hits' rule indices point into. False when the list could not be written.
bool AddToNoticeList(const std::filesystem::path& programFolder, const std::vector<RuleHit>& hits,
                     const std::vector<StoredRule>& rules, const DateTime& found);

// Marks the listed programme of that identity (HitIdentity) seen, or every listed one.
bool MarkNoticeSeen(const std::filesystem::path& programFolder, const std::string& identity);
bool MarkAllNoticesSeen(const std::filesystem::path& programFolder);

}  // namespace sorenta
