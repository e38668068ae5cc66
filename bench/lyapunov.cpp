#include <benchmark/benchmark.h>

#include <algorithm>

#include "dimension/lyapunov_estimators.h"
#include "dimension/lyapunov_fixed_evolution.h"

namespace {

Series Henon(int n)
{
    double x = 0.1, y = 0.1;
    Series out;
    for (int i = 0; i < 1000 + n; ++i) {
        const double nx = 1.0 - 1.4 * x * x + y;
        y = 0.3 * x;
        x = nx;
        if (i >= 1000)
            out.push_back(x);
    }
    return out;
}

// Nearest neighbour of every reference of a Henon series of 20,000 values
// (m 3, Theiler window 10): argument 0 the scan over all positions, 1 the
// sorted search. Both choose the same neighbours.
void BM_NearestNeighbourSearch(benchmark::State& state)
{
    const Series x = Henon(20000);
    lyapunov_detail::NeighbourSearch s;
    s.x = x.data();
    s.n = static_cast<int>(x.size());
    s.dimension = 3;
    s.delay = 1;
    s.spacing = 1;
    s.window = 10;
    s.lower = 0;
    s.upper = 9999999999.0;
    const int h = s.n - 2;
    std::vector<int> sorted(h);
    for (int p = 0; p < h; ++p)
        sorted[p] = p;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x[a] < x[b]; });
    std::vector<int> rank(h);
    for (int i = 0; i < h; ++i)
        rank[sorted[i]] = i;
    for (auto _ : state) {
        long sum = 0;
        for (int J = 0; J < h; ++J)
            sum += state.range(0) ? lyapunov_detail::NearestNeighbour(s, sorted, rank, J)
                                  : lyapunov_detail::NearestNeighbourByScan(s, J);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NearestNeighbourSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole nearest-neighbour method on the same series (evolution 20).
void BM_NearestNeighbourDivergence(benchmark::State& state)
{
    const Series source = Henon(20000);
    NearestNeighbourSettings s;
    s.dimension = 3;
    s.theilerWindow = 10;
    s.evolution = 20;
    for (auto _ : state) {
        Series x = source;
        double r = 0;
        benchmark::DoNotOptimize(LleNearestNeighbourDivergence(x, s, r, nullptr, false));
    }
}
BENCHMARK(BM_NearestNeighbourDivergence)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed-evolution method on a Henon series of 20,000 values, argument
// the embedding dimension (resolution 40, separations 0.001 and 0.05,
// evolution 2). Its rings walk the filled box records, not every cell.
void BM_FixedEvolution(benchmark::State& state)
{
    const Series x = Henon(20000);
    FixedEvolutionSettings s;
    s.dimension = static_cast<int>(state.range(0));
    s.resolution = 40;
    s.minimumSeparation = 0.001;
    s.maximumSeparation = 0.05;
    s.maximumOrientation = 30;
    s.evolution = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(LleFixedEvolution(x, s, nullptr));
}
BENCHMARK(BM_FixedEvolution)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
