/*
 * Times the BDS kernels on normally distributed random series that are built before the timed
 * loop, so only the counting and the statistics are measured. One benchmark calls the pair count
 * and the statistic directly, the other goes through the whole table.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "complexity/bds_core.h"
#include "complexity/bds_test.h"

// The BDS pair counts on one core: one radius for dimensions 2..5, and the
// table's grid of eight radii for dimensions 2..15.
namespace {

Series Gaussian(std::size_t n)
{
    // The fixed seed gives the same series in every run, which keeps timings comparable.
    std::mt19937 gen(11);
    std::normal_distribution<double> normal;
    Series s(n);
    for (double& v : s)
        v = normal(gen);
    return s;
}

}  // namespace

static void BM_BdsOneRadius(benchmark::State& state)
{
    const Series x = Gaussian(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        double K, C, Cm[26], C1m[26];
        BdsCorrelationIntegrals(x.data(), static_cast<int>(x.size()), K, C, Cm, C1m, 5, 0, 1.0, false);
        double w = 0;
        // A series of n values has n - m + 1 delay vectors of dimension m: with n = 10,000 that is
        // 9,999 for m = 2 and 9,996 for m = 5.
        for (int m = 2; m <= 5; ++m)
            BdsStatisticComputable(C1m[m], Cm[m], K, C, m, static_cast<int>(x.size()) - m + 1, w);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_BdsOneRadius)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_BdsTableGrid(benchmark::State& state)
{
    const Series x = Gaussian(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BdsTestTable(x, false));
}
BENCHMARK(BM_BdsTableGrid)->Arg(10000)->Unit(benchmark::kMillisecond);
// Fixed at one pass, whatever minimum time the library would otherwise fill.
BENCHMARK(BM_BdsTableGrid)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
