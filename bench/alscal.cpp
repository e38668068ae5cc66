// Scaling engine: data input and initial configuration of ordinal data
// (n = 1,000; the additive constant is O(n^3)), and a whole ordinal run of
// n = 500 in two dimensions with the "MDS" template's options. The R
// timings to compare with come from bench/alscal_reference.R.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scaling/alscal/alscal.h"
#include <cstdlib>
#include <filesystem>

namespace {

// Random planar points; their distances with noise, rounded to one decimal
// (ordinal data with ties), as an n x n + 1 matrix.
std::vector<float> NoisyDistances(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 10.0);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = uniform(random);
        y[static_cast<std::size_t>(i)] = uniform(random);
    }
    std::vector<float> m(static_cast<std::size_t>(n) * n + 1, 0.0f);
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k) {
            const double d = std::hypot(x[static_cast<std::size_t>(k - 1)] - x[static_cast<std::size_t>(j - 1)],
                                        y[static_cast<std::size_t>(k - 1)] - y[static_cast<std::size_t>(j - 1)]) +
                             noise(random);
            m[static_cast<std::size_t>(j) * n + k] = static_cast<float>(std::round(std::max(d, 0.0) * 10) / 10);
        }
    return m;
}

std::string PrivateFolder()
{
    std::string pattern = "/tmp/zelvox-bench-alscal-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string(".");
}

AlscalParams OrdinalRecord(int n, int maxit)
{
    AlscalParams p{};
    p.NROW = n;
    p.NDTYP = 3;
    p.NPS = 1;
    p.NWC = 1;
    p.polynomialConstant = 1;
    p.NDIM = 2;
    p.NDMN = 2;
    p.NNC = 1;
    p.MAXIT = maxit;
    p.INDATA = 1;
    p.INITX = 1;
    p.EPSI = 0.001f;
    p.STMIN = 0.005f;
    std::strcpy(p.title, "ALSCAL");
    return p;
}

// MAXIT below 1: data input, initial configuration and its scaling, then
// the tables of that configuration; no iteration.
void BM_AlscalInputAndInitialConfiguration(benchmark::State& state)
{
    const int n = 1000;
    const auto m = NoisyDistances(n, 1);
    const AlscalParams p = OrdinalRecord(n, -1);
    const std::string folder = PrivateFolder();
    SetAlscalReportFolder(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(Alscal(m.data(), m.size(), &p));
    SetAlscalReportFolder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AlscalInputAndInitialConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the initial configuration read from cards in the working
// folder (a format card and a line for each of the 1000 stimuli) in place
// of the classical scaling.
void BM_AlscalInputAndConfigurationFromCards(benchmark::State& state)
{
    const int n = 1000;
    const auto m = NoisyDistances(n, 1);
    AlscalParams p = OrdinalRecord(n, -1);
    p.INITX = 2;
    const std::string folder = PrivateFolder();
    SetAlscalReportFolder(folder);
    const auto left = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        std::ofstream cards("fort.1", std::ios::binary);
        cards << "(2F10.4)\n";
        for (int i = 0; i < n; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%10.4f%10.4f\n", std::cos(0.01 * i), std::sin(0.01 * i));
            cards << line;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Alscal(m.data(), m.size(), &p));
    std::filesystem::current_path(left);
    SetAlscalReportFolder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AlscalInputAndConfigurationFromCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AlscalWholeOrdinalRun(benchmark::State& state)
{
    const int n = 500;
    const auto m = NoisyDistances(n, 2);
    const AlscalParams p = OrdinalRecord(n, 500);
    const std::string folder = PrivateFolder();
    SetAlscalReportFolder(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(Alscal(m.data(), m.size(), &p));
    SetAlscalReportFolder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AlscalWholeOrdinalRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
