// Painting a time-series graph of 1,000,000 values into a 1200 x 800 bitmap
// in each connection mode and with dots, against drawing every segment.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphs/Grafik.h"
#include "graphs/axis_scale.h"
#include "headless_benchmark_main.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/cpu_time.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/frame.h"
#include "platform/kept_picture.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "piece_watch.h"
#include "sheet/SeriesTextWriter.h"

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

// Walk-through with two marks and their section means, the slope overlay,
// the mean line and SD band, and a smoothing curve of width 100: every
// overlay the view offers on a series of 10^6 values.
void SwitchOverlaysOn(Graph& g)
{
    platform::Frame& frame = *g.workspace->seriesFrame;
    frame.ChooseMenuItem(11239);  // walk-through
    for (int mark = 0; mark < 2; ++mark) {
        for (int page = 0; page < 10; ++page)
            platform::harness::PostKey(*g.graph, platform::VK_NEXT);
        platform::harness::ProcessEvents(20);
        frame.ChooseMenuItem(11240);  // mark at the cursor
    }
    frame.ChooseMenuItem(11242);  // section means
    frame.ChooseMenuItem(11186);  // slope overlay
    frame.ChooseMenuItem(11227);  // smoothing, width 100
    g.graph->MutableSettings().showMeanLine = 1;
    g.graph->MutableSettings().showSdBand = 1;
}

void BM_TimeSeriesRepaintAllOverlays(benchmark::State& state)
{
    Graph g(0);
    SwitchOverlaysOn(g);
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    g.graph->Paint(dc, true, r);
    for (auto _ : state)
        g.graph->Paint(dc, true, r);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_TimeSeriesRepaintAllOverlays)->Unit(benchmark::kMillisecond);

// The paint after a change with every overlay on: the walk-through cursor
// moves (argument 0), the smoothing width changes, so its curve is
// computed anew (1), the over-all size changes, so every drawing is placed
// anew (2), or the same as 2 drawn as the copy's picture (3).
void BM_TimeSeriesPaintAfterOverlayChange(benchmark::State& state)
{
    const int change = static_cast<int>(state.range(0));
    Graph g(0);
    SwitchOverlaysOn(g);
    platform::BitmapDC dc(1200, 800);
    platform::BitmapDC picture(change == 3 ? 3300 : 1, change == 3 ? 1400 : 1);
    const platform::Rect r{0, 0, 1200, 800};
    g.graph->Paint(dc, true, r);
    bool flip = true;
    for (auto _ : state) {
        flip = !flip;
        if (change == 0) {
            state.PauseTiming();
            platform::harness::PostKey(*g.graph, flip ? platform::VK_RIGHT : platform::VK_LEFT);
            platform::harness::ProcessEvents(0);
            state.ResumeTiming();
        } else if (change == 1) {
            g.workspace->seriesFrame->ChooseMenuItem(flip ? 11227 : 11224);
        } else {
            g.workspace->seriesFrame->ChooseMenuItem(flip ? 11283 : 11289);
        }
        if (change == 3)
            g.graph->DrawToDC(picture);
        else
            g.graph->Paint(dc, true, r);
    }
    const char* labels[] = {"cursor", "smoothing width", "over-all size", "over-all size, picture"};
    state.SetLabel(labels[change]);
}
BENCHMARK(BM_TimeSeriesPaintAfterOverlayChange)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Figures and lines that cover each other value by value: verticals with
// boxes (argument 0, thinned to the last pair of each place) on 10^6
// values, and boxes with the error bars of a second series (1, drawn value
// by value) on two series of 500,000 values.
void BM_TimeSeriesPaintCoveringFigures(benchmark::State& state)
{
    const bool bars = state.range(0) != 0;
    Graph g(bars ? 0 : 11276);
    if (bars) {
        Series two(gGraphSeries.begin(), gGraphSeries.begin() + kValues / 2);
        two.push_back(kSeriesSeparator);
        for (int i = 0; i < kValues / 2; ++i)
            two.push_back(1 + (i % 7));
        g.workspace->ShowSeries(two, 0, 0);
        g.workspace->seriesFrame->ChooseMenuItem(8001);
    } else {
        g.workspace->seriesFrame->ChooseMenuItem(11178);
    }
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    for (auto _ : state)
        g.graph->Paint(dc, true, r);
    state.SetLabel(bars ? "error bars" : "verticals with boxes");
}
BENCHMARK(BM_TimeSeriesPaintCoveringFigures)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// The graph's copy with every overlay on (argument 0): the picture drawn
// into the metafile and the bitmap, and the picture file written; and the
// text file that "Save Time Series As" writes of the drawn series after
// its dialog (1).
void BM_TimeSeriesCopyAndSave(benchmark::State& state)
{
    const bool save = state.range(0) != 0;
    Graph g(0);
    SwitchOverlaysOn(g);
    const std::string folder = "/tmp/zelvox_bench_" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    Grafik::SetPictureFolder(folder);
    for (auto _ : state) {
        if (save)
            WriteSeriesText(gGraphDrawnSeries, folder + "series.txt", -1, -1, 0, 1, nullptr);
        else
            g.graph->CmCopy();
    }
    std::remove((folder + "series.txt").c_str());
    std::remove((folder + "-1.emf").c_str());
    rmdir(folder.c_str());
    state.SetLabel(save ? "save series" : "copy");
}
BENCHMARK(BM_TimeSeriesCopyAndSave)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// Show Time Series on 200 marked columns of 10^5 values: the columns
// joined by the separator go to the graph, which is painted (argument 0),
// or the graph showing them is painted again (argument 1), or the columns
// are only handed to the graph (argument 2).
void BM_ShowTimeSeriesOfManyColumns(benchmark::State& state)
{
    Graph g(0);
    Series joined;
    joined.reserve(200 * 100001);
    unsigned seed = 7;
    for (int column = 0; column < 200; ++column) {
        if (column > 0)
            joined.push_back(kSeriesSeparator);
        double y = column;
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1103515245u + 12345u;
            y += ((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
            joined.push_back(y);
        }
    }
    platform::BitmapDC dc(1200, 800);
    const platform::Rect r{0, 0, 1200, 800};
    const int part = static_cast<int>(state.range(0));
    if (part == 1) {
        g.workspace->ShowSeries(joined, 0, 0);
        g.graph->Paint(dc, true, r);
    }
    for (auto _ : state) {
        if (part != 1)
            g.workspace->ShowSeries(joined, 0, 0);
        if (part != 2)
            g.graph->Paint(dc, true, r);
    }
    state.SetItemsProcessed(state.iterations() * 200 * 100000);
    state.SetLabel(part == 0 ? "show and paint" : part == 1 ? "repaint" : "show without paint");
}
BENCHMARK(BM_ShowTimeSeriesOfManyColumns)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same 200 columns (noise) shown on the screen: the first paint
// reduces the series on worker threads and records the picture, the rest
// is drawn onto the kept picture in slices while the queue is served.
void BM_ShowTimeSeriesOfManyColumnsOnScreen(benchmark::State& state)
{
    Graph g(0);
    Series joined;
    unsigned seed = 7;
    for (int column = 0; column < 200; ++column) {
        if (column > 0)
            joined.push_back(kSeriesSeparator);
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1103515245u + 12345u;
            joined.push_back(((seed >> 16) & 0x7FFF) / 32768.0);
        }
    }
    PieceWatch watch;
    double cpu = 0;
    for (auto _ : state) {
        g.workspace->ShowSeries(joined, 0, 0);
        cpu += watch.DrawToEnd(*g.graph);
    }
    // The queue's services and the longest piece between two of them.
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.counters["longest_piece_ms"] = 1000 * watch.LongestPiece();
    state.counters["services"] = static_cast<double>(watch.Services()) / static_cast<double>(state.iterations());
    state.SetLabel("noise, shown in slices");
}
BENCHMARK(BM_ShowTimeSeriesOfManyColumnsOnScreen)->Iterations(2)->Unit(benchmark::kMillisecond);

// View Options OK with a mark variable on the time series of many
// columns of 10^5 values (noise): a circle on every value, the line drawn
// value by value under them, onto the screen in slices. Argument: columns.
void BM_MarkedColumnsOnScreen(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    constexpr int kRows = 100000;
    Graph g(0);
    Series joined;
    joined.reserve(static_cast<std::size_t>(columns) * (kRows + 1));
    unsigned seed = 7;
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            joined.push_back(kSeriesSeparator);
        for (int i = 0; i < kRows; ++i) {
            seed = seed * 1103515245u + 12345u;
            joined.push_back(((seed >> 16) & 0x7FFF) / 32768.0);
        }
    }
    g.workspace->ShowSeries(joined, 0, 0);
    PieceWatch watch;
    watch.DrawToEnd(*g.graph);
    gGraphMarks.assign(kRows, 1.0);
    g.graph->MutableSettings().markChosen = 1;
    double cpu = 0;
    for (auto _ : state) {
        g.graph->Invalidate(true);
        cpu += watch.DrawToEnd(*g.graph);
    }
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.counters["longest_piece_ms"] = 1000 * watch.LongestPiece();
    state.SetItemsProcessed(state.iterations() * columns * kRows);
    gGraphMarks.clear();
}
BENCHMARK(BM_MarkedColumnsOnScreen)->Arg(10)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadlessBenchmarks(argc, argv);
}
