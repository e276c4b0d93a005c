/*
 * Checks that RunTransferWork turns an exception inside the work into a false result, even when
 * the work runs on another thread.
 */
#include "store/MediaTransferUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace sorenta {
namespace {

// Runs the work on a thread of its own, as the window does.
class ThreadUi final : public MediaTransferUi {
public:
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    void ShowMessage(const std::string&) override {}
    // An exception leaving the thread's function would end the whole program, so it must be caught
    // inside the work. The join makes the outcome final before this returns.
    void RunWork(const std::function<void()>& work) override
    {
        std::thread worker(work);
        worker.join();
    }
    void StoreChanged() override {}
};

TEST(TransferWorkTest, AnExceptionInTheWorkIsAFailureAndNeverLeavesTheThread)
{
    ThreadUi ui;
    EXPECT_TRUE(RunTransferWork(ui, [] {}));
    EXPECT_FALSE(RunTransferWork(ui, [] { throw std::filesystem::filesystem_error("listing", std::error_code()); }));
    EXPECT_FALSE(RunTransferWork(ui, [] { throw std::bad_alloc(); }));
    int steps = 0;
    EXPECT_FALSE(RunTransferWork(ui, [&] {
        ++steps;
        throw std::runtime_error("disk");
    }));
    EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace sorenta
