/*
 * Times coding and compression together: ArClasses prepares the classes once, then each iteration
 * encodes them again in the same engine before compressing.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "complexity/grammar_generieren.h"

// The grammar compression of an AR(1) series coded into 8 equal-width classes.
namespace {

Series ArClasses(std::size_t n)
{
    std::mt19937 gen(30);
    std::normal_distribution<double> noise;
    Series x(n);
    double v = 0;
    for (double& e : x)
        e = v = 0.7 * v + noise(gen);
    // Needs n of at least 1, since an empty range gives end iterators.
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double low = *lo, width = (*hi - *lo) / 8;
    // The minimum gives floor(0.5) + 1 = 1; the maximum gives floor(8.5) + 1 = 9, which min brings
    // back to 8.
    for (double& e : x)
        e = std::min(8.0, std::floor((e - low) / width + 0.5) + 1);
    return x;
}

}  // namespace

static void BM_GrammarComplexity(benchmark::State& state)
{
    const Series x = ArClasses(static_cast<std::size_t>(state.range(0)));
    grammar_generieren engine;
    for (auto _ : state) {
        engine.EncodeSymbols(x);
        benchmark::DoNotOptimize(engine.Compress(nullptr, 1, 3));
    }
}
BENCHMARK(BM_GrammarComplexity)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
