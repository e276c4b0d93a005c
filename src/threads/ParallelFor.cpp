/*
 * Spreads numbered work over short-lived threads and returns once they are joined. ParallelFor
 * runs the steps in no fixed order, with the calling thread as one of the workers.
 * ParallelMakeInOrder has workers make items while the calling thread uses them strictly by index.
 * In both, workers take the next index from a shared counter, and an exception is held in
 * FirstFailure to be rethrown on the calling thread after the join.
 */
#include "threads/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sorenta::threads {

namespace {

// Starts up to `count` threads running work(t); fewer when the system refuses more, and then the
// work that was theirs is done by the threads that run.
template <typename Work>
std::vector<std::jthread> StartThreads(unsigned first, unsigned last, Work& work)
{
    // Each thread gets its own copy of work, but the copies refer to the caller's locals, so the
    // pool must be joined before those go away.
    std::vector<std::jthread> pool;
    // The difference is unsigned and would wrap if last were below first.
    pool.reserve(last > first ? last - first : 0);
    try {
        for (unsigned t = first; t < last; ++t)
            pool.emplace_back(work, t);
    } catch (const std::system_error&) {
    }
    return pool;
}

// The first failure of a loop, kept for the caller.
class FirstFailure {
public:
    void Keep(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
    }
    // Reads without the lock, so the workers must have been joined first.
    void RethrowIfAny()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};

}  // namespace

// With 8 cores, a maximum of 4 and 3 steps the result is 3. It is at least 1, even for no steps, a
// maximum of 0 or an unknown number of cores.
unsigned ThreadsFor(std::size_t steps, unsigned maxThreads)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::clamp(cores, 1u, std::max(1u, maxThreads));
    return static_cast<unsigned>(std::clamp<std::size_t>(steps, 1, threads));
}

void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& step)
{
    if (count == 0)
        return;
    threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    FirstFailure failure;
    auto work = [&](unsigned worker) {
        // The atomic increment gives each index to one worker. Once stopped is set no further step
        // begins, but those already running finish.
        for (std::size_t i = next++; i < count && !stopped.load(); i = next++) {
            try {
                step(i, worker);
            } catch (...) {
                failure.Keep(std::current_exception());
                stopped = true;
                return;
            }
        }
    };
    {
        // The calling thread is worker 0, so the loop completes even if no thread starts. The end
        // of this block joins the pool, which must happen before failure is read.
        const std::vector<std::jthread> pool = StartThreads(1, threads, work);
        work(0);
    }
    failure.RethrowIfAny();
}

void ParallelMakeInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                         const std::function<void(std::size_t)>& make, const std::function<bool(std::size_t)>& use)
{
    if (count == 0)
        return;
    threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    ahead = std::max<std::size_t>(ahead, 1);
    std::mutex mutex;
    std::condition_variable madeOne;    // the caller waits for the item it uses next
    std::condition_variable roomAhead;  // workers wait for the caller to move on
    std::size_t next = 0;
    std::size_t used = 0;
    bool stopped = false;
    // Like next, used and stopped, this is shared with the workers and guarded by mutex.
    std::vector<char> made(count, 0);
    FirstFailure failure;
    const auto stop = [&](std::exception_ptr thrown) {
        if (thrown)
            failure.Keep(std::move(thrown));
        {
            // Setting the flag under the lock keeps a waiter from testing it just before the
            // change and then missing the notification.
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        madeOne.notify_all();
        roomAhead.notify_all();
    };
    auto work = [&](unsigned) {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                // Limits how far making runs ahead of using: with ahead 2 and nothing used, items
                // 0 and 1 are handed out, and item 2 waits until item 0 has been used.
                roomAhead.wait(lock, [&] { return stopped || next >= count || next < used + ahead; });
                if (stopped || next >= count)
                    return;
                i = next++;
            }
            try {
                // Runs without the lock, so that items can be made side by side.
                make(i);
            } catch (...) {
                stop(std::current_exception());
                return;
            }
            bool wanted = false;
            {
                const std::lock_guard lock(mutex);
                // Marking under the lock also makes what make(i) wrote visible to the caller
                // before it uses the item.
                made[i] = 1;
                // Only the item the caller needs next is worth a wake-up; it finds the others
                // already marked when it reaches them.
                wanted = i == used;
            }
            if (wanted)
                madeOne.notify_one();
        }
    };
    // Numbering starts at 0 because the calling thread makes nothing itself while there are
    // workers.
    std::vector<std::jthread> pool = StartThreads(0, threads, work);
    if (pool.empty()) {
        // No thread to be had: the items are made here, one before each use.
        for (std::size_t i = 0; i < count; ++i) {
            make(i);
            if (!use(i))
                return;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        {
            std::unique_lock lock(mutex);
            madeOne.wait(lock, [&] { return made[i] != 0 || stopped; });
            if (stopped)
                break;
        }
        bool more = false;
        try {
            more = use(i);
        } catch (...) {
            stop(std::current_exception());
            break;
        }
        {
            const std::lock_guard lock(mutex);
            ++used;
            stopped = !more;
        }
        if (!more)
            break;
        roomAhead.notify_one();
    }
    // Workers may still be waiting for room. They have to be woken before the pool is cleared,
    // since clearing joins them and would otherwise wait forever.
    stop(nullptr);
    pool.clear();
    failure.RethrowIfAny();
}

}  // namespace sorenta::threads
