// Painting an x-y plot of 1,000,000 points into a 1200 x 800 bitmap, against
// drawing every segment of the same points; showing a series of 1,000,000
// values in the workspace's reused time-series frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphs/Grafik2.h"
#include "graphs/axis_scale.h"
#include "headless_benchmark_main.h"
#include "numeric/TDataVerwaltenNew.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/frame.h"
#include "platform/test_harness.h"
#include "platform/window.h"

namespace {

constexpr int kPoints = 1000000;

// Five noisy curves of 200,000 points, each running left to right; the
// noise spans most of the height, as measured values at this density do.
struct Curves {
    Series vertical, horizontal;
    Curves()
    {
        unsigned state = 12345;
        for (int i = 0; i < kPoints; ++i) {
            const int curve = i / (kPoints / 5);
            const double x = (i % (kPoints / 5)) * (10.0 / (kPoints / 5));
            state = state * 1103515245u + 12345u;
            const double noise = ((state >> 16) & 0x7FFF) / 32768.0 - 0.5;
            horizontal.push_back(x - 10);
            vertical.push_back(std::sin(x * (curve + 1)) * 3 - curve + noise * 8);
        }
    }
};

struct Plot {
    std::unique_ptr<TDataVerwaltenNew> workspace;
    Curves curves;
    Grafik2* plot = nullptr;
    explicit Plot(int pointStyle)
    {
        workspace = std::make_unique<TDataVerwaltenNew>(nullptr, nullptr);
        workspace->ShowXYPlot(curves.vertical, curves.horizontal, nullptr, pointStyle, 0, 0, 0.0);
        workspace->xyFrame->MoveWindow(0, 0, 1240, 900);
        platform::harness::ProcessEvents(20);
        plot = workspace->xyPlot;
    }
};

void BM_XYPlotPaint(benchmark::State& state)
{
    Plot p(static_cast<int>(state.range(0)));
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    for (auto _ : state)
        p.plot->Paint(dc, true, r);
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(state.range(0) == 0 ? "line" : "dots");
}
BENCHMARK(BM_XYPlotPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same points joined segment by segment, as a plot without reduction draws them.
void BM_XYPlotEverySegment(benchmark::State& state)
{
    Plot p(0);
    platform::BitmapDC dc(1200, 800);
    p.plot->Paint(dc, true, platform::Rect{0, 0, 1200, 800});
    const XYPlotSettings& s = p.plot->Settings();
    for (auto _ : state) {
        int previous = 0;
        for (int i = 0; i < kPoints; ++i) {
            const int x = ToPixel(p.curves.horizontal[i] * s.xScale + s.xOrigin);
            const int y = ToPixel(s.yOrigin - p.curves.vertical[i] * s.yScale);
            if (i == 0 || x < previous)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
            previous = x;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_XYPlotEverySegment)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShowSeries(benchmark::State& state)
{
    platform::Window owner(nullptr, "Owner");
    owner.Create();
    TDataVerwaltenNew workspace(&owner, nullptr);
    Series s;
    for (int i = 0; i < kPoints; ++i)
        s.push_back(std::sin(i * 0.001) + (i % 7) * 0.01);
    workspace.ShowSeries(s, 0, 0);  // the first show builds the frame
    for (auto _ : state)
        workspace.ShowSeries(s, 0, 0);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ShowSeries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadlessBenchmarks(argc, argv);
}
