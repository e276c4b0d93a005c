/*
 * Checks two ways of sharing numbered work among threads: ParallelFor, whose steps run
 * independently, and ParallelMakeInOrder, which makes items on several threads but uses them one
 * by one in order. The tests count the steps with atomics, and force the critical overlap with a
 * promise instead of sleeping. Both functions must return or throw only after their workers are
 * done, because the callbacks refer to local variables of the test.
 */
#include "threads/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace sorenta::threads {
namespace {

TEST(ParallelFor, RunsEveryStepOnceOnAtMostTheThreadsAsked)
{
    // No steps, one step, fewer steps than threads, and far more.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        std::mutex mutex;
        std::set<unsigned> workers;
        ParallelFor(count, 4, [&](std::size_t index, unsigned worker) {
            ++runs[index];
            // Steps run at the same time, and a std::set may not be changed by two threads at
            // once. The run counters need no lock because they are atomic.
            const std::lock_guard lock(mutex);
            workers.insert(worker);
        });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        // An upper bound only: a quick worker may take several steps and leave none for another.
        EXPECT_LE(workers.size(), std::min<std::size_t>(count, 4));
        for (const unsigned worker : workers)
            EXPECT_LT(worker, 4u);
    }
}

// The failure reaches the caller once the steps still running have ended; on one thread no step starts
// after it.
TEST(ParallelFor, TheFirstFailureIsRethrownToTheCallerAfterTheOthersEnded)
{
    // Makes steps 0 and 1 overlap for certain: step 0 waits until step 1 is about to throw. This
    // needs both threads, for on a single one step 0 would wait forever.
    std::promise<void> thrown;
    std::shared_future<void> thrownSeen = thrown.get_future().share();
    std::atomic<bool> slowStepEnded{false};
    try {
        ParallelFor(100, 2, [&](std::size_t index, unsigned) {
            if (index == 0) {
                thrownSeen.wait();  // the other thread's step 1 throws meanwhile
                slowStepEnded = true;
            } else if (index == 1) {
                // Has to come before the throw, or step 0 would never be released and the call
                // would not end.
                thrown.set_value();
                throw std::runtime_error("cannot write page 1");
            }
        });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot write page 1");
    }
    // Step 0 sets this only after its wait, so finding it true here shows that the caller got the
    // exception after the slow step had ended.
    EXPECT_TRUE(slowStepEnded);

    // On one thread the steps after a failure do not run either.
    std::vector<std::size_t> ran;
    EXPECT_THROW(ParallelFor(5, 1,
                             [&](std::size_t index, unsigned) {
                                 ran.push_back(index);
                                 if (index == 2)
                                     throw std::bad_alloc();
                             }),
                 std::bad_alloc);
    // Steps 3 and 4 are missing, and a single thread takes the steps in index order.
    EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(ParallelMakeInOrder, UsesEveryItemInOrderWithOnlyAFewMadeAhead)
{
    constexpr std::size_t kCount = 500;
    constexpr std::size_t kAhead = 3;
    std::atomic<std::size_t> used{0};
    std::atomic<std::size_t> furthestAhead{0};
    // Chars rather than bools: std::vector<bool> packs its elements into shared words, so threads
    // marking neighbouring items would race.
    std::vector<char> made(kCount, 0);
    std::vector<std::size_t> order;
    ParallelMakeInOrder(
        kCount, 4, kAhead,
        [&](std::size_t index) {
            made[index] = 1;
            // The distance between the item being made and the number used so far. The min keeps
            // the unsigned subtraction from wrapping below zero.
            const std::size_t ahead = index - std::min(index, used.load());
            // Keeps the largest distance without a lock. A failed exchange loads the current value
            // into seen, and the loop goes on only while this distance is still larger.
            for (std::size_t seen = furthestAhead.load(); ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead);) {
            }
        },
        [&](std::size_t index) {
            EXPECT_TRUE(made[index]) << index;
            // There is no lock here, so the test relies on the use callback never running on two
            // threads at once.
            order.push_back(index);
            ++used;
            return true;
        });
    ASSERT_EQ(order.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(order[i], i);
    // With nothing used yet, items 0, 1 and 2 may be made, so the largest distance allowed is 2.
    EXPECT_LT(furthestAhead.load(), kAhead);
}

TEST(ParallelMakeInOrder, AUseThatSaysStopOrAFailureEndsTheLoop)
{
    // use says stop at item 10: nothing further ahead than the few allowed is made.
    std::atomic<std::size_t> madeCount{0};
    std::vector<std::size_t> usedItems;
    ParallelMakeInOrder(
        1000, 4, 2, [&](std::size_t) { ++madeCount; },
        [&](std::size_t index) {
            usedItems.push_back(index);
            return index < 10;
        });
    // Items 0 to 10: the item whose use returns false has itself been used. With two more made
    // ahead, at most 13 are made.
    EXPECT_EQ(usedItems.size(), 11u);
    EXPECT_LE(madeCount.load(), 11u + 2u);

    // A make that throws: the items before it are used, the failure reaches the caller.
    std::vector<std::size_t> usedBeforeFailure;
    try {
        ParallelMakeInOrder(
            1000, 4, 4,
            [&](std::size_t index) {
                if (index == 7)
                    throw std::runtime_error("cannot read member 7");
            },
            [&](std::size_t index) {
                usedBeforeFailure.push_back(index);
                return true;
            });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot read member 7");
    }
    // Fewer than seven is accepted too, but whatever was used must be an unbroken run from item 0.
    EXPECT_LE(usedBeforeFailure.size(), 7u);
    for (std::size_t i = 0; i < usedBeforeFailure.size(); ++i)
        EXPECT_EQ(usedBeforeFailure[i], i);

    // A use that throws ends the workers too, and its failure reaches the caller.
    EXPECT_THROW(ParallelMakeInOrder(
                     1000, 4, 4, [](std::size_t) {},
                     [](std::size_t index) {
                         if (index == 3)
                             throw std::length_error("archive too large");
                         return true;
                     }),
                 std::length_error);
}

}  // namespace
}  // namespace sorenta::threads
