#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dimension/correlation_dimension.h"
#include "dimension/correlation_pairs.h"
#include "dimension/pointwise_dimension.h"
#include "native/plain_pair_kernel.h"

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

// Pairs compared over m = 1 .. 10 (tau 1, spacing 1, Theiler window 1),
// counted once per dimension.
std::uint64_t PairsOverTenDimensions(std::size_t n)
{
    std::uint64_t pairs = 0;
    for (int m = 1; m <= 10; ++m) {
        PairGeometry g;
        g.dimension = m;
        g.vectorCount = static_cast<std::size_t>(DelayVectorCount(n, m, 1, 1));
        g.theilerWindow = 1;
        pairs += ComparedPairCount(g);
    }
    return pairs;
}

void RunOverTenDimensions(benchmark::State& state, const Series& x, const D2RunOptions& options)
{
    for (auto _ : state) {
        D2Settings s;
        s.embeddingStart = 1;
        s.embeddingEnd = 10;
        s.tau = 1;
        s.vectorSpacing = 1;
        s.accuracy = 120;
        s.theilerWindow = 1;
        std::vector<double> low, high;
        D2SummaryRecord summary;
        const D2Result r = CalculateD2(x, s, low, high, summary, kD2SeriesItself, nullptr, nullptr, 1, 0, options);
        benchmark::DoNotOptimize(r);
    }
    state.counters["pairs/s"] = benchmark::Counter(
        static_cast<double>(PairsOverTenDimensions(x.size())) * state.iterations(), benchmark::Counter::kIsRate);
}

// D2 of a Henon series of 10,000 values over m = 1 .. 10 (tau 1, spacing 1,
// Theiler window 1, accuracy 120): both pair sweeps over all dimensions and
// the region search of each. Argument: 0 one thread, 1 the worker threads.
void BM_CorrelationDimension(benchmark::State& state)
{
    D2RunOptions options;
    options.parallel = state.range(0) != 0;
    RunOverTenDimensions(state, Henon(10000), options);
}
BENCHMARK(BM_CorrelationDimension)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread with the pair loops on one level of vector units:
// 0 the baseline, 1 AVX2 with FMA, 2 AVX-512F (as a processor with only
// that level's features runs them). Levels this processor lacks are skipped.
void BM_CorrelationDimensionOnUnits(benchmark::State& state)
{
    const VectorUnits units = static_cast<VectorUnits>(state.range(0));
    const VectorUnits was = PairLoopUnits();
    if (!ChoosePairLoopUnits(units)) {
        state.SkipWithError((std::string("the processor lacks ") + VectorUnitsName(units)).c_str());
        return;
    }
    state.SetLabel(VectorUnitsName(units));
    D2RunOptions options;
    options.parallel = false;
    RunOverTenDimensions(state, Henon(10000), options);
    ChoosePairLoopUnits(was);
}
BENCHMARK(BM_CorrelationDimensionOnUnits)
    ->Arg(static_cast<int>(VectorUnits::Baseline))
    ->Arg(static_cast<int>(VectorUnits::Avx2Fma))
    ->Arg(static_cast<int>(VectorUnits::Avx512F))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over 100,000 values on 8 threads (5·10^9 pairs per dimension).
// Its memory stays linear in the series: the pair loops keep one block of
// sums and the counters of each worker, never the distances.
void BM_CorrelationDimensionLongSeries(benchmark::State& state)
{
    D2RunOptions options;
    options.threads = 8;
    RunOverTenDimensions(state, Henon(100000), options);
}
BENCHMARK(BM_CorrelationDimensionLongSeries)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pointwise dimension of the same series over m = 2 .. 10 with 15 focus
// points over a fixed region: every reference point against every vector
// (full rows), each point's counters once. Argument as above.
void BM_PointwiseDimension(benchmark::State& state)
{
    const Series x = Henon(10000);
    std::uint64_t pairs = 0;
    for (int m = 2; m <= 10; ++m) {
        PairGeometry g;
        g.dimension = m;
        g.vectorCount = static_cast<std::size_t>(DelayVectorCount(x.size(), m, 1, 1));
        g.theilerWindow = 1;
        pairs += 2 * ComparedPairCount(g);
    }
    for (auto _ : state) {
        D2Settings s;
        s.embeddingStart = 2;
        s.embeddingEnd = 10;
        s.tau = 1;
        s.vectorSpacing = 1;
        s.accuracy = 120;
        s.theilerWindow = 1;
        s.focusPoints = 15;
        s.fixedScalingRegion = 1;
        s.logLMin = -4;
        s.logLMax = -1;
        s.minCorrInScaling = 0.8;
        s.gradient1 = 0.23;
        s.gradient2 = 0.13;
        s.gradient3 = 0.23;
        D2RunOptions options;
        options.parallel = state.range(0) != 0;
        const PointwiseSummary r = CalculatePointwiseD2(x, s, {}, {}, 0, nullptr, nullptr, 0, options);
        benchmark::DoNotOptimize(r);
    }
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(pairs) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointwiseDimension)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer for the two benchmarks above (built with -O3 -march=native).
// Arguments: the number of threads, the series length.
void BM_PlainPairKernelPeer(benchmark::State& state)
{
    const Series x = Henon(static_cast<int>(state.range(1)));
    std::vector<std::uint64_t> counts;
    for (auto _ : state) {
        PlainPairHistograms(x, static_cast<int>(state.range(0)), counts);
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["pairs/s"] = benchmark::Counter(
        static_cast<double>(PairsOverTenDimensions(x.size())) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPairKernelPeer)->Args({1, 10000})->Args({8, 10000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
