#include <benchmark/benchmark.h>

#include "numeric/distributions.h"

// The normal distribution stands in as t with 90000 degrees of freedom:
// 45000 series terms (and pump calls) per evaluation.
static void BM_TDistributionCdf90000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TDistributionCdf(1.96, 90000));
}
BENCHMARK(BM_TDistributionCdf90000)->Unit(benchmark::kMillisecond);

static void BM_TQuantile90000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TQuantile(0.025, 90000));
}
BENCHMARK(BM_TQuantile90000)->Unit(benchmark::kMillisecond);
