#pragma once

#include <cstddef>
#include <functional>

// The program's one worker pool: loops whose steps are independent run on several threads. What a
// step throws stops the loop (no new steps start; those running finish) and is rethrown on the
// caller's thread once every worker has ended, so a failure is reported like any other error of the
// caller and never ends the process.
namespace sorenta::threads {

// How many threads suit a loop of this many steps: one per core, at most maxThreads, at least one,
// and never more than there are steps.
unsigned ThreadsFor(std::size_t steps, unsigned maxThreads);

// Calls step(index, worker) for every index in [0, count), each index once, on up to `threads`
// threads of which the caller's is one; worker (0 .. threads-1) tells the threads apart, for state
// kept per thread. Indices are handed out in order as threads get free. When a step throws, the
// first exception is rethrown here after the others have stopped.
void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t index, unsigned worker)>& step);

// Makes items on `threads` worker threads and uses them on the caller's thread in index order:
// make(index) runs on a worker, use(index) on the caller's thread once that item and every item
// before it are made. No worker makes an item more than `ahead` items beyond the last one used, so
// only a few made items wait at a time. use returning false ends the loop: items not yet started are
// not made. What make or use throws ends the loop and is rethrown here once the workers have ended.
void ParallelMakeInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                         const std::function<void(std::size_t index)>& make,
                         const std::function<bool(std::size_t index)>& use);

}  // namespace sorenta::threads
