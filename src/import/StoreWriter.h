#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sorenta {

// Writes the finished days of an import run into the store on a thread of its own, one job after the
// other in the order given, so the disk's pace never holds back the transfers. After a job fails the
// later ones are dropped.
class StoreWriter {
public:
    // A job returns empty text, or what went wrong.
    using Job = std::function<std::string()>;

    // onJobDone is called on the writer's thread after every job.
    explicit StoreWriter(std::function<void()> onJobDone = {});
    // Finishes the jobs given so far.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Returns the job's number: 0, 1, 2 ...
    std::size_t Add(Job job);
    // How many jobs are done (or dropped after a failure).
    std::size_t Done();
    // True once a job has failed (the run has to end).
    bool Failed();
    // Waits until every job given is done; what went wrong in the first failed one, or empty text.
    std::string Finish();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> onJobDone_;
    std::deque<Job> jobs_;
    std::size_t added_ = 0;
    std::size_t done_ = 0;
    bool closing_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace sorenta
