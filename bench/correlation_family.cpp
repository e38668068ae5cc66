// The pair kernels of the correlation family over every pair of 10 columns
// of 10,000 to 1,000,000 values without gaps. Rank correlations as its rank
// run computes them, each column ranked once over its own values, against
// ranking both columns of every pair anew (RankCompletePairs), which gives
// the same numbers to the last bit; and the mutual information of every
// pair, one kernel call after the other as the run makes them.
//
// The correlation table of 100 columns of 100,000 values as the menu's
// commands make it (report and all, in the process's CPU time), without
// gaps, with a gap in every 97th row of each column, and of ranks; against
// one careful Regress per pair as the table was once made. R's cor() on data
// of the same shape: correlation_family_reference.R.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "app/TKq7App.h"
#include "app/TKq7Window.h"
#include "app/TSDIDecFrame.h"
#include "app/builtin_commands.h"
#include "app/correlation_family.h"
#include "headless_benchmark_main.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_entropy.h"
#include "numeric/kernels_rank_pairs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace {

constexpr int kColumns = 10;

std::vector<Series> Columns(std::size_t n)
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<Series> columns(kColumns, Series(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double shared = normal(rng);
        for (Series& c : columns)
            c[i] = std::round((shared + normal(rng)) * 100) / 100;  // ties, as in measured data
    }
    return columns;
}

void BM_RankPairsEachPairAnew(benchmark::State& state)
{
    const std::vector<Series> columns = Columns(static_cast<std::size_t>(state.range(0)));
    Series x, y;
    for (auto _ : state) {
        double sum = 0;
        for (int a = 0; a < kColumns; ++a)
            for (int b = a + 1; b < kColumns; ++b) {
                x = columns[a];
                y = columns[b];
                RankCompletePairs(x, y, 0, 0.0);
                sum += DescriptiveStatisticsKernels::Regress(x, y, -1, -1, 0, 0.0, 0, 0).r;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RankPairsEachPairAnew)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RankPairsOwnRanksOnce(benchmark::State& state)
{
    const std::vector<Series> columns = Columns(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<Series> ranks = columns;
        std::vector<std::vector<std::size_t>> absent;
        for (Series& r : ranks) {
            absent.push_back(AbsentRows(r, 0, 0.0));
            RankOwnValues(r, 0, 0.0);
        }
        double sum = 0;
        for (int a = 0; a < kColumns; ++a)
            for (int b = a + 1; b < kColumns; ++b)
                if (OwnRanksServePair(ranks[a].size(), absent[a], ranks[b].size(), absent[b]) &&
                    OwnRanksServePair(ranks[b].size(), absent[b], ranks[a].size(), absent[a]))
                    sum += DescriptiveStatisticsKernels::Regress(ranks[a], ranks[b], -1, -1, 0, 0.0, 0, 0).r;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RankPairsOwnRanksOnce)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MutualInformationPairs(benchmark::State& state)
{
    const std::vector<Series> columns = Columns(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (int a = 0; a < kColumns; ++a)
            for (int b = a + 1; b < kColumns; ++b)
                sum += EntropyKernels::MutualInformation(columns[a], columns[b], -1, -1, 0, 0.0).r;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MutualInformationPairs)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 100 columns of 100,000 values: a shared part and one of their own, in
// hundredths (ties, as in measured data); with gaps, every 97th row of each
// column (shifted by 7 rows from column to column) is missing.
std::vector<Series> TableColumns(bool gaps)
{
    constexpr std::size_t kRows = 100000, kTableColumns = 100;
    std::mt19937_64 rng(63);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<Series> columns(kTableColumns, Series(kRows));
    for (std::size_t i = 0; i < kRows; ++i) {
        const double shared = normal(rng);
        for (std::size_t c = 0; c < kTableColumns; ++c) {
            columns[c][i] = std::round((shared + normal(rng)) * 100) / 100;
            if (gaps && (i + 7 * (c + 1)) % 97 == 0)
                columns[c][i] = kMissingValue;
        }
    }
    return columns;
}

// Kinds of table: 0 correlation, 1 correlation with gaps, 2 rank correlation.
void BM_CorrelationTable100Columns(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    auto app = std::make_unique<TKq7App>("-");
    app->InitInstance();
    auto* main = dynamic_cast<TKq7Window*>(app->Frame()->GetClientWindow());
    ColumnStore& store = main->Sheet()->Store();
    const std::vector<Series> columns = TableColumns(kind == 1);
    for (std::size_t c = 0; c < columns.size(); ++c)
        store.AddColumn(columns[c], ("x" + std::to_string(c + 1)).c_str(), 0);
    BuiltinContext& ctx = main->Builtin().Context();
    for (auto _ : state) {
        for (long c = 1; c <= static_cast<long>(columns.size()); ++c)
            store.SetMarked(c, true);
        CorrelationFamily::RunCorrelationMatrix(ctx, kind == 2);
        store.ClearColumnMarks();
        state.PauseTiming();
        ctx.report.NewReport();
        state.ResumeTiming();
    }
    app.reset();
}
BENCHMARK(BM_CorrelationTable100Columns)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_CorrelationTable100ColumnsPairByPair(benchmark::State& state)
{
    const std::vector<Series> columns = TableColumns(state.range(0) == 1);
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t a = 0; a < columns.size(); ++a)
            for (std::size_t b = a + 1; b < columns.size(); ++b)
                sum += DescriptiveStatisticsKernels::Regress(columns[a], columns[b], -1, -1, 0, 0.0, 0, 0).r;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CorrelationTable100ColumnsPairByPair)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadlessBenchmarks(argc, argv);
}
