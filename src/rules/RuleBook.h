#pragma once

#include "model/SettingsFile.h"
#include "rules/KeywordRule.h"

#include <optional>
#include <string>
#include <vector>

namespace sorenta {

// The keyword rules of the settings file, in the order they were added. Each lives under a key of
// its own in the rules section, so that the window and any number of command-line runs may add and
// remove rules at once without losing one another's.
struct StoredRule {
    std::string key;
    KeywordRule rule;
};

std::vector<StoredRule> ReadKeywordRules(const SettingsFile& settings);

enum class RuleWrite { Done, TooLong, Failed };

// Adds the rule under a new key; TooLong when its stored form does not fit a settings value.
RuleWrite AddKeywordRule(const SettingsFile& settings, const KeywordRule& rule);
// Replaces the rule stored under the key.
RuleWrite ReplaceKeywordRule(const SettingsFile& settings, const std::string& key, const KeywordRule& rule);
bool RemoveKeywordRule(const SettingsFile& settings, const std::string& key);

}  // namespace sorenta
