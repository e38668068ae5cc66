// The phase-space figure: 500,000 points in 3-D with greyscale painted into
// a 556 x 558 bitmap (line and pixels) for a flow and a map, the potential
// grid at G = 100, the 5300 x 6000 bitmap export, and the figure shown on
// the screen in slices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "graphs/PRaumWindow.h"
#include "headless_benchmark_main.h"
#include "numeric/cpu_time.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/kept_picture.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "piece_watch.h"

namespace {

constexpr int kPoints = 500000;

// One column of 500,000 values: the x of the Lorenz flow (Euler steps of
// 0.005, neighbouring points close together) or the Henon map (neighbouring
// points far apart, every segment crosses the figure).
Series Orbit(bool flow)
{
    Series s;
    s.reserve(kPoints + 2);
    if (flow) {
        double x = 1, y = 1, z = 1;
        for (int k = 0; k < kPoints + 2002; ++k) {
            const double dx = 10 * (y - x), dy = x * (28 - z) - y, dz = x * y - 8.0 / 3.0 * z;
            x += 0.005 * dx;
            y += 0.005 * dy;
            z += 0.005 * dz;
            if (k >= 2000)
                s.push_back(x);
        }
        return s;
    }
    double a = 0.1, b = 0.1;
    for (int k = 0; k < kPoints + 102; ++k) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
        if (k >= 100)
            s.push_back(5 * a);
    }
    return s;
}

struct Viewer {
    platform::Window owner{nullptr, "Owner"};
    PRaumWindow* window = nullptr;
    Viewer(PhaseViewSettings s, bool flow)
    {
        owner.MoveWindow(0, 0, 600, 600);
        owner.Create();
        window = new PRaumWindow(&owner);
        window->Create();
        window->MoveWindow(0, 0, 556, 558);
        gPhaseSeries = Orbit(flow);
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
    const bool flow = state.range(1) != 0;
    Viewer v(ThreeD(line), flow);
    platform::BitmapDC dc(556, 558);
    for (auto _ : state)
        v.window->Draw(dc, 1, -1);
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(std::string(line ? "line" : "pixels") + (flow ? ", flow" : ", map"));
}
BENCHMARK(BM_PhaseSpace3DGreyscale)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->Unit(benchmark::kMillisecond);

// The figure as the window shows it: the first paint records it, the rest
// is drawn onto the kept picture in slices while the queue is served; for
// lines (1) or pixels (0) of the map.
void BM_PhaseSpaceShownInSlices(benchmark::State& state)
{
    const bool line = state.range(0) != 0;
    Viewer v(ThreeD(line), false);
    v.owner.ShowWindow(platform::SW_SHOW);
    PieceWatch watch;
    double cpu = 0;
    for (auto _ : state) {
        v.window->Invalidate();
        cpu += watch.DrawToEnd(*v.window);
    }
    // The queue's services and the longest piece between two of them.
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.counters["longest_piece_ms"] = 1000 * watch.LongestPiece();
    state.counters["services"] = static_cast<double>(watch.Services()) / static_cast<double>(state.iterations());
    state.SetLabel(line ? "line" : "pixels");
}
BENCHMARK(BM_PhaseSpaceShownInSlices)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PhaseSpacePotentialGrid(benchmark::State& state)
{
    PhaseViewSettings s;
    s.potential = 1;
    s.grid = 100;
    Viewer v(s, true);
    platform::BitmapDC dc(556, 558);
    for (auto _ : state)
        v.window->Draw(dc, 1, -1);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PhaseSpacePotentialGrid)->Unit(benchmark::kMillisecond);

void BM_PhaseSpaceBitmapExport(benchmark::State& state)
{
    const bool flow = state.range(0) != 0;
    Viewer v(ThreeD(true), flow);
    // ZELVOX_BENCH_KEEP=<folder> keeps the pages (flow.bmp, map.bmp) there,
    // to compare the bytes of two builds.
    const char* keep = std::getenv("ZELVOX_BENCH_KEEP");
    const std::string path = keep ? std::string(keep) + (flow ? "/flow.bmp" : "/map.bmp")
                                  : "/tmp/zelvox_phase_bench_" + std::to_string(getpid()) + ".bmp";
    for (auto _ : state)
        v.window->SaveBitmap(path);
    if (!keep)
        unlink(path.c_str());
    state.SetLabel(flow ? "flow" : "map");
}
BENCHMARK(BM_PhaseSpaceBitmapExport)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

// The drawing part of the export alone: scale 10 on the 5300 x 6000 page.
void BM_PhaseSpaceExportDrawing(benchmark::State& state)
{
    Viewer v(ThreeD(true), state.range(0) != 0);
    platform::BitmapDC page(PRaumWindow::kBitmapWidth, PRaumWindow::kBitmapHeight);
    for (auto _ : state)
        v.window->Draw(page, 10, -1);
    state.SetLabel(state.range(0) ? "flow" : "map");
}
BENCHMARK(BM_PhaseSpaceExportDrawing)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadlessBenchmarks(argc, argv);
}
