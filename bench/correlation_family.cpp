// The pair kernels of the correlation family over every pair of 10 columns
// of 10,000 to 1,000,000 values without gaps. Rank correlations as its rank
// run computes them, each column ranked once over its own values, against
// ranking both columns of every pair anew (RankCompletePairs), which gives
// the same numbers to the last bit; and the mutual information of every
// pair, one kernel call after the other as the run makes them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_entropy.h"
#include "numeric/kernels_rank_pairs.h"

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

}  // namespace
