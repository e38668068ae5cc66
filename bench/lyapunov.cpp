#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dimension/box_counting.h"
#include "dimension/lyapunov_estimators.h"
#include "dimension/lyapunov_fixed_evolution.h"
#include "dimension/missing_value_prediction.h"
#include "numeric/missing_value.h"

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
    s.upper = std::numeric_limits<double>::infinity();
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

// The prediction pass without gaps (Henon N 5,000, m 3, radius 0.2, lag 0):
// argument 0 searches the nearest neighbour again for every one taken (up
// to 100 scans per reference, used marks), argument 1 is the pass, one scan
// and a partial selection per reference. Both give the same errors and
// mean predictions (checked before timing).
namespace {

struct LiteralPrediction {
    Series errors, sums;
};

LiteralPrediction PredictByRepeatedScans(const Series& x, int m, double radius)
{
    const int n = static_cast<int>(x.size());
    const int v = n - (m - 1);
    LiteralPrediction out;
    out.sums.assign(n, 0.0);
    Series counts(n, 0.0);
    std::vector<char> used(v, 0);
    std::vector<double> buffer(m);
    for (int p = 0; p < v; ++p) {
        std::fill(used.begin(), used.end(), 0);
        std::fill(buffer.begin(), buffer.end(), 0.0);
        int k = 0;
        double weights = 0;
        while (k < kMostPredictionNeighbours) {
            double best = radius;
            int chosen = -1;
            for (int q = 0; q < v; ++q) {
                if (q == p || used[q])
                    continue;
                double s = 0;
                for (int j = 0; j < m; ++j) {
                    const double d = x[p + j] - x[q + j];
                    s += d * d;
                }
                const double d = std::sqrt(s + 1e-19);
                if (d < best) {
                    best = d;
                    chosen = q;
                }
            }
            if (chosen < 0)
                break;
            used[chosen] = 1;
            if (chosen + m >= n)
                continue;
            ++k;
            const double w = 1.0 / best;
            for (int j = 0; j < m; ++j)
                buffer[j] += w * x[chosen + j];
            weights += w;
        }
        double squares = 0;
        for (int j = 0; j < m; ++j) {
            if (k < m)
                continue;
            const double prediction = buffer[j] / weights;
            out.sums[p + j] += prediction;
            counts[p + j] += 1;
            squares += (prediction - x[p + j]) * (prediction - x[p + j]);
        }
        out.errors.push_back(k >= m && squares > 0 ? std::sqrt(squares) : kMissingValue);
    }
    for (int i = 0; i < n; ++i)
        out.sums[i] = counts[i] == 0 ? kMissingValue : out.sums[i] / counts[i];
    return out;
}

}  // namespace

void BM_PredictionWithoutGaps(benchmark::State& state)
{
    const Series source = Henon(5000);
    PredictionSettings s;
    s.dimension = 3;
    s.radius = 0.2;
    s.code = kMissingValue;
    s.hasCode = true;
    Series copy = source;
    const PredictionPass pass = PredictMissingValues(copy, s, PredictionSink());
    const LiteralPrediction literal = PredictByRepeatedScans(source, 3, 0.2);
    if (pass.errors != literal.errors || pass.sums != literal.sums) {
        state.SkipWithError("the two searches differ");
        return;
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(PredictByRepeatedScans(source, 3, 0.2));
        } else {
            copy = source;
            benchmark::DoNotOptimize(PredictMissingValues(copy, s, PredictionSink()));
        }
    }
}
BENCHMARK(BM_PredictionWithoutGaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One box-counting grid over a Henon series of 1,000,000 values at
// embedding dimension 2 and 3: the codes, one sort and one pass.
void BM_BoxCountRun(benchmark::State& state)
{
    const Series x = Henon(1000000);
    BoxCountSettings s;
    s.dimension = static_cast<int>(state.range(0));
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    double r[kBoxSizes];
    int n[kBoxSizes];
    for (auto _ : state) {
        BoxCountRun(x, s, *hi, *lo, 1.0, r, n);
        benchmark::DoNotOptimize(n[20]);
    }
}
BENCHMARK(BM_BoxCountRun)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
