// The main window's ROC command and bootstrap samples against the kernel
// calls they are made of: CmRoc's analysis of two predictors over 5,000 +
// 5,000 cases against its two RocAuc calls and one RocCompare (the kernels
// alone are also in recurrence_roc_distribution.cpp), and 500 bootstrap
// columns of a 20,000-value column against the 500 BootstrapSample calls.

#include <benchmark/benchmark.h>

#include <cmath>

#include "app/main_window_analyses.h"
#include "numeric/TOutput.h"
#include "sheet/column_store.h"

namespace {

using W = TDataVerwaltenNew;

void Cases(Series& state, Series& p1, Series& p2)
{
    unsigned seed = 99;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int positive = i % 2;
        const double noise = static_cast<double>((seed >> 16) % 1000) / 250.0;
        state.push_back(positive);
        p1.push_back(std::round((noise + positive) * 20) / 20);
        p2.push_back(std::round((noise * 0.7 + positive) * 10) / 10);
    }
}

// The window's parts that the commands borrow, without any window.
struct Bench {
    ColumnStore store;
    TOutput report;
    TDataVerwaltenNew workspace{nullptr, "Bench"};
    AnalysisSelection selection;
    Series input, result, listA, listB, criterion;
    MainWorkVectors work{input, result, listA, listB};
    MainWindowAnalyses analyses{BuiltinContext{store, report, workspace, selection, work, nullptr, {}, {}}, nullptr,
                                criterion};

    // Drops every column after the first `keep`.
    void Trim(long keep)
    {
        for (long c = store.GetNumColumns(); c > keep; --c)
            store.ColumnArray(c).clear();
        store.UpdateNumColumns();
        report.NewReport();
    }
};

void BM_RocKernelsOfCmRoc(benchmark::State& st)
{
    Series state, p1, p2;
    Cases(state, p1, p2);
    for (auto _ : st) {
        double emp, u, sd;
        Series s = state, p = p1;
        W::RocAuc(s, p, emp, u, sd);
        s = state;
        p = p2;
        W::RocAuc(s, p, emp, u, sd);
        double a1, a2, s1, s2, cov;
        W::RocCompare(state, p1, p2, a1, a2, s1, s2, cov);
        benchmark::DoNotOptimize(cov);
    }
}
BENCHMARK(BM_RocKernelsOfCmRoc)->Unit(benchmark::kMillisecond);

void BM_CmRoc(benchmark::State& st)
{
    Bench b;
    Series state, p1, p2;
    Cases(state, p1, p2);
    b.store.AddColumn(state, "event", 0);
    b.store.AddColumn(p1, "p1", 0);
    b.store.AddColumn(p2, "p2", 0);
    for (auto _ : st) {
        b.analyses.RocOfColumns(1, 2, 3);
        st.PauseTiming();
        b.Trim(3);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_CmRoc)->Unit(benchmark::kMillisecond);

Series Column20000()
{
    Series x(20000);
    unsigned seed = 7;
    for (double& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<double>((seed >> 8) % 100000) / 100.0;
    }
    return x;
}

void BM_FiveHundredBootstrapSamples(benchmark::State& st)
{
    const Series x = Column20000();
    Series sample;
    for (auto _ : st) {
        for (int pass = 0; pass < MainWindowAnalyses::kBootstrapPasses; ++pass) {
            W::BootstrapSample(x, sample);
            benchmark::DoNotOptimize(sample.data());
        }
    }
}
BENCHMARK(BM_FiveHundredBootstrapSamples)->Unit(benchmark::kMillisecond);

void BM_CmBootstrapSamples(benchmark::State& st)
{
    Bench b;
    b.store.AddColumn(Column20000(), "x", 0);
    b.store.SetMarked(1, true);
    for (auto _ : st) {
        b.analyses.CmBootstrapSamples();
        st.PauseTiming();
        b.Trim(1);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_CmBootstrapSamples)->Unit(benchmark::kMillisecond);

}  // namespace
