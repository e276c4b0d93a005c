/*
 * Runs the keyword rules over the stored programmes, adds the new hits to the notice list and then
 * hands one summary of them to the caller's notifier. A failed write is reported in the result and
 * does not stop the later steps.
 */
#include "viewer/ImportRuleCheck.h"

#include "model/ViewerState.h"
#include "programmes/StoredProgrammes.h"
#include "rules/HitNotice.h"
#include "rules/NoticeList.h"
#include "rules/RuleBook.h"
#include "rules/RuleCheck.h"

namespace sorenta {

ImportRuleCheck CheckRulesAfterImport(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                      const DateTime& now, const DesktopNotifier& notify)
{
    ImportRuleCheck result;
    const std::vector<StoredRule> rules = ReadKeywordRules(settings);
    // Without rules no page is read; the result keeps its defaults of 0 hits and both flags true.
    if (rules.empty())
        return result;
    const Date today = BroadcastHourAt(now).day;
    const RuleCheck check = CheckRules(
        programFolder, rules,
        [&](const std::function<void(const Programme&)>& visit) {
            ForEachStoredProgramme(programFolder, settings, {}, today, std::nullopt, visit);
        },
        now, false);
    result.newHits = check.hits.size();
    result.remembered = check.remembered;
    result.listed = AddToNoticeList(programFolder, check.hits, rules, now);
    if (!check.hits.empty() && notify) {
        // The window's list and counter show the hits whether or not a desktop takes the notice.
        const NoticeText notice = NoticeForHits(check.hits);
        // The notifier's outcome is not kept, so the result tells nothing of it.
        notify(notice.summary, notice.body);
    }
    return result;
}

}  // namespace sorenta
