/*
 * Times recurrence quantification, two ROC computations and a windowed distribution measure on
 * synthetic series of 10,000 values. The inputs come from fixed-seed generators and are built
 * before the timed loops, so every repetition works on the same numbers. Copies made inside a loop
 * count towards its time.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "numeric/TDataVerwaltenNew.h"

namespace {

using W = TDataVerwaltenNew;

Series NoisySine(int n)
{
    Series x(static_cast<size_t>(n));
    unsigned seed = 2026;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The sine repeats about every 126 points (2 pi / 0.05), and the noise adds 0 to 0.2997.
        x[static_cast<size_t>(i)] = std::sin(0.05 * i) + 0.3 * static_cast<double>((seed >> 16) % 1000) / 1000.0;
    }
    return x;
}

// Recurrence quantification of 10,000 points in embedding dimension 3; the
// argument is the radius mode (2: fixed radius, 3: radius by recurrence rate,
// which adds the percentile passes).
void BM_RecurrenceQuantification(benchmark::State& state)
{
    const Series source = NoisySine(10000);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Series x = source;
        double rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius = 0;
        W::RecurrenceQuantification(x, rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius, 1, 2, 3,
                                    mode == 3 ? 0.05 : 0.3, mode, 0, nullptr);
        benchmark::DoNotOptimize(rr);
    }
}
BENCHMARK(BM_RecurrenceQuantification)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Appends to the three series, so they must come in empty; classes alternate, giving 5,000 cases
// of each.
void Cases(Series& state, Series& p1, Series& p2)
{
    unsigned seed = 99;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int positive = i % 2;
        const double noise = static_cast<double>((seed >> 16) % 1000) / 250.0;
        state.push_back(positive);
        // Rounding to steps of 0.05 leaves at most 101 distinct values from 0 to 5, so ties are
        // certain. Both predictors share one noise draw and are therefore correlated: a draw of
        // 500 gives noise 2, and a positive case gets p1 = 3 and p2 = 2.4.
        p1.push_back(std::round((noise + positive) * 20) / 20);
        p2.push_back(std::round((noise * 0.7 + positive) * 10) / 10);
    }
}

// U statistic with its variance, 5,000 negative and 5,000 positive cases.
void BM_RocAuc(benchmark::State& st)
{
    Series state, p1, p2;
    Cases(state, p1, p2);
    for (auto _ : st) {
        Series s = state, p = p1;
        double emp, u, sd;
        benchmark::DoNotOptimize(W::RocAuc(s, p, emp, u, sd));
    }
}
BENCHMARK(BM_RocAuc)->Unit(benchmark::kMillisecond);

void BM_RocCompare(benchmark::State& st)
{
    Series state, p1, p2;
    Cases(state, p1, p2);
    for (auto _ : st) {
        double a1, a2, s1, s2, cov;
        W::RocCompare(state, p1, p2, a1, a2, s1, s2, cov);
        benchmark::DoNotOptimize(cov);
    }
}
BENCHMARK(BM_RocCompare)->Unit(benchmark::kMillisecond);

// Distribution measure D over every window of 100 values of 10,000.
void BM_DistributionD(benchmark::State& st)
{
    const Series x = NoisySine(10000);
    for (auto _ : st) {
        // A new, empty result each time keeps its allocation in the measurement.
        Series result;
        W::DistributionD(x, result, 100, -1);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_DistributionD)->Unit(benchmark::kMillisecond);

}  // namespace
