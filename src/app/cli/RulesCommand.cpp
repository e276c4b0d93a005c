// rules: the keyword rules (list, add, remove) and their check against the stored programmes.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/CommandHandlers.h"
#include "app/cli/StoredProgrammes.h"
#include "model/SearchText.h"
#include "rules/NoticeList.h"
#include "rules/RuleBook.h"
#include "rules/RuleCheck.h"

#include <ostream>

namespace sorenta::cli {

namespace {

constexpr const char* kRulesUsage = "rules list | add TEXT [--region N] [--channel NAME] [--days 月火...] "
                                    "[--between HH:MM-HH:MM] | remove N | check [--all]";

// The printed number is the rule's position counted from 1, the same number RemoveRule takes. An
// empty list gives status 1.
int ListRules(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() > 1)
        throw UsageError("rules list は引数を取りません");
    const std::vector<StoredRule> rules = ReadKeywordRules(context.settings);
    for (std::size_t i = 0; i < rules.size(); ++i)
        context.out << (i + 1) << '\t' << DescribeRule(rules[i].rule) << '\n';
    return rules.empty() ? 1 : 0;
}

// Returns the value after the option at `i` and moves `i` onto it, so the caller's loop goes on
// with the argument after the value.
std::string OptionValue(const Arguments& arguments, std::size_t& i)
{
    if (i + 1 >= arguments.size())
        throw UsageError(arguments[i] + " には値を指定してください");
    return arguments[++i];
}

// Builds a rule from the arguments after the verb; options and TEXT may come in any order.
// Repeated --region options add up, while a repeated --channel, --days or --between replaces the
// earlier one.
KeywordRule ParseRule(const Arguments& arguments)
{
    KeywordRule rule;
    bool haveText = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--region") {
            const int region = ParseRegionArgument(OptionValue(arguments, i));
            // Zero is refused so that it never enters the rule's regions; leaving --region out
            // keeps that list empty.
            if (region == 0)
                throw UsageError("--region は 1..47 です");
            rule.regions.push_back(region);
        } else if (argument == "--channel") {
            rule.channel = OptionValue(arguments, i);
        } else if (argument == "--days") {
            const std::string value = OptionValue(arguments, i);
            const std::optional<unsigned> days = ParseWeekdays(value);
            // Refuses both text that cannot be parsed and text that names no day at all.
            if (!days || *days == 0)
                throw UsageError("--days は曜日の字 (日月火水木金土) です: " + value);
            rule.weekdays = *days;
        } else if (argument == "--between") {
            const std::string value = OptionValue(arguments, i);
            const std::optional<std::pair<int, int>> range = ParseTimeRange(value);
            if (!range)
                throw UsageError("--between は HH:MM-HH:MM です: " + value);
            // Unpacks the pair into the two minute fields in one assignment.
            std::tie(rule.fromMinute, rule.toMinute) = *range;
        } else if (argument.starts_with("--")) {
            // A TEXT beginning with "--" therefore cannot be given here.
            throw UsageError("rules: 不明なオプションです: " + argument);
        } else if (haveText) {
            throw UsageError("rules add の TEXT は一つです (空白を含むなら引用符で囲んでください)");
        } else {
            rule.text = argument;
            // A flag rather than a test for empty text, so that an empty first TEXT still counts
            // and a second one is refused.
            haveText = true;
        }
    }
    // The text is tested in its folded form, so one that folds to nothing is refused even though
    // it was typed.
    if (!haveText || FoldQuery(rule.text).empty())
        throw UsageError("rules add には空白でない TEXT が必要です");
    return rule;
}

int AddRule(CliContext& context, const Arguments& arguments)
{
    const KeywordRule rule = ParseRule(arguments);
    // A rule that is too long is the user's argument to change, so it ends as a usage error with
    // status 2; a failed write falls through to the message below and status 1.
    switch (AddKeywordRule(context.settings, rule)) {
    case RuleWrite::Done:
        context.out << "追加しました: " << DescribeRule(rule) << '\n';
        return 0;
    case RuleWrite::TooLong:
        throw UsageError("条件が長すぎます (設定ファイルの一項目に収まりません)");
    case RuleWrite::Failed:
        break;
    }
    context.err << "設定ファイルに書けませんでした: " << context.settings.Path().string() << '\n';
    return 1;
}

// Turns the number shown by ListRules into the rule's key by reading the rules again, then removes
// by key. The number thus refers to the list as it is now: after removing rule 2, the former rule
// 3 is number 2.
int RemoveRule(CliContext& context, const Arguments& arguments)
{
    if (arguments.size() != 2)
        throw UsageError("rules remove には番号 N が一つ必要です");
    const int number = ParseIntArgument(arguments[1], "N");
    const std::vector<StoredRule> rules = ReadKeywordRules(context.settings);
    // The lower bound is tested on the int first; 0 would otherwise pass the size test and lead to
    // index -1.
    if (number < 1 || static_cast<std::size_t>(number) > rules.size())
        throw UsageError("その番号の条件はありません: " + arguments[1] + " (rules list で確かめてください)");
    // Refers to the list read above, not to the settings, so the rule can still be described after
    // its removal.
    const StoredRule& removed = rules[static_cast<std::size_t>(number - 1)];
    if (!RemoveKeywordRule(context.settings, removed.key)) {
        context.err << "設定ファイルに書けませんでした: " << context.settings.Path().string() << '\n';
        return 1;
    }
    context.out << "削除しました: " << DescribeRule(removed.rule) << '\n';
    return 0;
}

int CheckRulesCommand(CliContext& context, const Arguments& arguments)
{
    bool all = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != "--all")
            throw UsageError("rules: 不明なオプションです: " + arguments[i]);
        all = true;
    }
    const std::vector<StoredRule> rules = ReadKeywordRules(context.settings);
    // Read once, so that the check and the notice list work with the same moment.
    const DateTime now = context.clock.Now();
    const RuleCheck check = CheckRules(context.programFolder, rules, StoredProgrammesFrom(context), now, all);
    for (const RuleHit& hit : check.hits)
        context.out << ProgrammeLine(hit.programme) << '\n';
    // The hits are already printed by now, so a failure to remember them is only reported and does
    // not change the status.
    if (!check.remembered)
        context.err << "通知済みの番組を記録できませんでした: " << context.programFolder.string() << '\n';
    // A hit announced here is announced nowhere else: the window's 通知 list gets the new ones.
    std::vector<RuleHit> fresh;
    // The hits can include ones that are not new; those are printed above but not added to the
    // list again.
    for (const RuleHit& hit : check.hits)
        if (hit.isNew)
            fresh.push_back(hit);
    if (!AddToNoticeList(context.programFolder, fresh, rules, now))
        context.err << "通知の一覧に書けませんでした: " << context.programFolder.string() << '\n';
    // Status 0 means there were hits, whether new or not.
    return check.hits.empty() ? 1 : 0;
}

}  // namespace

// Picks the handler by the first word. Handlers get the whole argument list, verb included, which
// is why their own arguments start at index 1.
int RunRules(CliContext& context, const Arguments& arguments)
{
    if (arguments.empty())
        throw UsageError(std::string("使い方: ") + kRulesUsage);
    const std::string& verb = arguments[0];
    if (verb == "list")
        return ListRules(context, arguments);
    if (verb == "add")
        return AddRule(context, arguments);
    if (verb == "remove")
        return RemoveRule(context, arguments);
    if (verb == "check")
        return CheckRulesCommand(context, arguments);
    throw UsageError("rules の後は list, add, remove, check のどれかです: " + verb);
}

}  // namespace sorenta::cli
