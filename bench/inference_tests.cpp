// Computed variables over 1,000,000 rows against reading the four columns
// they use, and the U-test and the t-test (with Levene's test) on 100,000 +
// 100,000 values.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "sheet/column_store.h"
#include "stats/Compute.h"
#include "stats/formula.h"
#include "stats/two_sample_tests.h"

namespace {

constexpr long kRows = 1000000;

ColumnStore& FourColumns()
{
    static ColumnStore& store = [] () -> ColumnStore& {
        ColumnStore& s = SheetColumnStore();
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> value(1.0, 100.0);
        Series column(kRows);
        for (long c = 1; c <= 4; ++c) {
            for (double& v : column)
                v = value(rng);
            s.AddColumn(column, nullptr, c);
        }
        return s;
    }();
    return store;
}

void BM_ReadFourColumns(benchmark::State& state)
{
    ColumnStore& store = FourColumns();
    for (auto _ : state) {
        // Fresh vectors, as each run of the dialog has.
        Series columns[4];
        for (long c = 1; c <= 4; ++c)
            store.GetColumn(columns[c - 1], c, 1, 1, -1, 0);
        benchmark::DoNotOptimize(columns[3].data());
    }
}
BENCHMARK(BM_ReadFourColumns)->Unit(benchmark::kMillisecond);

// What OK does: read each referenced column once, evaluate, store the column.
void BM_ComputeFormula(benchmark::State& state)
{
    ColumnStore& store = FourColumns();
    const Formula formula("#0*#1+#2/#3");
    for (auto _ : state) {
        const Series values = Compute::Evaluate(formula, store);
        store.AddColumn(values, nullptr, 5);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ComputeFormula)->Unit(benchmark::kMillisecond);

// A two-sample test timed on 100,000 + 100,000 values of the normal
// distribution, the second sample's shifted by 0.01 and spread by `spread`.
template <class Test>
void TimeOnNormalSamples(benchmark::State& state, std::uint64_t seed, double spread, Test test)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> value(0.0, 1.0);
    Series a(100000), b(100000);
    for (double& v : a)
        v = value(rng);
    for (double& v : b)
        v = spread * value(rng) + 0.01;
    for (auto _ : state)
        benchmark::DoNotOptimize(test(a, b));
}

void BM_UTest(benchmark::State& state)
{
    TimeOnNormalSamples(state, 5, 1.0, [](const Series& a, const Series& b) {
        return TwoSampleTests::UTest(a, b).pTwoTailed;
    });
}
BENCHMARK(BM_UTest)->Unit(benchmark::kMillisecond);

// Values on a grid of 0.1: many ties.
void BM_UTestTied(benchmark::State& state)
{
    std::mt19937_64 rng(6);
    std::normal_distribution<double> value(0.0, 1.0);
    Series a(100000), b(100000);
    for (double& v : a)
        v = std::round(10 * value(rng)) / 10;
    for (double& v : b)
        v = std::round(10 * value(rng) + 1) / 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(TwoSampleTests::UTest(a, b).pTwoTailed);
}
BENCHMARK(BM_UTestTied)->Unit(benchmark::kMillisecond);

// Samples of unequal spread: Levene's test picks Welch's.
void BM_TTest(benchmark::State& state)
{
    TimeOnNormalSamples(state, 7, 1.2, [](const Series& a, const Series& b) {
        return TwoSampleTests::TTest(a, b).pTwoTailed;
    });
}
BENCHMARK(BM_TTest)->Unit(benchmark::kMillisecond);

}  // namespace
