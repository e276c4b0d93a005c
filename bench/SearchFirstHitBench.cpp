// How soon the search window can show its first hit: the time from the start of a search over the
// whole store to the first hit handed to the callback, and to the end of the search.
//   search_first_hit_bench HTML_FOLDER QUERY [RUNS]
#include "store/StoreSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_first_hit_bench HTML_FOLDER QUERY [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    using Clock = std::chrono::steady_clock;
    std::vector<double> first;
    std::vector<double> whole;
    std::size_t hits = 0;
    for (int run = 0; run < runs; ++run) {
        const std::atomic<bool> cancel{false};
        const Clock::time_point start = Clock::now();
        Clock::time_point firstHit{};
        hits = 0;
        sorenta::SearchStore(argv[1], {argv[2], 0, {}, {}}, [&](const sorenta::SearchHit&) {
            if (hits++ == 0)
                firstHit = Clock::now();
        }, cancel);
        const Clock::time_point end = Clock::now();
        if (hits == 0) {
            std::fprintf(stderr, "search_first_hit_bench: no hit for the query\n");
            return 1;
        }
        first.push_back(std::chrono::duration<double, std::milli>(firstHit - start).count());
        whole.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(first.begin(), first.end());
    std::sort(whole.begin(), whole.end());
    std::printf("first hit %.1f ms, whole search %.1f ms, %zu hits (median of %d runs)\n", first[first.size() / 2],
                whole[whole.size() / 2], hits, runs);
    return 0;
}
