// The least-squares polynomial fit of the menu command and of Polynom: a
// million values about 1e15 with a spread of about 20 on their row numbers,
// at the orders 2 (the line), 4, 8 (Polynom's) and 12 (corrected from the
// residuals); the fitted values, r and the coefficients.

#include <benchmark/benchmark.h>

#include "numeric/kernels_curve_fits.h"

namespace {

void BM_FitPolynomial(benchmark::State& state)
{
    constexpr std::size_t kCount = 1000000;
    Series x(kCount), y(kCount);
    unsigned seed = 7;
    for (std::size_t i = 0; i < kCount; ++i) {
        seed = seed * 1103515245u + 12345u;
        x[i] = static_cast<double>(i + 1);
        y[i] = 1e15 + static_cast<double>((seed >> 16) % 2000) / 100.0;
    }
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Series result;
        CurveFitKernels::FitPolynomial(x, y, result, order);
        benchmark::DoNotOptimize(result.data());
    }
}
// The fit runs on a worker while the caller serves its windows: the CPU
// time is the process's.
BENCHMARK(BM_FitPolynomial)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
