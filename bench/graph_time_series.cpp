// Painting a time-series graph of 1,000,000 values into a 1200 x 800 bitmap
// in each connection mode and with dots, against drawing every segment.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "graphs/Grafik.h"
#include "graphs/axis_scale.h"
#include "numeric/TDataVerwaltenNew.h"
#include "platform/application_host.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/frame.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"

namespace {

constexpr int kValues = 1000000;

struct Graph {
    platform::Window owner{nullptr, "Owner"};
    std::unique_ptr<TDataVerwaltenNew> workspace;
    Grafik* graph = nullptr;
    explicit Graph(int menuCommand)
    {
        owner.Create();
        workspace = std::make_unique<TDataVerwaltenNew>(&owner, nullptr);
        Series s;
        s.reserve(kValues);
        double y = 0;
        unsigned state = 99;
        for (int i = 0; i < kValues; ++i) {
            state = state * 1103515245u + 12345u;
            y += ((state >> 16) & 0x7FFF) / 32768.0 - 0.5;
            s.push_back(y);
        }
        workspace->ShowSeries(s, 0, 0);
        workspace->seriesFrame->MoveWindow(0, 0, 1240, 900);
        platform::harness::ProcessEvents(20);
        graph = workspace->timeSeriesGraph;
        if (menuCommand)
            workspace->seriesFrame->ChooseMenuItem(menuCommand);
        if (menuCommand == 11178)
            workspace->seriesFrame->ChooseMenuItem(11176);  // dots alone
    }
};

void BM_TimeSeriesPaint(benchmark::State& state)
{
    const int command = static_cast<int>(state.range(0));
    Graph g(command);
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    for (auto _ : state)
        g.graph->Paint(dc, true, r);
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel(command == 0 ? "line" : command == 11333 ? "step" : command == 11276 ? "verticals" : "dots");
}
BENCHMARK(BM_TimeSeriesPaint)->Arg(0)->Arg(11333)->Arg(11276)->Arg(11178)->Unit(benchmark::kMillisecond);

// A paint after the view changed (over-all size 1 and 0.8 in turn): the
// kept drawing cannot serve, the values are passed over again.
void BM_TimeSeriesPaintAfterViewChange(benchmark::State& state)
{
    const int command = static_cast<int>(state.range(0));
    Graph g(command);
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    bool full = true;
    for (auto _ : state) {
        full = !full;
        g.workspace->seriesFrame->ChooseMenuItem(full ? 11283 : 11289);
        g.graph->Paint(dc, true, r);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel(command == 0 ? "line" : command == 11333 ? "step" : command == 11276 ? "verticals" : "dots");
}
BENCHMARK(BM_TimeSeriesPaintAfterViewChange)->Arg(0)->Arg(11333)->Arg(11276)->Arg(11178)->Unit(benchmark::kMillisecond);

void BM_TimeSeriesEverySegment(benchmark::State& state)
{
    Graph g(0);
    platform::BitmapDC dc(1200, 800);
    g.graph->Paint(dc, true, platform::Rect{0, 0, 1200, 800});
    const GraphSettings& s = g.graph->Settings();
    for (auto _ : state) {
        dc.MoveTo(ToPixel(s.plotLeft), ToPixel(s.yOrigin - gGraphDrawnSeries[0] * s.yScale));
        for (int i = 1; i < kValues; ++i)
            dc.LineTo(ToPixel(s.plotLeft + i * s.xScale), ToPixel(s.yOrigin - gGraphDrawnSeries[i] * s.yScale));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_TimeSeriesEverySegment)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same two drawings through the path a window's expose takes: the
// toolkit paints the window with its painter (no bitmap memory to write
// into), here into the pixmap of a grab.
void BM_TimeSeriesPaintOnScreen(benchmark::State& state)
{
    Graph g(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::harness::WindowPixel(*g.graph, platform::Point{10, 10}));
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel("line");
}
BENCHMARK(BM_TimeSeriesPaintOnScreen)->Unit(benchmark::kMillisecond);

class EverySegmentPane : public platform::Window {
public:
    explicit EverySegmentPane(const GraphSettings& settings) : platform::Window(nullptr, "Every segment"), s(settings) {}
    void Paint(platform::DC& dc, bool, const platform::Rect&) override
    {
        dc.MoveTo(ToPixel(s.plotLeft), ToPixel(s.yOrigin - gGraphDrawnSeries[0] * s.yScale));
        for (int i = 1; i < kValues; ++i)
            dc.LineTo(ToPixel(s.plotLeft + i * s.xScale), ToPixel(s.yOrigin - gGraphDrawnSeries[i] * s.yScale));
    }

private:
    const GraphSettings& s;
};

void BM_TimeSeriesEverySegmentOnScreen(benchmark::State& state)
{
    Graph g(0);
    platform::BitmapDC dc(1200, 800);
    g.graph->Paint(dc, true, platform::Rect{0, 0, 1200, 800});
    EverySegmentPane pane(g.graph->Settings());
    pane.Create();
    pane.MoveWindow(0, 0, 1200, 800);
    platform::harness::ProcessEvents(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::harness::WindowPixel(pane, platform::Point{10, 10}));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_TimeSeriesEverySegmentOnScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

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
