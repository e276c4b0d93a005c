// Throughput of the slot page rewriting on a realistic 100 KB slot page, beside a plain copy of the
// same bytes and the position-by-position version.
#include "core/support/ReferenceRewriteSlotPage.h"
#include "core/support/SlotPageSamples.h"
#include "import/RewriteSlotPage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& Page()
{
    // A function-local static, so the page is generated on the first call and every benchmark then
    // reads the same bytes by reference.
    static const std::string page = sorenta::samples::RealisticSlotPage(9);
    return page;
}

void CountBytes(benchmark::State& state)
{
    // Needs the final iteration count, so it is called after the timing loop. 10 iterations over a
    // 100,000-byte page count as 1,000,000 bytes, from which the library derives the rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Page().size()));
    state.counters["page_bytes"] = static_cast<double>(Page().size());
}

void BM_RewriteSlotPage(benchmark::State& state)
{
    const bool firstSlot = state.range(0) != 0;
    for (auto _ : state) {
        sorenta::RewrittenSlot slot = sorenta::RewriteSlotPage(Page(), firstSlot);
        // Makes the result count as used, so the optimiser cannot drop the rewriting being timed.
        benchmark::DoNotOptimize(slot);
    }
    CountBytes(state);
}
BENCHMARK(BM_RewriteSlotPage)->ArgName("first")->Arg(0)->Arg(1);

void BM_ReferenceRewriteSlotPage(benchmark::State& state)
{
    for (auto _ : state) {
        // Runs with firstSlot false only, so its counterpart is the first:0 row of
        // BM_RewriteSlotPage.
        sorenta::RewrittenSlot slot = sorenta::reference::RewriteSlotPage(Page(), false);
        benchmark::DoNotOptimize(slot);
    }
    CountBytes(state);
}
BENCHMARK(BM_ReferenceRewriteSlotPage);

void BM_Memcpy(benchmark::State& state)
{
    std::vector<char> target(Page().size());
    for (auto _ : state) {
        std::memcpy(target.data(), Page().data(), Page().size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, otherwise the memcpy could be
        // removed.
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
