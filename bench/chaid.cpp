// The general CHAID run on 100,000 and 200,000 complete rows: a 0/1
// criterion and 10 whole-number predictors of 10 values each, minimum group
// 200, grown until the 200-node table is full (the report text is built, not
// shown); and on 50,000 rows of a score split at its median and 10
// predictors of 400 values each, where every node runs thousands of tests of
// two large groups (a 45,000-term series each); and on 100,000 rows of
// predictors whose values are all distinct, where every node counts, merges
// and copies 100,000 categories per predictor.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "sheet/column_store.h"
#include "stats/chaid_runs.h"

namespace {

constexpr int kPredictors = 10;

void FillSheet(ColumnStore& store, long rows)
{
    store.Clear();
    std::mt19937_64 rng(32);
    std::uniform_int_distribution<int> value(1, 10);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (long r = 0; r < rows; ++r) {
        double v = -1.0;
        for (int p = 0; p < kPredictors; ++p) {
            const int x = value(rng);
            store.SetCell(r, p + 1, x);
            v += (p % 3 == 0 ? 0.15 : 0.03) * (x - 5.5) * (p % 2 ? 1 : -1);
        }
        store.SetCell(r, 0, uniform(rng) < 1 / (1 + std::exp(-v)) ? 1 : 0);
    }
}

void BM_ChaidGeneralRun(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillSheet(store, state.range(0));
    ChaidPredictorList list;
    list.fill(-1);
    for (int p = 0; p < kPredictors; ++p)
        list[static_cast<std::size_t>(p)] = p + 1;
    for (auto _ : state) {
        ChaidSettings settings{0.5, 7, 200, 0.05, 0};
        benchmark::DoNotOptimize(ChaidRunOnStore(nullptr, store, nullptr, settings, list, 1));
    }
    store.Clear();
}
BENCHMARK(BM_ChaidGeneralRun)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void FillManyValuedSheet(ColumnStore& store, long rows)
{
    store.Clear();
    const auto predictor = [](long r, int k) { return static_cast<double>((r * (k + 3) * 7919 / 11 + 13 * k) % 400); };
    for (long r = 0; r < rows; ++r) {
        store.SetCell(r, 0, predictor(r, 0) + predictor(r, 1) + static_cast<double>(r * 31 % 97));
        for (int p = 0; p < kPredictors; ++p)
            store.SetCell(r, p + 1, predictor(r, p));
    }
}

void BM_ChaidManyValuedPredictors(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillManyValuedSheet(store, state.range(0));
    ChaidPredictorList list;
    list.fill(-1);
    for (int p = 0; p < kPredictors; ++p)
        list[static_cast<std::size_t>(p)] = p + 1;
    for (auto _ : state) {
        ChaidSettings settings{50, 7, 25, 0.05, 0};
        benchmark::DoNotOptimize(ChaidRunOnStore(nullptr, store, nullptr, settings, list, 1));
    }
    store.Clear();
}
BENCHMARK(BM_ChaidManyValuedPredictors)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void FillDistinctValuedSheet(ColumnStore& store, long rows)
{
    store.Clear();
    // 7919 k + 1 is prime to 100,003, a prime: every predictor's values are
    // distinct.
    const auto predictor = [](long r, int k) {
        return static_cast<double>((static_cast<long long>(r) * (7919 * k + 1) + 13 * k) % 100003);
    };
    for (long r = 0; r < rows; ++r) {
        for (int p = 0; p < 3; ++p)
            store.SetCell(r, p + 1, predictor(r, p));
        // A 0/1 criterion whose share grows with the first predictor.
        const double share = 0.1 + 0.6 * predictor(r, 0) / 100003.0;
        store.SetCell(r, 0, static_cast<double>((r * 7919 % 1000) < 1000 * share));
    }
}

void BM_ChaidDistinctValuedPredictors(benchmark::State& state)
{
    ColumnStore& store = SheetColumnStore();
    FillDistinctValuedSheet(store, state.range(0));
    ChaidPredictorList list;
    list.fill(-1);
    for (int p = 0; p < 3; ++p)
        list[static_cast<std::size_t>(p)] = p + 1;
    for (auto _ : state) {
        ChaidSettings settings{0.5, 7, 25, 0.05, 0};
        benchmark::DoNotOptimize(ChaidRunOnStore(nullptr, store, nullptr, settings, list, 1));
    }
    store.Clear();
}
BENCHMARK(BM_ChaidDistinctValuedPredictors)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
