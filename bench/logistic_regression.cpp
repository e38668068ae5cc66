// A logistic full fit of 100,000 cases by 10 predictors through the run
// driver, held against R's glm.fit on data made the same way
// (bench/logistic_regression_reference.R).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "stats/logistic_regression.h"

namespace {

constexpr int kCases = 100000;
constexpr int kPredictors = 10;

void BM_LogisticFullFit(benchmark::State& state)
{
    std::mt19937_64 rng(9);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<Series> x(kPredictors, Series(kCases));
    Series y(kCases);
    for (int i = 0; i < kCases; ++i) {
        double v = -0.3;
        for (int j = 0; j < kPredictors; ++j) {
            x[j][i] = normal(rng);
            // The weight rises from 0.01 at j = 0 to 0.1 at j = 9, so the predictors differ in
            // strength.
            v += 0.1 * (j + 1) * x[j][i] / kPredictors;
        }
        // Draws a 1 with the logistic probability of v; at v = -0.3 that is about 0.43, so both
        // outcomes are frequent.
        y[i] = uniform(rng) < 1 / (1 + std::exp(-v)) ? 1 : 0;
    }
    double means[kPredictors + 1], sds[kPredictors + 1];
    for (auto _ : state) {
        for (int j = 0; j < kPredictors; ++j) {
            // The run gets a fresh copy, so x and y are the same in every iteration. The
            // predictors go in as 1 to 10, then the criterion as -1, all with the same means and
            // sds.
            Series copy = x[j];
            LogisticRegressionRun(copy, j + 1, kPredictors, means, sds, nullptr, 0, 0, 0);
        }
        Series criterion = y;
        benchmark::DoNotOptimize(LogisticRegressionRun(criterion, -1, kPredictors, means, sds, nullptr, 0, 0, 0));
    }
    // Read after the loop, so it belongs to the last iteration's fit.
    state.counters["evaluations"] = static_cast<double>(LastLogisticFit().history.size());
}
BENCHMARK(BM_LogisticFullFit)->Unit(benchmark::kMillisecond);

}  // namespace
