// Throughput of the exhaustive ordinal-pattern count: words of 8 values
// from 1 to 8 (16.8 million words); the full command runs 10^10 words.

#include <benchmark/benchmark.h>

#include "app/ordinal_pattern_count.h"

static void BM_OrdinalPatternCount8(benchmark::State& state)
{
    for (auto _ : state) {
        const OrdinalCountResult r = OrdinalPatternCounter(8, 8).Run(nullptr, [](double) { return false; });
        benchmark::DoNotOptimize(r.distinctCodes);
    }
    state.SetItemsProcessed(state.iterations() * 16777216LL);
}
BENCHMARK(BM_OrdinalPatternCount8)->Unit(benchmark::kMillisecond);
