/*
 * Reports how an import ended. A failed run goes straight to a desktop notice; otherwise the
 * keyword rules are checked against the stored programmes, the hits go to the notice list, are
 * printed, and share one desktop notice. Trouble on the way only puts a line on the error stream,
 * because nothing here returns a status to the caller.
 */
#include "app/cli/ImportNotices.h"

#include "app/cli/StoredProgrammes.h"
#include "desktop/DesktopNotice.h"
#include "rules/HitNotice.h"
#include "rules/NoticeList.h"
#include "rules/RuleBook.h"

#include <ostream>

namespace sorenta::cli {

namespace {

void Show(CliContext& context, const NoticeText& notice)
{
    const NoticeOutcome outcome = ShowDesktopNotice(notice.summary, notice.body);
    switch (outcome.delivery) {
    case NoticeDelivery::Shown:
        return;
    case NoticeDelivery::NoSessionBus:
        context.err << "通知: デスクトップには届きませんでした (セッションバスがありません)\n";
        return;
    case NoticeDelivery::Failed:
        context.err << "通知: デスクトップには届きませんでした: " << outcome.problem << "\n";
        return;
    }
}

}  // namespace

void AnnounceImportEnd(CliContext& context, bool failed, const std::string& failure)
{
    if (failed) {
        Show(context, NoticeForFailedImport(failure));
        return;
    }
    // Without keyword rules there is nothing to match, so neither the check nor the notice list is
    // touched.
    const std::vector<StoredRule> rules = ReadKeywordRules(context.settings);
    if (rules.empty())
        return;
    // One reading of the clock serves both the check and the list, so they agree on the moment.
    const DateTime now = context.clock.Now();
    const RuleCheck check = CheckRules(context.programFolder, rules, StoredProgrammesFrom(context), now, false);
    if (!check.remembered)
        context.err << "通知済みの番組を記録できませんでした: " << context.programFolder.string() << '\n';
    // The window's 通知 list shows them when the program is opened later.
    if (!AddToNoticeList(context.programFolder, check.hits, rules, now))
        context.err << "通知の一覧に書けませんでした: " << context.programFolder.string() << '\n';
    if (check.hits.empty())
        return;
    const NoticeText notice = NoticeForHits(check.hits);
    context.out << "通知: " << notice.summary << '\n';
    for (const RuleHit& hit : check.hits)
        context.out << ProgrammeLine(hit.programme) << '\n';
    // The hits are pushed out before the desktop is tried, so they are printed even when the
    // notice cannot be delivered.
    context.out.flush();
    Show(context, notice);
}

}  // namespace sorenta::cli
