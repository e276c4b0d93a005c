/*
 * Stores keyword rules as encoded text values in the rules section of the settings file. Adding
 * and replacing share one Write, which checks the length before touching the file; they differ in
 * whether the key is new or given by the caller.
 */
#include "rules/RuleBook.h"

#include "model/SettingsKeys.h"
#include "text/CodePage932.h"

#include <random>

namespace sorenta {

namespace {

// A settings value is read back up to 255 bytes of code page 932.
constexpr std::size_t kLongestValue = 255;
constexpr std::string_view kRuleKeyPrefix = "rule-";

std::string NewRuleKey()
{
    // One generator per thread, seeded on first use, so no lock is needed. The key is the prefix
    // and 16 hex digits.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return std::string(kRuleKeyPrefix) + text;
}

RuleWrite Write(const SettingsFile& settings, const std::string& key, const KeywordRule& rule)
{
    const std::string value = EncodeRule(rule);
    // Measured after conversion, because the limit counts code page 932 bytes: 100 full-width kana
    // take 300 bytes in UTF-8 but 200 here.
    if (Utf8ToCp932(value).size() > kLongestValue)
        return RuleWrite::TooLong;
    return settings.WriteIniString(kRulesSection, key, value) ? RuleWrite::Done : RuleWrite::Failed;
}

}  // namespace

std::vector<StoredRule> ReadKeywordRules(const SettingsFile& settings)
{
    std::vector<StoredRule> rules;
    for (const std::string& key : settings.ReadIniKeys(kRulesSection)) {
        if (!key.starts_with(kRuleKeyPrefix))
            continue;
        // A value that does not decode is left out of the list but stays in the file.
        if (std::optional<KeywordRule> rule = DecodeRule(settings.ReadIniString(kRulesSection, key, "")))
            rules.push_back({key, std::move(*rule)});
    }
    return rules;
}

RuleWrite AddKeywordRule(const SettingsFile& settings, const KeywordRule& rule)
{
    return Write(settings, NewRuleKey(), rule);
}

RuleWrite ReplaceKeywordRule(const SettingsFile& settings, const std::string& key, const KeywordRule& rule)
{
    return Write(settings, key, rule);
}

bool RemoveKeywordRule(const SettingsFile& settings, const std::string& key)
{
    return settings.DeleteIniKey(kRulesSection, key);
}

}  // namespace sorenta
