#include <benchmark/benchmark.h>

#include <vector>

#include "numeric/missing_value.h"

// Baseline: one pass over a million values under the missing-value rule.
static void BM_CountMissing(benchmark::State& state)
{
    std::vector<double> v(1000000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (i % 17 == 0) ? kMissingValue : static_cast<double>(i);
    for (auto _ : state) {
        size_t n = 0;
        for (double x : v)
            n += IsMissing(x);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CountMissing);
