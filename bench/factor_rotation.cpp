#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scaling/rotation/factor_rotation.h"

// Varimax of 1,500 variables by 75 factors of random loadings, the largest
// matrix of the engine's classic size; held against R's stats::varimax on
// the same kind of matrix.
namespace {

std::vector<float> RandomLoadings(int nv, int nf)
{
    std::vector<float> a(static_cast<std::size_t>(nv) * nf);
    std::uint32_t s = 12345;
    for (float& x : a) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>((s >> 8) * (1.0 / 16777216.0)) * 2.0f - 1.0f;
    }
    return a;
}

void BM_Varimax1500x75(benchmark::State& state)
{
    const std::vector<float> input = RandomLoadings(1500, 75);
    for (auto _ : state) {
        std::vector<float> a = input;
        benchmark::DoNotOptimize(rotation::RotateFactors(a.data(), "V", 75, 1500));
    }
}
BENCHMARK(BM_Varimax1500x75)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
