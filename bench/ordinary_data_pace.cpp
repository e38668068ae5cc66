// The pace of kernels on ordinary data (values of the size of reaction times
// or heart rates: far from 0 beside their spread, no extremes), each timed
// against a plain reference kernel in the same run, in turns, so that a busy
// machine stretches both alike. Times are the process's CPU time (a worker
// that a kernel hands a step to counts too). The counter "per_reference" is
// the kernel's time over the reference's:
// - moving correlation windows and the correlation within runs of codes
//   (AbschKorrelieren), which build the point-by-point record value by
//   value, against the same windows and runs by a plain Welford update
//   without the means' low parts;
// - the ordering of a million Cox cases of 10 predictors, against a plain
//   ordering (the stable radix order of the times per state, then the rows
//   gathered in that order, without polls);
// - the ROC areas with their variance and covariance terms of a million
//   cases, against a plain sort of the cases' values.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cox_cases.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/cpu_time.h"
#include "numeric/kernels_sorting.h"
#include "stats/cox_fit.h"

namespace {

double SecondsOf(const auto& work)
{
    const double start = ProcessCpuSeconds();
    work();
    return ProcessCpuSeconds() - start;
}

// Runs kernel(part) and reference(part) in turn for each of the parts,
// each after prepare(part) (untimed): parts of a few milliseconds see the
// same load on the machine. The iteration's time is the kernel's, and
// per_reference the ratio of their sums.
void TimeAgainstReference(benchmark::State& state, int parts, const auto& prepare, const auto& kernel,
                          const auto& reference)
{
    double kernelSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (int part = 0; part < parts; ++part) {
            prepare(part);
            iteration += SecondsOf([&] { kernel(part); });
            prepare(part);
            referenceSeconds += SecondsOf([&] { reference(part); });
        }
        kernelSeconds += iteration;
        state.SetIterationTime(iteration);
    }
    state.counters["per_reference"] = kernelSeconds / referenceSeconds;
}

// Reaction-time-like values: mean 450, SD 80, every 101st missing.
Series OrdinaryValues(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(450.0, 80.0);
    Series s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = i % 101 == 0 ? kMissingValue : normal(gen);
    return s;
}

// r of the pairs (x, y) taken, by Welford's update of plain means.
struct PlainCorrelation {
    double n = 0, meanX = 0, meanY = 0, squaresX = 0, squaresY = 0, products = 0;

    void Add(double x, double y)
    {
        n += 1;
        const double dx = x - meanX;
        meanX += dx / n;
        const double dy = y - meanY;
        meanY += dy / n;
        squaresX += dx * (x - meanX);
        squaresY += dy * (y - meanY);
        products += dx * (y - meanY);
    }
    double R() const { return products / std::sqrt(squaresX * squaresY); }
};

// r of the pairs of rows [begin, end) where both values are taken.
double PlainR(const Series& x, const Series& y, std::size_t begin, std::size_t end)
{
    PlainCorrelation c;
    for (std::size_t i = begin; i < end; ++i)
        if (!IsMissing(x[i]) && !IsMissing(y[i]))
            c.Add(x[i], y[i]);
    return c.R();
}

// 200,000 windows of 50 pairs, in 40 parts.
void BM_MovingCorrelation(benchmark::State& state)
{
    constexpr int kWidth = 50, kParts = 40;
    constexpr std::size_t kWindows = 5000;
    std::vector<Series> xs, ys;
    for (int part = 0; part < kParts; ++part) {
        xs.push_back(OrdinaryValues(kWindows + kWidth, 2 * part + 1));
        ys.push_back(OrdinaryValues(kWindows + kWidth, 2 * part + 2));
    }
    Series result;
    TimeAgainstReference(
        state, kParts, [](int) {},
        [&](int part) { TDataVerwaltenNew::MovingCorrelation(xs[part], ys[part], result, 0, kWidth); },
        [&](int part) {
            result.clear();
            for (std::size_t i = 0; i < kWindows; ++i)
                result.push_back(PlainR(xs[part], ys[part], i, i + kWidth));
            benchmark::DoNotOptimize(result.data());
        });
}
BENCHMARK(BM_MovingCorrelation)->UseManualTime()->Unit(benchmark::kMillisecond);

// A million rows in runs of 1,000 codes, in 20 parts.
void BM_CorrelateBySection(benchmark::State& state)
{
    constexpr std::size_t kRows = 50000, kRun = 1000;
    constexpr int kParts = 20;
    std::vector<Series> xs, ys;
    for (int part = 0; part < kParts; ++part) {
        xs.push_back(OrdinaryValues(kRows, 2 * part + 3));
        ys.push_back(OrdinaryValues(kRows, 2 * part + 4));
    }
    Series codes(kRows), a, b;
    for (std::size_t i = 0; i < kRows; ++i)
        codes[i] = static_cast<double>(i / kRun);
    std::vector<double> r;
    TimeAgainstReference(
        state, kParts,
        [&](int part) {
            a = xs[part];
            b = ys[part];
        },
        [&](int) { TDataVerwaltenNew::CorrelateBySection(a, b, codes); },
        [&](int) {
            r.clear();
            for (std::size_t begin = 0; begin < kRows; begin += kRun)
                r.push_back(PlainR(a, b, begin, begin + kRun));
            benchmark::DoNotOptimize(r.data());
        });
}
BENCHMARK(BM_CorrelateBySection)->UseManualTime()->Unit(benchmark::kMillisecond);

// The rows of d stably ordered by time descending, the censored first at
// equal times.
void PlainCoxOrder(CoxData& d)
{
    const std::size_t n = static_cast<std::size_t>(d.n), k = static_cast<std::size_t>(d.k);
    std::vector<std::uint32_t> byStatus;
    byStatus.reserve(n);
    for (double event : {0.0, 1.0})
        for (std::size_t i = 0; i < n; ++i)
            if (d.status[i] == event)
                byStatus.push_back(static_cast<std::uint32_t>(i));
    Series negative(n);
    for (std::size_t p = 0; p < n; ++p)
        negative[p] = -d.time[byStatus[p]];
    std::vector<std::uint32_t> byTime;
    SortingKernels::StableAscendingOrder(negative, byTime);
    Series time(n), status(n);
    std::vector<double> x(n * k);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = byStatus[byTime[i]];
        time[i] = d.time[from];
        status[i] = d.status[from];
        std::copy_n(d.x.begin() + static_cast<std::ptrdiff_t>(from * k), k,
                    x.begin() + static_cast<std::ptrdiff_t>(i * k));
    }
    d.time.swap(time);
    d.status.swap(status);
    d.x.swap(x);
}

void BM_OrderForCox(benchmark::State& state)
{
    const CoxData cases = RandomCoxCases(1000000, 10, 5);
    CoxData d;
    TimeAgainstReference(
        state, 1, [&](int) { d = cases; },
        [&](int) {
            OrderForCox(d);
            benchmark::DoNotOptimize(d.x.data());
        },
        [&](int) {
            PlainCoxOrder(d);
            benchmark::DoNotOptimize(d.x.data());
        });
}
BENCHMARK(BM_OrderForCox)->UseManualTime()->Unit(benchmark::kMillisecond);

// Cases of two predictors on a grid of 0.01, so that many values tie.
void RocCases(std::size_t n, Series& state, Series& p1, Series& p2)
{
    std::mt19937_64 rng(6);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    state.clear();
    p1.clear();
    p2.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const double s = uniform(rng) < 0.4 ? 1 : 0;
        state.push_back(s);
        p1.push_back(std::round((normal(rng) + s) * 100) / 100);
        p2.push_back(std::round((normal(rng) + 0.5 * s) * 100) / 100);
    }
}

// Arg: cases. RocAuc of both predictors and RocCompare, as the ROC command
// runs them.
void BM_Roc(benchmark::State& state)
{
    Series event, p1, p2, s, p, sorted;
    RocCases(static_cast<std::size_t>(state.range(0)), event, p1, p2);
    TimeAgainstReference(
        state, 1, [](int) {},
        [&](int) {
            double emp, u, sd, a1, a2, s1, s2, cov;
            for (const Series* predictor : {&p1, &p2}) {
                s = event;
                p = *predictor;
                TDataVerwaltenNew::RocAuc(s, p, emp, u, sd);
                benchmark::DoNotOptimize(sd);
            }
            TDataVerwaltenNew::RocCompare(event, p1, p2, a1, a2, s1, s2, cov);
            benchmark::DoNotOptimize(cov);
        },
        [&](int) {
            for (const Series* predictor : {&p1, &p2}) {
                sorted = *predictor;
                std::sort(sorted.begin(), sorted.end());
                benchmark::DoNotOptimize(sorted.data());
            }
        });
}
BENCHMARK(BM_Roc)->ArgName("cases")->Arg(50000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
