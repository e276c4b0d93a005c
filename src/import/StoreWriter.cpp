/*
 * Runs queued jobs one at a time on a background thread. Callers and that thread share the queue,
 * the two counters and the first failure text under one mutex, and one condition variable
 * announces both new work and finished jobs. Finish waits for the counters to meet, so a job
 * dropped after a failure has to be counted as done too.
 */
#include "import/StoreWriter.h"

#include <exception>

namespace sorenta {

StoreWriter::StoreWriter(std::function<void()> onJobDone)
    : onJobDone_(std::move(onJobDone)), thread_([this] { Work(); })
{
}

StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::size_t StoreWriter::Add(Job job)
{
    std::size_t number = 0;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        number = added_++;
    }
    changed_.notify_all();
    return number;
}

std::size_t StoreWriter::Done()
{
    std::lock_guard lock(mutex_);
    return done_;
}

bool StoreWriter::Failed()
{
    std::lock_guard lock(mutex_);
    return !failure_.empty();
}

std::string StoreWriter::Finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == added_; });
    return failure_;
}

void StoreWriter::Work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        // The queue decides, not closing_: jobs still waiting at destruction are taken before the
        // thread ends.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (failure_.empty()) {
            lock.unlock();
            std::string failure;
            // A job that throws fails like one that reports; the thread goes on.
            try {
                failure = job();
            } catch (const std::exception& error) {
                failure = std::string("the store could not be written: ") + error.what();
            }
            lock.lock();
            if (failure_.empty())
                failure_ = std::move(failure);
        }
        ++done_;
        changed_.notify_all();
        if (onJobDone_) {
            // Unlocked, so the callback can call Add, Done or Failed without deadlock. Finish may
            // return before the last callback has run.
            lock.unlock();
            onJobDone_();
            lock.lock();
        }
    }
}

}  // namespace sorenta
