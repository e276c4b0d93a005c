#pragma once

#include "programmes/Programme.h"
#include "rules/RuleBook.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace sorenta {

struct RuleHit {
    Programme programme;
    std::size_t rule = 0;  // index into the rules matched
    bool isNew = false;    // not announced before this check
};

// Gives each programme of the store that a check looks at to the visitor.
using ProgrammeSource = std::function<void(const std::function<void(const Programme&)>& visit)>;

// The programmes that some rule matches, each once (with the first rule that matches), by start.
std::vector<RuleHit> MatchRules(const std::vector<StoredRule>& rules, const ProgrammeSource& programmes);

struct RuleCheck {
    std::vector<RuleHit> hits;  // the new ones, or all when all were asked for
    std::size_t newHits = 0;
    bool remembered = true;     // false when the announced programmes could not be written
};

// Matches the rules against the programmes that have not ended at `now`, marks the hits never
// announced before as new and remembers them in the program folder.
RuleCheck CheckRules(const std::filesystem::path& programFolder, const std::vector<StoredRule>& rules,
                     const ProgrammeSource& programmes, const DateTime& now, bool allHits);

}  // namespace sorenta
