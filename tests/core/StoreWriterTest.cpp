/*
 * Checks that StoreWriter runs the jobs given to Add in order, treats a returned text or an
 * exception as a failure, and drops the jobs after it. Add returns the job's index, Finish the
 * failure text, and destroying the writer completes what is still queued.
 */
#include "import/StoreWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sorenta {
namespace {

TEST(StoreWriter, RunsJobsInOrderAndDropsThoseAfterAFailure)
{
    struct Case {
        const char* name;
        bool throws;  // the second job throws instead of reporting
    };
    for (const Case& c : {Case{"reports", false}, Case{"throws", true}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> woken{0};
        // Filled by the jobs without a lock, so it is read only after Finish.
        std::vector<int> ran;
        auto writer = std::make_unique<StoreWriter>([&] { ++woken; });
        EXPECT_EQ(writer->Add([&] { ran.push_back(0); return std::string(); }), 0u);
        EXPECT_EQ(writer->Add([&]() -> std::string {
            ran.push_back(1);
            if (c.throws)
                throw std::runtime_error("disk gone");
            return "page: cannot be written";
        }), 1u);
        EXPECT_EQ(writer->Add([&] { ran.push_back(2); return std::string(); }), 2u);
        const std::string failure = writer->Finish();
        EXPECT_NE(failure.find(c.throws ? "disk gone" : "page: cannot be written"), std::string::npos) << failure;
        EXPECT_TRUE(writer->Failed());
        EXPECT_EQ(ran, (std::vector<int>{0, 1}));
        // The dropped third job still counts as done and still triggers onJobDone, so someone
        // counting jobs reaches the total.
        EXPECT_EQ(writer->Done(), 3u);
        writer.reset();  // the last call of onJobDone may follow Finish
        EXPECT_EQ(woken.load(), 3);
    }
}

TEST(StoreWriter, FinishesWhatWasGivenBeforeItGoes)
{
    // Declared outside the block because jobs may still write to it while the writer is being
    // destroyed.
    std::vector<int> ran;
    {
        StoreWriter writer;
        for (int i = 0; i < 50; ++i)
            writer.Add([&ran, i] { ran.push_back(i); return std::string(); });
    }
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace sorenta
