/*
 * Times Mutualshort::Estimate on series that are built before the timed loop, so only the
 * estimator and its construction are measured. Each iteration makes a new Mutualshort, so no state
 * passes from one estimate to the next.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "complexity/Mutualshort.h"

// The time-lag estimator on long series: a noisy oscillation and a strictly
// rising million values (the sort's worst case).
namespace {

Series Oscillation(std::size_t n)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    // One cycle takes 40 values: i = 10 gives sin(pi / 2) = 1 before the noise. The fixed seed
    // repeats the same series in every run.
    Series s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = std::sin(2 * M_PI * i / 40.0) + noise(gen);
    return s;
}

}  // namespace

static void BM_MutualshortOscillation(benchmark::State& state)
{
    const Series x = Oscillation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Mutualshort m;
        benchmark::DoNotOptimize(m.Estimate(x, 100, nullptr, nullptr, 0));
    }
}
BENCHMARK(BM_MutualshortOscillation)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_MutualshortRisingMillion(benchmark::State& state)
{
    Series x(1000000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    for (auto _ : state) {
        Mutualshort m;
        benchmark::DoNotOptimize(m.Estimate(x, 10, nullptr, nullptr, 0));
    }
}
BENCHMARK(BM_MutualshortRisingMillion)->Unit(benchmark::kMillisecond);
