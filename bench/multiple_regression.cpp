// Stepwise forward selection over 30 candidate predictors on 20,000 rows.
// The data are made as in the R loop of lm.fit that it is held against:
// y depends on candidates 3, 11, 17, 24 and 29 with falling weights.

#include <benchmark/benchmark.h>

#include <random>

#include "stats/linear_regression.h"

namespace {

constexpr int kRows = 20000;
constexpr int kCandidates = 30;

void BM_ForwardSelection(benchmark::State& state)
{
    std::mt19937_64 rng(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<Series> x(kCandidates, Series(kRows));
    for (Series& column : x)
        for (double& v : column)
            v = normal(rng);
    Series y(kRows);
    const int effects[] = {3, 11, 17, 24, 29};
    for (int i = 0; i < kRows; ++i) {
        double v = normal(rng);
        for (int e = 0; e < 5; ++e)
            v += (0.5 - 0.08 * e) * x[static_cast<std::size_t>(effects[e])][static_cast<std::size_t>(i)];
        y[static_cast<std::size_t>(i)] = v;
    }
    std::vector<const Series*> predictors;
    for (const Series& column : x)
        predictors.push_back(&column);
    std::vector<long> rows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows[static_cast<std::size_t>(i)] = i;
    std::size_t fits = 0, chosen = 0;
    for (auto _ : state) {
        fits = 0;
        chosen = LinearRegression::SelectForward(y, predictors, rows,
                                                 [&fits](const std::vector<int>&, const LinearModel&) { ++fits; })
                     .size();
    }
    state.counters["fits"] = static_cast<double>(fits);
    state.counters["chosen"] = static_cast<double>(chosen);
}
BENCHMARK(BM_ForwardSelection)->Unit(benchmark::kMillisecond);

}  // namespace
