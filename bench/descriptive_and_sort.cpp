#include <benchmark/benchmark.h>

#include <random>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/random_source.h"

// Kernels of the series workspace on a million values with a few gaps.
namespace {

Series MillionValues()
{
    std::mt19937 gen(42);
    std::normal_distribution<double> normal(10.0, 3.0);
    Series s(1000000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (i % 101 == 0) ? kMissingValue : normal(gen);
    return s;
}

const Series& Data()
{
    static const Series data = MillionValues();
    return data;
}

}  // namespace

static void BM_Describe(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TDataVerwaltenNew::Describe(Data(), -1, -1, 0, 0.0));
}
BENCHMARK(BM_Describe)->Unit(benchmark::kMillisecond);

static void BM_Median(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TDataVerwaltenNew::Median(Data(), 0, 0.0, -1, -1));
}
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);

static void BM_Percentile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TDataVerwaltenNew::Percentile(Data(), 95, 0, 0.0));
}
BENCHMARK(BM_Percentile)->Unit(benchmark::kMillisecond);

// Mode 1 ascending, 2 descending, 3 random order (Shell's method with drawn comparisons).
static void BM_Sort(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    SeedRandom(7);
    for (auto _ : state) {
        state.PauseTiming();
        Series s = Data();
        state.ResumeTiming();
        TDataVerwaltenNew::Sort(s, mode);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Sort)->ArgName("mode")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

static void BM_SortWithCompanions(benchmark::State& state)
{
    // Arg 0: the first companion passed again as the second, as the ranks and
    // the ROC curve do; a plain sort stands in. Arg 1: row numbers as the
    // second companion, so rows tied on key and first companion can be told
    // apart and Shell's method itself has to run.
    const bool rowNumbers = state.range(0) == 1;
    Series firstCompanion(Data().size()), secondCompanion(Data().size());
    for (size_t i = 0; i < firstCompanion.size(); ++i) {
        firstCompanion[i] = static_cast<double>(i % 1000);
        secondCompanion[i] = rowNumbers ? static_cast<double>(i) : firstCompanion[i];
    }
    for (auto _ : state) {
        state.PauseTiming();
        Series key = Data(), first = firstCompanion, second = secondCompanion;
        // Rounded keys give many ties, so the tie-break on the first companion works too.
        for (double& k : key)
            k = static_cast<double>(static_cast<long>(k * 10));
        state.ResumeTiming();
        TDataVerwaltenNew::SortWithCompanions(key, first, second, 1);
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_SortWithCompanions)->ArgName("rowNumbers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The statistics record built point by point, as the row statistics, the
// correlation within runs of codes and moving correlations build it. Arg 0:
// values of ordinary size; arg 1: the same values times 1e300, whose squares
// lie beyond the doubles and which are added scaled.
static void BM_AccumulatePointByPoint(benchmark::State& state)
{
    const double unit = state.range(0) == 1 ? 1e300 : 1.0;
    Series x = Data();
    for (double& v : x)
        if (!IsMissing(v))
            v *= unit;
    for (auto _ : state) {
        StatRecord r;
        for (size_t i = 0; i < x.size(); ++i)
            if (!IsMissing(x[i]))
                r = TDataVerwaltenNew::Accumulate(r, 0, x[i], 0.5 * x[i] + unit * (i % 7));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AccumulatePointByPoint)->ArgName("huge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// AbschKorrelieren's kernel on a million rows in runs of 1000 codes.
static void BM_CorrelateBySection(benchmark::State& state)
{
    Series codes(Data().size()), y(Data().size());
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<double>(i / 1000);
        y[i] = IsMissing(Data()[i]) ? kMissingValue : 0.5 * Data()[i] + static_cast<double>(i % 7);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Series a = Data(), b = y;
        state.ResumeTiming();
        TDataVerwaltenNew::CorrelateBySection(a, b, codes);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_CorrelateBySection)->Unit(benchmark::kMillisecond);
