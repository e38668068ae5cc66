#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/fourier_transform.h"
#include "numeric/random_source.h"

namespace {

// A series with several periods and some noise.
Series Signal(int n)
{
    Series s(static_cast<std::size_t>(n));
    std::uint32_t state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        s[static_cast<std::size_t>(i)] =
            std::sin(0.013 * i) + 0.5 * std::cos(0.31 * i) + static_cast<double>(state >> 16) / 65536.0;
    }
    return s;
}

// 1,000,000 = 2^6·5^6 goes through the radix passes; 999,983 is prime.
constexpr int kComposite = 1000000;
constexpr int kPrime = 999983;

void BM_ComplexFft(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Series x = Signal(n);
    std::vector<double> re(x.begin(), x.end()), im(static_cast<std::size_t>(n), 0.0);
    // The first transform of a length builds its root and chirp tables; later ones reuse them.
    MixedRadixFft(re.data(), im.data(), n, -1);
    for (auto _ : state) {
        MixedRadixFft(re.data(), im.data(), n, -1);
        benchmark::DoNotOptimize(re.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ComplexFft)->Arg(kComposite)->Arg(kPrime)->Unit(benchmark::kMillisecond);

void BM_AmplitudeSpectrum(benchmark::State& state)
{
    const Series x = Signal(static_cast<int>(state.range(0)));
    Series result;
    for (auto _ : state) {
        TDataVerwaltenNew::FourierSpectrum(x, result, 0);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_AmplitudeSpectrum)->Arg(kComposite)->Arg(kPrime)->Unit(benchmark::kMillisecond);

void BM_PhaseRandomisedSurrogate(benchmark::State& state)
{
    const Series x = Signal(static_cast<int>(state.range(0)));
    Series result;
    SeedRandom(1);
    for (auto _ : state) {
        TDataVerwaltenNew::DftSurrogate(x, result);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_PhaseRandomisedSurrogate)->Arg(kComposite)->Arg(kPrime)->Unit(benchmark::kMillisecond);

void BM_SectionMeanStep1(benchmark::State& state)
{
    const Series x = Signal(kComposite);
    Series result;
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TDataVerwaltenNew::SectionStatistic(x, result, width, 1, 1, 0, 0, 0.0, 0, 1);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_SectionMeanStep1)->Arg(10)->Unit(benchmark::kMillisecond);

// Moving SD of every window (step 1) over a million values, on the series
// and on the series + 1e9, where the windows are summed about a value of
// their own; widths 10, 1,000 and 100,000.
void BM_SectionSdStep1(benchmark::State& state)
{
    Series x = Signal(kComposite);
    for (double& v : x)
        v += static_cast<double>(state.range(1));
    Series result;
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TDataVerwaltenNew::SectionStatistic(x, result, width, 2, 1, 0, 0, 0.0, 0, 1);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_SectionSdStep1)
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1000000000})
    ->Unit(benchmark::kMillisecond);

// Correlation by lag over half the series' length, through the kernel the
// autocorrelation command runs (here without a window, so its progress
// only pumps); R's side is in autocorrelation_reference.R.
void BM_AutocorrelationHalfLength(benchmark::State& state)
{
    const Series x = Signal(static_cast<int>(state.range(0)));
    Series r;
    for (auto _ : state) {
        TDataVerwaltenNew::AutoCorrelation(x, x, r, static_cast<unsigned>(x.size() / 2));
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_AutocorrelationHalfLength)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Smooth(benchmark::State& state)
{
    const Series x = Signal(kComposite);
    for (auto _ : state) {
        Series s = x;
        TDataVerwaltenNew::Smooth(s, 2);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Smooth)->Unit(benchmark::kMillisecond);

void BM_FluctuationF(benchmark::State& state)
{
    const Series x = Signal(kComposite);
    Series result;
    for (auto _ : state) {
        TDataVerwaltenNew::FluctuationF(x, result, 7, -1);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_FluctuationF)->Unit(benchmark::kMillisecond);

void BM_DistributionD(benchmark::State& state)
{
    const Series x = Signal(kComposite);
    Series result;
    for (auto _ : state) {
        TDataVerwaltenNew::DistributionD(x, result, 7, -1);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_DistributionD)->Unit(benchmark::kMillisecond);

}  // namespace
