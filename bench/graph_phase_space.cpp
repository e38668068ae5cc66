// The phase-space figure: 500,000 points in 3-D with greyscale painted into
// a 556 x 558 bitmap (line and pixels), the potential grid at G = 100, and
// the 5300 x 6000 bitmap export.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "graphs/PRaumWindow.h"
#include "platform/application_host.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/window.h"
#include "resources/register_all.h"

namespace {

constexpr int kPoints = 500000;

struct Viewer {
    platform::Window owner{nullptr, "Owner"};
    PRaumWindow* window = nullptr;
    explicit Viewer(PhaseViewSettings s)
    {
        owner.MoveWindow(0, 0, 600, 600);
        owner.Create();
        window = new PRaumWindow(&owner);
        window->Create();
        window->MoveWindow(0, 0, 556, 558);
        // A Henon orbit of 500,000 points (one column, lag 1).
        gPhaseSeries.clear();
        gPhaseSeries.reserve(kPoints + 2);
        double a = 0.1, b = 0.1;
        for (int k = 0; k < kPoints + 102; ++k) {
            const double next = 1 - 1.4 * a * a + b;
            b = 0.3 * a;
            a = next;
            if (k >= 100)
                gPhaseSeries.push_back(5 * a);
        }
        s.rotateAroundCenter = 1;
        window->ApplySettings(s);
    }
};

PhaseViewSettings ThreeD(bool line)
{
    PhaseViewSettings s;
    s.threeD = 1;
    s.greyscale = 1;
    s.line = line ? 1 : 0;
    s.pixel = line ? 0 : 1;
    s.rotation = Point3D{0.4, 0.3, 0.2};
    return s;
}

void BM_PhaseSpace3DGreyscale(benchmark::State& state)
{
    const bool line = state.range(0) != 0;
    Viewer v(ThreeD(line));
    platform::BitmapDC dc(556, 558);
    for (auto _ : state)
        v.window->Draw(dc, 1, -1);
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(line ? "line" : "pixels");
}
BENCHMARK(BM_PhaseSpace3DGreyscale)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PhaseSpacePotentialGrid(benchmark::State& state)
{
    PhaseViewSettings s;
    s.potential = 1;
    s.grid = 100;
    Viewer v(s);
    platform::BitmapDC dc(556, 558);
    for (auto _ : state)
        v.window->Draw(dc, 1, -1);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PhaseSpacePotentialGrid)->Unit(benchmark::kMillisecond);

void BM_PhaseSpaceBitmapExport(benchmark::State& state)
{
    Viewer v(ThreeD(true));
    const std::string path = "/tmp/zelvox_phase_bench_" + std::to_string(getpid()) + ".bmp";
    for (auto _ : state)
        v.window->SaveBitmap(path);
    unlink(path.c_str());
}
BENCHMARK(BM_PhaseSpaceBitmapExport)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication(argc, argv, true);
    resources::RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
