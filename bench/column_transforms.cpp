// The per-column transforms of "Data Transformations" run as the menu runs
// them: one marked column of 10,000 to 1,000,000 values read from the sheet,
// transformed and added as a new column. The figure per column tells which
// transforms need a poll inside a column (one column alone can pass half a
// second) and which are served by the polls between columns.
//
// Beside them, the splits into groups and the ranks against the ways they
// were computed before: each bound of a split found by its own percentile
// (a selection over all values), the ranks by a sort with companions. The
// results are the same bit for bit (tests/numeric/transforms_test.cpp).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "app/column_transforms.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/random_source.h"
#include "sheet/column_store.h"

namespace {

// A series with two periods and noise, one value in 101 missing.
Series Signal(std::size_t n)
{
    Series s(n);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        s[i] = i % 101 == 50 ? kMissingValue
                             : std::sin(0.013 * static_cast<double>(i)) + 0.5 * std::cos(0.31 * static_cast<double>(i)) +
                                   static_cast<double>(state >> 16) / 65536.0;
    }
    return s;
}

// The window's parts that the commands borrow, without any window.
struct Bench {
    ColumnStore store;
    TOutput report;
    TDataVerwaltenNew workspace{nullptr, "Bench"};
    AnalysisSelection selection;
    Series input, result, listA, listB;
    MainWorkVectors work{input, result, listA, listB};
    BuiltinContext ctx{store, report, workspace, selection, work, nullptr, {}, {}};

    // Drops every column after the first.
    void Trim()
    {
        for (long c = store.GetNumColumns(); c > 1; --c)
            store.ColumnArray(c).clear();
        store.UpdateNumColumns();
        report.NewReport();
    }
};

using W = TDataVerwaltenNew;

// 40 groups of equal shares ("<=" bounds), as the split kernel makes them.
void BM_Split40(benchmark::State& st)
{
    const Series x = Signal(static_cast<std::size_t>(st.range(0)));
    Series result;
    for (auto _ : st) {
        W::SplitByProportionLe(x, result, 40, 0, 0, 0);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_Split40)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same 40 groups with each bound a percentile of its own.
void BM_Split40BoundByBound(benchmark::State& st)
{
    const Series x = Signal(static_cast<std::size_t>(st.range(0)));
    Series result;
    for (auto _ : st) {
        const StatRecord rec = W::Describe(x, -1, -1, 0, 0.0);
        result.assign(x.size(), kMissingValue);
        double lower = rec.minX - 1.0;
        for (int j = 1; j <= 40; ++j) {
            double upper = j < 40 ? W::Percentile(x, j * 2.5, 0, 0.0) : rec.maxX + 1.0;
            if (IsMissing(upper))
                upper = rec.maxX + 1.0;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!IsMissing(x[i]) && lower < x[i] && x[i] <= upper)
                    result[i] = j - 1;
            lower = upper;
        }
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_Split40BoundByBound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RankOrder(benchmark::State& st)
{
    const Series x = Signal(static_cast<std::size_t>(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        Series ranks = x;
        st.ResumeTiming();
        W::RankOrder(ranks);
        benchmark::DoNotOptimize(ranks.data());
    }
}
BENCHMARK(BM_RankOrder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The ranks from the values sorted with their positions as companions.
void BM_RankOrderByCompanionSort(benchmark::State& st)
{
    const Series x = Signal(static_cast<std::size_t>(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        Series ranks = x;
        st.ResumeTiming();
        Series values, positions;
        for (std::size_t i = 0; i < ranks.size(); ++i)
            if (!IsMissing(ranks[i])) {
                values.push_back(ranks[i]);
                positions.push_back(static_cast<double>(i));
            }
        W::SortWithCompanions(values, positions, positions, 1);
        for (std::size_t p = 0; p < values.size();) {
            std::size_t q = p;
            while (q + 1 < values.size() && values[q + 1] == values[p])
                ++q;
            for (std::size_t i = p; i <= q; ++i)
                ranks[static_cast<std::size_t>(positions[i])] = 0.5 * static_cast<double>(p + q + 2);
            p = q + 1;
        }
        benchmark::DoNotOptimize(ranks.data());
    }
}
BENCHMARK(BM_RankOrderByCompanionSort)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ColumnTransform(benchmark::State& st)
{
    const int command = static_cast<int>(st.range(0));
    Bench b;
    b.store.AddColumn(Signal(static_cast<std::size_t>(st.range(1))), "x", 0);
    b.store.SetMarked(1, true);
    SeedRandom(7);
    for (auto _ : st) {
        ColumnTransforms::Run(b.ctx, command);
        st.PauseTiming();
        b.Trim();
        st.ResumeTiming();
    }
}

// Interpolation of the gaps (step 1) and the peak series: commands of one
// or two columns, with a walk of their own.
void BM_InterpolateAndPeaks(benchmark::State& st)
{
    const bool peaks = st.range(0) == 1;
    Bench b;
    b.store.AddColumn(Signal(static_cast<std::size_t>(st.range(1))), "x", 0);
    b.store.SetMarked(1, true);
    for (auto _ : st) {
        if (peaks)
            ColumnTransforms::CmPeakSeries(b.ctx);
        else
            ColumnTransforms::CmInterpolate(b.ctx, 11348);
        st.PauseTiming();
        b.Trim();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_InterpolateAndPeaks)
    ->ArgNames({"peaks", "n"})
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Ascending sort, random order, surrogate, bootstrap, ranks, 40 intervals
// (<=), centile classes, 10-fold smoothing, z, distribution D, trend adjustment.
const int kCommands[] = {11162, 11160, 11392, 11414, 11433, 11471, 11472, 11387, 11286, 11155, 11284};

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"command", "n"});
    for (int command : kCommands)
        for (int n : {10000, 100000, 1000000})
            b->Args({command, n});
}
BENCHMARK(BM_ColumnTransform)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
