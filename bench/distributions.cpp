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

// Two shares of 30,000 and 20,000 cases: past 1,000 cases the difference is
// tested by the normal approximation, the same 45,000-term series, as CHAID
// does for each pair of categories it compares.
static void BM_FisherExactTestLargeGroups(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FisherExactTest(30000, 20000, 0.31, 0.29));
}
BENCHMARK(BM_FisherExactTestLargeGroups)->Unit(benchmark::kMillisecond);
