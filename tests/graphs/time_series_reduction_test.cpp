// The time-series graph thins out what it draws: a long noisy series with
// gaps painted in every connection and point mode equals, pixel for pixel,
// the same graph drawing every value.

#include "graph_fixture.h"

#include <functional>
#include <random>
#include <vector>

#include "numeric/missing_value.h"
#include "platform/draw/bitmap_dc.h"

namespace {

// Draws every value as the modes describe it, on the graph's own layout.
void DrawEveryValue(const Grafik& graph, const Series& v, platform::BitmapDC& dc)
{
    const GraphSettings& s = graph.Settings();
    auto X = [&](double p) { return ToPixel(s.plotLeft + p * s.xScale); };
    auto Y = [&](double y) { return ToPixel(s.yOrigin - y * s.yScale); };
    const int base = ToPixel(std::min(s.yOrigin, static_cast<double>(s.plotBottom + 1)));
    bool inRun = false;
    int previousY = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (IsMissing(v[i])) {
            inRun = false;
            continue;
        }
        const int x = X(static_cast<double>(i)), y = Y(v[i]);
        if (s.connectMode == 0 || s.connectMode == 2) {
            if (!inRun)
                dc.MoveTo(x, y);
            else if (s.connectMode == 0)
                dc.LineTo(x, y);
            else {
                dc.LineTo(x, previousY);
                dc.LineTo(x, y);
            }
        }
        if (s.connectMode == 1) {
            dc.MoveTo(x, y);
            dc.LineTo(x, base);
        }
        if (s.pointMode == 1)
            dc.Rectangle(x - s.dotSize, y - s.dotSize, x + s.dotSize, y + s.dotSize);
        inRun = true;
        previousY = y;
    }
}

// A random walk of 60,000 values with a few gaps, none alone.
Series NoisySeriesWithGaps(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0, 1);
    Series v;
    double y = 0;
    for (int i = 0; i < 60000; ++i) {
        y += step(rng);
        v.push_back(i % 9973 == 17 ? kMissingValue : y);
    }
    return v;
}

// Paints the graph as it is and as every value, and counts the pixels inside
// the plot that differ (the zero line aside, only the series is drawn there).
int PlotPixelsDifferingFromEveryValue(Grafik& graph)
{
    const platform::Rect r = graph.GetClientRect();
    platform::BitmapDC painted(r.Width(), r.Height());
    graph.Paint(painted, true, r);
    platform::BitmapDC every(r.Width(), r.Height());
    DrawEveryValue(graph, gGraphDrawnSeries, every);
    const GraphSettings& s = graph.Settings();
    int differing = 0;
    for (int py = s.plotTop + 1; py < s.plotBottom - 1; ++py)
        for (int px = s.plotLeft + 1; px < s.plotRight - 1; ++px)
            differing += py != ToPixel(s.yOrigin) && !(painted.GetPixel(px, py) == every.GetPixel(px, py));
    return differing;
}

}  // namespace

TEST_F(GraphTest, ReducedModesDrawTheSamePixelsAsEveryValue)
{
    workspace->ShowSeries(NoisySeriesWithGaps(5), 0, 0);
    Grafik& graph = *workspace->timeSeriesGraph;
    platform::Frame* frame = workspace->seriesFrame;
    const struct {
        std::vector<int> menu;
        const char* name;
    } modes[] = {{{}, "line"}, {{11333}, "step"}, {{11276}, "verticals"}, {{11276, 11178}, "dots"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        for (int id : m.menu)
            ASSERT_TRUE(frame->ChooseMenuItem(id));
        EXPECT_EQ(PlotPixelsDifferingFromEveryValue(graph), 0);
    }
}

// The graph keeps its thinned-out drawing for the next paint. Each change
// below must be seen at once: values of the same length and range (by this
// window and by another window, which share the data), the layout, the mode.
TEST_F(GraphTest, KeptDrawingFollowsEveryChangeOfDataViewAndMode)
{
    const Series v = NoisySeriesWithGaps(8);
    // The same values in another order: same summary, so the same layout.
    const Series reversed(v.rbegin(), v.rend());
    Series rotated(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        rotated[i] = v[(i + 30000) % v.size()];

    workspace->ShowSeries(v, 0, 0);
    Grafik& graph = *workspace->timeSeriesGraph;
    platform::Frame* frame = workspace->seriesFrame;
    TDataVerwaltenNew other(owner.get(), nullptr);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"first paint", [] {}},
        {"same length and range", [&] { workspace->ShowSeries(reversed, 0, 0); }},
        {"data shown by another window", [&] { other.ShowSeries(rotated, 0, 0); }},
        {"over-all size", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11289)); }},
        {"frame resized", [&] {
             frame->MoveWindow(0, 0, 700, 500);
             platform::harness::ProcessEvents(20);
         }},
        {"step", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11333)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(PlotPixelsDifferingFromEveryValue(graph), 0);
    }
}
