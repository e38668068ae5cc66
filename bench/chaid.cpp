// The general CHAID run on 100,000 and 200,000 complete rows: a 0/1
// criterion and 10 whole-number predictors of 10 values each, minimum group
// 200, grown until the 200-node table is full (the report text is built, not
// shown).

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

}  // namespace
