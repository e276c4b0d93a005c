/*
 * Drives the rules commands against a temporary home folder and checks exit status, printed text
 * and the rules left in the settings. Calls that follow one another run inside the test process,
 * while the concurrent adds start real programs that share one home. Status 1 stands for an empty
 * list and 2 for a usage error.
 */
#include "model/SettingsFile.h"
#include "rules/RuleBook.h"
#include "support/RunCliInProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace sorenta {
namespace {

struct RulesCli {
    TempFolder home;
    ProcessResult Run(std::vector<std::string> arguments)
    {
        // The home folder and the command group go in front, so {"list"} runs as --home, the
        // folder, rules, list.
        arguments.insert(arguments.begin(), {"--home", home.path().string(), "rules"});
        return RunCliInProcess(arguments);
    }
};

TEST(RulesCliTest, AddListRemove)
{
    RulesCli cli;
    EXPECT_EQ(cli.Run({"list"}).status, 1);
    EXPECT_EQ(cli.Run({"add", "大河ドラマ", "--region", "8", "--channel", "NHK", "--days", "日", "--between",
                       "20:00-21:00"})
                  .status,
              0);
    EXPECT_EQ(cli.Run({"add", "相撲"}).status, 0);
    ProcessResult list = cli.Run({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "1\t「大河ドラマ」 地域:東京 局:NHK 曜日:日 時刻:20:00-21:00\n2\t「相撲」\n");

    // Rules are removed by their place in the list and the rest move up: 相撲 goes from 2 to 1.
    const ProcessResult removed = cli.Run({"remove", "1"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(cli.Run({"list"}).out, "1\t「相撲」\n");
}

TEST(RulesCliTest, UsageErrors)
{
    RulesCli cli;
    // With one rule stored, "remove 2" is just out of range, and the list at the end shows that no
    // refused command changed anything.
    ASSERT_EQ(cli.Run({"add", "x"}).status, 0);
    const std::vector<std::vector<std::string>> bad{
        {},
        {"drop"},
        {"add"},
        {"add", "  "},
        {"add", "x", "y"},
        {"add", "x", "--region"},
        {"add", "x", "--region", "0"},
        {"add", "x", "--region", "48"},
        {"add", "x", "--days", "Mon"},
        {"add", "x", "--between", "20-21"},
        {"add", "x", "--colour", "red"},
        {"add", std::string(300, 'x')},
        {"remove"},
        {"remove", "2"},
        {"remove", "one"},
        {"check", "--new"},
        {"list", "x"},
    };
    for (const auto& arguments : bad) {
        const ProcessResult result = cli.Run(arguments);
        EXPECT_EQ(result.status, 2) << (arguments.empty() ? "(none)" : arguments[0] + " ...");
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(cli.Run({"list"}).out, "1\t「x」\n");
}

TEST(RulesCliTest, ConcurrentAddsFromEightProcessesLoseNothing)
{
    TempFolder home;
    std::vector<std::thread> runs;
    // Each thread writes its own element, so no lock is needed; a status that was not set stays -1
    // and fails the check.
    std::vector<int> statuses(8, -1);
    for (int i = 0; i < 8; ++i)
        runs.emplace_back([&, i] {
            statuses[static_cast<std::size_t>(i)] =
                RunProgram("getsorenta-cli", {"--home", home.path().string(), "rules", "add", "番組" + std::to_string(i)})
                    .status;
        });
    for (std::thread& run : runs)
        run.join();
    for (int status : statuses)
        EXPECT_EQ(status, 0);
    const std::vector<StoredRule> rules = ReadKeywordRules(SettingsFile(SettingsFilePath(home.path())));
    std::set<std::string> texts;
    for (const StoredRule& stored : rules)
        texts.insert(stored.rule.text);
    // Eight distinct texts show that no add was lost, and eight rules in total that none was
    // stored twice.
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_EQ(rules.size(), 8u);
}

}  // namespace
}  // namespace sorenta
