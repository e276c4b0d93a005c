/*
 * Finds the programmes that match the keyword rules and sorts out which were not announced before.
 * CheckRules wraps the caller's source in a filter for ended programmes, lets MatchRules collect
 * and order the hits, then compares them with the announced store under its lock and saves the new
 * ones.
 */
#include "rules/RuleCheck.h"

#include "rules/AnnouncedHits.h"

#include <algorithm>

namespace sorenta {

namespace {

// Announced programmes are forgotten a while after they started: the store keeps no older pages.
constexpr long long kRememberedMinutes = 45LL * 24 * 60;

// Region and then channel break ties between equal starts, which keeps the order steady.
bool StartsEarlier(const RuleHit& a, const RuleHit& b)
{
    const long long startA = MinutesSinceEpoch(a.programme.start);
    const long long startB = MinutesSinceEpoch(b.programme.start);
    if (startA != startB)
        return startA < startB;
    if (a.programme.region != b.programme.region)
        return a.programme.region < b.programme.region;
    return a.programme.channel < b.programme.channel;
}

}  // namespace

std::vector<RuleHit> MatchRules(const std::vector<StoredRule>& rules, const ProgrammeSource& programmes)
{
    std::vector<RuleHit> hits;
    if (rules.empty())
        return hits;
    programmes([&](const Programme& programme) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (RuleMatches(rules[i].rule, programme)) {
                // The return leaves the visitor for this programme, so a programme matching rules
                // 0 and 2 gives one hit, with index 0.
                hits.push_back({programme, i, false});
                return;
            }
        }
    });
    std::stable_sort(hits.begin(), hits.end(), StartsEarlier);
    return hits;
}

RuleCheck CheckRules(const std::filesystem::path& programFolder, const std::vector<StoredRule>& rules,
                     const ProgrammeSource& programmes, const DateTime& now, bool allHits)
{
    const long long nowMinute = MinutesSinceEpoch(now);
    RuleCheck check;
    std::vector<RuleHit> hits = MatchRules(rules, [&](const std::function<void(const Programme&)>& visit) {
        programmes([&](const Programme& programme) {
            // A programme that stops exactly at now counts as ended.
            if (MinutesSinceEpoch(programme.stop) > nowMinute)
                visit(programme);
        });
    });
    AnnouncedHits announced(programFolder);
    const bool locked = announced.Lock();
    for (RuleHit& hit : hits) {
        hit.isNew = !announced.Contains(hit.programme);
        if (hit.isNew) {
            ++check.newHits;
            announced.Add(hit.programme);
        }
    }
    // Without the lock nothing is saved and the result is false, though hits are still marked and
    // returned. With the lock and no new hits there is nothing to write, which counts as
    // remembered. The cutoff passed to Save lies 64,800 minutes back.
    check.remembered = locked && (check.newHits == 0 || announced.Save(nowMinute - kRememberedMinutes));
    for (RuleHit& hit : hits)
        if (allHits || hit.isNew)
            check.hits.push_back(std::move(hit));
    return check;
}

}  // namespace sorenta
