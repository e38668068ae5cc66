// The time-series graph thins out what it draws: a long noisy series with
// gaps painted in every connection and point mode equals, pixel for pixel,
// the same graph drawing every value. What it keeps between paints (the
// thinned-out series, the overlays' curves and summaries) follows every
// change.

#include "graph_fixture.h"

#include "platform/messages.h"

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

// Pixels of the whole client area that differ between two paints.
int PixelsDiffering(const platform::BitmapDC& a, const platform::BitmapDC& b, const platform::Rect& r)
{
    int differing = 0;
    for (int py = 0; py < r.Height(); ++py)
        for (int px = 0; px < r.Width(); ++px)
            differing += !(a.GetPixel(px, py) == b.GetPixel(px, py));
    return differing;
}

}  // namespace

TEST_F(GraphTest, ReducedModesDrawTheSamePixelsAsEveryValue)
{
    workspace->ShowSeries(NoisySeriesWithGaps(5), 0, 0);
    Grafik& graph = *workspace->timeSeriesGraph;
    platform::Frame* frame = workspace->seriesFrame;
    // The menu items toggle: a second press of a connection switches it off.
    const struct {
        std::vector<int> menu;
        const char* name;
        int connectMode, pointMode;
    } modes[] = {{{}, "line", 0, 0},
                 {{11333}, "step", 2, 0},
                 {{11276}, "verticals", 1, 0},
                 {{11276, 11178}, "dots", 100, 1},
                 {{11276}, "verticals with boxes", 1, 1}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        for (int id : m.menu)
            ASSERT_TRUE(frame->ChooseMenuItem(id));
        ASSERT_EQ(graph.Settings().connectMode, m.connectMode);
        ASSERT_EQ(graph.Settings().pointMode, m.pointMode);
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

// Walk-through with its cursor on an isolated value (drawn as a square),
// marks, section means, smoothing and the slope overlay: after each change
// the paint from what the graph keeps equals a paint after the same data
// were shown anew, when everything is computed again.
TEST_F(GraphTest, KeptOverlaysFollowEveryChangeOfCursorMarksAndSmoothing)
{
    Series v = NoisySeriesWithGaps(11);
    v[1000] = v[1002] = kMissingValue;  // 1001 stands alone
    workspace->ShowSeries(v, 0, 0);
    Grafik& graph = *workspace->timeSeriesGraph;
    platform::Frame* frame = workspace->seriesFrame;
    platform::harness::ProcessEvents(20);
    auto keys = [&](unsigned key, int times) {
        for (int i = 0; i < times; ++i)
            platform::harness::PressKey(key, 0, &graph);
    };
    ASSERT_TRUE(frame->ChooseMenuItem(11239));  // walk-through
    ASSERT_TRUE(frame->ChooseMenuItem(11211));  // smoothing, width 10
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"first paint", [] {}},
        {"cursor on the isolated value", [&] {
             keys(platform::VK_NEXT, 20);
             keys(platform::VK_RIGHT, 1);
             ASSERT_EQ(graph.CursorPos(), 1001);
         }},
        {"mark at the cursor", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11240)); }},
        {"cursor moved on", [&] { keys(platform::VK_NEXT, 300); }},
        {"second mark", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11240)); }},
        {"section means", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11242)); }},
        {"first mark removed", [&] {
             keys(platform::VK_PRIOR, 300);
             ASSERT_TRUE(frame->ChooseMenuItem(11244));
         }},
        {"smoothing width 30", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11214)); }},
        {"smoothing as steps of SDs", [&] {
             ASSERT_TRUE(frame->ChooseMenuItem(11230));
             ASSERT_TRUE(frame->ChooseMenuItem(11236));
         }},
        {"slope overlay", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11186)); }},
        {"walk-through off", [&] { ASSERT_TRUE(frame->ChooseMenuItem(11239)); }},
    };
    const platform::Rect r = graph.GetClientRect();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        platform::BitmapDC kept(r.Width(), r.Height());
        graph.Paint(kept, true, r);
        workspace->ShowSeries(v, 0, 0);
        platform::BitmapDC anew(r.Width(), r.Height());
        graph.Paint(anew, true, r);
        EXPECT_EQ(PixelsDiffering(kept, anew, r), 0);
    }
}
