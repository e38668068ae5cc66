// A reported Cox fit of 10,000 cases by 5 predictors with its 101 c-index
// repetitions, and the Kaplan-Meier tables of 200,000 rows of 4 levels with
// their 16 sheet columns and 6 log-rank tests; held against R's coxph plus
// 101 bootstrap concordance() calls and survfit plus 6 survdiff calls on data
// made the same way (bench/survival_reference.R); and the tables of a factor
// of 100 levels.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "cox_cases.h"
#include "numeric/TOutput.h"
#include "sheet/column_store.h"
#include "stats/cox_fit.h"
#include "stats/kaplan_meier.h"
#include "stats/report_text.h"

namespace {

void BM_CoxReportedFit(benchmark::State& state)
{
    constexpr int k = 5;
    CoxData d = RandomCoxCases(10000, k, 4);
    for (int j = 0; j < k; ++j)
        d.names.push_back(Format("x%i", j + 1));
    DescribeCoxPredictors(d);
    OrderForCox(d);
    for (auto _ : state) {
        TOutput report;
        CoxFitOptions o;
        o.detail = 1;
        o.extended = true;
        benchmark::DoNotOptimize(CoxFit(d, &report, o).result.FitR);
    }
}
BENCHMARK(BM_CoxReportedFit)->Unit(benchmark::kMillisecond);

void BM_KaplanMeierTables(benchmark::State& state)
{
    constexpr int n = 200000;
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Series time, event, factor;
    for (int i = 0; i < n; ++i) {
        const int level = static_cast<int>(uniform(rng) * 4);
        factor.push_back(level + 1);
        time.push_back(std::ceil(-std::log(uniform(rng)) * 40 / (level + 1)));
        event.push_back(uniform(rng) < 0.8 ? 1 : 0);
    }
    ColumnStore& store = SheetColumnStore();
    for (auto _ : state) {
        store.Clear();
        const KaplanMeierTables t = KaplanMeier(time, event, factor, -1);
        store.AddColumn(t.time, "time", 0);
        store.AddColumn(t.event, "event", 0);
        store.AddColumn(t.atRisk, "at risc", 0);
        store.AddColumn(t.survival, "survival", 0);
        for (const KaplanMeierLevel& l : t.levels) {
            store.AddColumn(l.events01, Format("Events(%.1f)", l.value).c_str(), 0);
            store.AddColumn(l.atRisk, Format("at risc(%.1f)", l.value).c_str(), 0);
            store.AddColumn(l.survival, Format("Sur(%.1f)", l.value).c_str(), 0);
        }
        benchmark::DoNotOptimize(t.pairs.size());
    }
    store.Clear();
}
BENCHMARK(BM_KaplanMeierTables)->Unit(benchmark::kMillisecond);

// The tables and the 4,950 log-rank tests of a factor of 100 levels over
// 10,000 to 300,000 rows (the kernel alone, no sheet columns): each test
// is summed over the event times of its two levels.
void BM_KaplanMeierManyLevels(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Series time, event, factor;
    for (int i = 0; i < n; ++i) {
        factor.push_back(i % 100);
        time.push_back(-std::log(uniform(rng)) * 1000);  // every time distinct
        event.push_back(uniform(rng) < 0.8 ? 1 : 0);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(KaplanMeier(time, event, factor, -1).pairs.size());
}
BENCHMARK(BM_KaplanMeierManyLevels)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace
