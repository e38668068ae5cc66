// Walk-through mode: keys move the cursor, marks split the series into
// sections with their means, clicks select and deselect sections; the
// smoothing overlay and its width rule; error bars of two series.

#include "graph_fixture.h"

#include <algorithm>
#include <cmath>

#include "graphs/TMyControlBar2.h"
#include "numeric/missing_value.h"
#include "platform/draw/recording_dc.h"

using platform::RecordedPrimitive;
using Kind = platform::RecordedPrimitive::Kind;

namespace {

class WalkThroughTest : public GraphTest {
protected:
    Grafik& Show(const Series& s)
    {
        workspace->ShowSeries(s, 0, 0);
        frame = workspace->seriesFrame;
        graph = workspace->timeSeriesGraph;
        platform::harness::ProcessEvents(20);
        return *graph;
    }
    void Key(unsigned vk) { platform::harness::PressKey(vk, 0, graph); }
    void Draw(platform::RecordingDC& dc)
    {
        dc.Clear();
        graph->Paint(dc, true, graph->GetClientRect());
    }
    static Series Ramp(int n)
    {
        Series s;
        for (int i = 0; i < n; ++i)
            s.push_back(i % 10);
        return s;
    }
    platform::Frame* frame = nullptr;
    Grafik* graph = nullptr;
};

bool IsMarkPen(const platform::Pen& p) { return p == Grafik::kMarkPen; }

}  // namespace

TEST_F(WalkThroughTest, KeysMoveTheCursorWithinTheSeries)
{
    Show(Ramp(101));  // count 100 after the layout
    ASSERT_TRUE(frame->ChooseMenuItem(11239));
    EXPECT_TRUE(graph->WalkThrough());
    EXPECT_TRUE(frame->QueryMenuItem(11239).checked);
    platform::RecordingDC dc;
    Draw(dc);
    ASSERT_EQ(graph->Settings().count, 100);
    const struct { unsigned key; int expected; } steps[] = {
        {platform::VK_RIGHT, 1}, {platform::VK_RIGHT, 2}, {platform::VK_LEFT, 1}, {platform::VK_NEXT, 51},
        {platform::VK_PRIOR, 1}, {platform::VK_END, 100}, {platform::VK_HOME, 0}, {platform::VK_LEFT, -1},
        {platform::VK_LEFT, -1},
    };
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(graph->CursorPos(), s.expected) << s.key;
    }
    // Page Down at 52 with count 100: 100 > 100 is false, the cursor stays.
    Key(platform::VK_HOME);
    for (int i = 0; i < 52; ++i)
        Key(platform::VK_RIGHT);
    ASSERT_EQ(graph->CursorPos(), 52);
    Key(platform::VK_NEXT);
    EXPECT_EQ(graph->CursorPos(), 52);
}

TEST_F(WalkThroughTest, MarksSectionsAndClicks)
{
    Series s;
    for (int i = 0; i < 60; ++i)
        s.push_back(i < 20 ? 1 : (i < 40 ? 5 : 3));
    Show(s);
    ASSERT_TRUE(frame->ChooseMenuItem(11239));
    platform::RecordingDC dc;
    Draw(dc);
    for (int pos : {20, 40, 40}) {
        Key(platform::VK_HOME);
        for (int i = 0; i < pos; ++i)
            Key(platform::VK_RIGHT);
        ASSERT_TRUE(frame->ChooseMenuItem(11240));
    }
    EXPECT_EQ(std::count(graph->SectionMarks().begin(), graph->SectionMarks().end(), 40), 2);
    ASSERT_TRUE(frame->ChooseMenuItem(11244));  // frees only the first slot holding 40
    EXPECT_EQ(std::count(graph->SectionMarks().begin(), graph->SectionMarks().end(), 40), 1);

    // Section means: three bands with their mean lines at 1, 5 and 3.
    ASSERT_TRUE(frame->ChooseMenuItem(11242));
    Draw(dc);
    const GraphSettings& g = graph->Settings();
    std::vector<int> meanRows;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (p.state.pen.width == 8)
            meanRows.push_back(p.points[1].y);
    ASSERT_EQ(meanRows.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(meanRows[k], static_cast<int>(g.yOrigin - (k == 0 ? 1 : (k == 1 ? 5 : 3)) * g.yScale));
    // The marks as red lines, the one under the cursor in the ordinary pen.
    int red = 0;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (IsMarkPen(p.state.pen) && p.points[0].y == g.plotTop && p.points[1].y == g.plotBottom)
            ++red;
    EXPECT_EQ(red, 1);  // 20 in red; 40 is where the cursor stands

    // A click on a mark selects the section between its neighbours.
    const int x40 = static_cast<int>(g.plotLeft + 40 * g.xScale);
    platform::harness::Click(*graph, {x40 + 1, 50});
    EXPECT_EQ(graph->SelectedSections()[0], (std::array<int, 2>{20, 59}));
    platform::harness::Click(*graph, {static_cast<int>(g.plotLeft + 10 * g.xScale), 50});
    EXPECT_EQ(graph->SelectedSections()[1], (std::array<int, 2>{0, 20}));
    platform::harness::Click(*graph, {x40 + 1, 50}, true);
    EXPECT_EQ(graph->SelectedSections()[0][0], -1);
    EXPECT_EQ(graph->SelectedSections()[1], (std::array<int, 2>{0, 20}));
    Draw(dc);
    const auto rects = dc.OfKind(Kind::Rectangle);
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const RecordedPrimitive& r) {
        return r.state.brush.color == platform::Color{170, 170, 170} && r.rect.top == g.plotTop &&
               r.rect.bottom == g.plotBottom + 1;
    }));
}

TEST_F(WalkThroughTest, SmoothingNeedsASeriesLongerThanItsWidth)
{
    Show(Ramp(12));
    ASSERT_TRUE(frame->ChooseMenuItem(11211));  // 10: 12 is not above 12
    EXPECT_FALSE(graph->SmoothOn());
    Show(Ramp(13));
    ASSERT_TRUE(frame->ChooseMenuItem(11211));
    EXPECT_TRUE(graph->SmoothOn());
    EXPECT_TRUE(frame->QueryMenuItem(11211).checked);
    EXPECT_FALSE(frame->QueryMenuItem(11209).checked);

    // The moving mean of a ramp 0..9 repeated is 4.5 everywhere.
    platform::RecordingDC dc;
    Draw(dc);
    const GraphSettings& g = graph->Settings();
    std::vector<RecordedPrimitive> overlay;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (p.state.pen.width == 8)
            overlay.push_back(p);
    ASSERT_EQ(overlay.size(), 2u);  // statistic elements 0 to 2 joined (the last is left out)
    EXPECT_EQ(overlay[0].points[0].x, static_cast<int>(g.plotLeft + 5 * g.xScale));
    EXPECT_EQ(overlay[0].points[0].y, static_cast<int>(g.yOrigin - 4.5 * g.yScale));
    ASSERT_TRUE(frame->ChooseMenuItem(11236));  // SD
    ASSERT_TRUE(frame->ChooseMenuItem(11230));  // Step
    EXPECT_TRUE(frame->QueryMenuItem(11230).checked);
    EXPECT_TRUE(frame->QueryMenuItem(11236).checked);
    Draw(dc);
    ASSERT_TRUE(frame->ChooseMenuItem(11209));
    EXPECT_FALSE(graph->SmoothOn());
}

TEST_F(WalkThroughTest, ErrorBarsOfTwoSeries)
{
    Show(Series{1, 2, 3, kSeriesSeparator, 0.5, 0.25, 5});
    ASSERT_TRUE(frame->ChooseMenuItem(11176));  // no line: the dots alone
    workspace->controlBar->IdleAction();
    ASSERT_TRUE(workspace->controlBar->PressButton(8001));
    EXPECT_EQ(graph->Settings().pointMode, 1);
    EXPECT_EQ(graph->Settings().errorBars, 1);
    platform::RecordingDC dc;
    Draw(dc);
    const GraphSettings& g = graph->Settings();
    // Bars around the dots; the third reaches past both ends and is cut at them.
    std::vector<RecordedPrimitive> bars;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (p.points[0].x == p.points[1].x && p.points[0].x >= g.plotLeft && p.points[0].y < g.plotBottom &&
            p.points[1].y > g.plotTop && p.points[0].y != p.points[1].y &&
            std::abs(p.points[0].y - p.points[1].y) < g.plotBottom - g.plotTop)
            bars.push_back(p);
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars[0].points[0].y, static_cast<int>(g.yOrigin - 0.5 * g.yScale));
    EXPECT_EQ(bars[0].points[1].y, static_cast<int>(g.yOrigin - 1.5 * g.yScale));
    // One series: the button switches to dots and leaves the bars alone.
    Show(Series{1, 2, 3});
    workspace->controlBar->IdleAction();
    ASSERT_TRUE(workspace->controlBar->PressButton(8001));
    EXPECT_EQ(graph->Settings().errorBars, 0);
    EXPECT_EQ(graph->Settings().pointMode, 1);
}
