// The workspace's openers: refusals, the frame and its bar, reuse of the
// workspace's own frame with the restore point, frames of other workspaces,
// the range copy, and what happens when a frame closes.

#include "graph_fixture.h"

#include <cmath>

#include "graphs/TMyControlBar2.h"
#include "graphs/graph_vectors.h"
#include "numeric/missing_value.h"
#include "platform/combo_box.h"
#include "platform/control_bar.h"
#include "platform/draw/recording_dc.h"

namespace {
constexpr const char* kNoSpread = "No standard deviation. No time series will be shown.";
}

TEST_F(GraphTest, SeriesWithoutSpreadAreRefusedAndNothingIsMade)
{
    const Series cases[] = {
        {3, 3, 3, 3},                                       // all equal
        {kMissingValue, 4.5, kMissingValue},                // one valid value
        {kMissingValue, kMissingValue},                     // only missing values
        {},
    };
    for (const Series& s : cases) {
        workspace->ShowSeries(s, 0, 0);
        workspace->ShowSeriesRange(s, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0);
        workspace->ShowXYPlot(s, Series{1, 2, 3, 4}, nullptr, 1, 0, 0, 0.0);
    }
    EXPECT_EQ(Warnings(), std::vector<std::string>(12, kNoSpread));
    EXPECT_EQ(workspace->seriesFrame, nullptr);
    EXPECT_EQ(workspace->timeSeriesGraph, nullptr);
    EXPECT_EQ(workspace->xyFrame, nullptr);
    EXPECT_EQ(workspace->xyPlot, nullptr);
}

TEST_F(GraphTest, ShowSeriesBuildsTheFrameWithItsBarAndReusesIt)
{
    const Series first{1, 4, 2, 8, 5, 7};
    workspace->ShowSeries(first, 0, 0);
    ASSERT_NE(workspace->seriesFrame, nullptr);
    platform::Frame* frame = workspace->seriesFrame;
    Grafik* graph = workspace->timeSeriesGraph;
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowText(), FrameTitle());
    EXPECT_EQ(workspace->Name(), FrameTitle());
    EXPECT_EQ(frame->GetClientWindow(), graph);
    EXPECT_EQ(frame->Parent(), owner.get());

    const GraphSettings& s = graph->Settings();
    EXPECT_EQ(s.yDataMin, 1);
    EXPECT_EQ(s.yDataMax, 8);
    EXPECT_EQ(s.count, 6);
    EXPECT_EQ(s.xLast, 6);
    EXPECT_EQ(s.seriesCount, 1);
    EXPECT_DOUBLE_EQ(s.mean, 4.5);
    EXPECT_EQ(s.fitToWindow, 1);
    EXPECT_EQ(s.yScaleFactor, 1.0);
    EXPECT_EQ(s.germanNumbers, 1);
    EXPECT_EQ(s.markVariable, -1);
    EXPECT_EQ(gGraphDrawnSeries, first);

    // The bar: seven buttons in their order with their glyphs, two boxes, a text field.
    TMyControlBar2* bar = workspace->controlBar;
    ASSERT_NE(bar, nullptr);
    for (int id : {11184, 11176, 11333, 11276, 11170, 11178, 8001})
        EXPECT_NE(bar->GadgetWithId(id), nullptr) << id;
    const std::pair<int, int> glyphs[] = {{11184, 1}, {11176, 11}, {11333, 13}, {11276, 14},
                                          {11170, 10}, {11178, 12}, {8001, 15}};
    for (auto [id, bitmap] : glyphs)
        EXPECT_EQ(static_cast<platform::ButtonGadget*>(bar->GadgetWithId(id))->bitmapId, bitmap);
    ASSERT_NE(workspace->dotSizeBox, nullptr);
    ASSERT_NE(workspace->overallSizeBox, nullptr);

    // The first paint fills the boxes; a choice there is read at every paint.
    platform::harness::WaitFor([&] { return workspace->dotSizeBox->GetCount() == 14; });
    EXPECT_EQ(workspace->dotSizeBox->GetString(13), "14");
    EXPECT_EQ(workspace->dotSizeBox->GetSelIndex(), 0);
    ASSERT_EQ(workspace->overallSizeBox->GetCount(), 10);
    EXPECT_EQ(workspace->overallSizeBox->GetString(0), "0.1");
    EXPECT_EQ(workspace->overallSizeBox->GetSelIndex(), 9);
    ASSERT_TRUE(platform::harness::PickComboItem(*bar, TMyControlBar2::kDotSizeBoxId, 4));
    ASSERT_TRUE(platform::harness::PickComboItem(*bar, TMyControlBar2::kOverallSizeBoxId, 3));
    EXPECT_TRUE(platform::harness::WaitFor([&] { return graph->Settings().dotSize == 5; }));
    EXPECT_DOUBLE_EQ(graph->Settings().overallSize, 0.4);

    // The Dot Size and Over All Size items move the boxes, so the next paint keeps them.
    ASSERT_TRUE(frame->ChooseMenuItem(11336));
    ASSERT_TRUE(frame->ChooseMenuItem(11289));
    platform::harness::ProcessEvents(50);
    EXPECT_EQ(workspace->dotSizeBox->GetSelIndex(), 7);
    EXPECT_EQ(graph->Settings().dotSize, 8);
    EXPECT_TRUE(frame->QueryMenuItem(11336).checked);
    EXPECT_FALSE(frame->QueryMenuItem(11182).checked);
    EXPECT_DOUBLE_EQ(graph->Settings().overallSize, 0.8);

    // A second show while the frame is open: same frame and graph, and the
    // previous view becomes the restore point.
    const Series second{10, 20, 15};
    workspace->ShowSeries(second, -1, 1);
    EXPECT_EQ(workspace->seriesFrame, frame);
    EXPECT_EQ(workspace->timeSeriesGraph, graph);
    ASSERT_TRUE(graph->HasKeptSettings());
    EXPECT_EQ(graph->KeptSettings().yDataMax, 8);
    EXPECT_EQ(graph->KeptSettings().dotSize, 8);
    EXPECT_EQ(graph->Settings().yDataMax, 20);
    EXPECT_EQ(graph->Settings().yAxisMin, -1);
    EXPECT_EQ(graph->Settings().yAxisMax, 1);
    EXPECT_TRUE(Warnings().empty());
}

// File > Close of the graph menu is enabled and closes its window, the
// time series' and the x-y plot's alike.
TEST_F(GraphTest, FileCloseClosesTheGraphWindow)
{
    constexpr int kClose = 108;
    // The plot reads its caller's vectors as long as it is shown.
    const Series vertical{1, 4, 2, 8}, horizontal{1, 2, 3, 4};
    workspace->ShowSeries(vertical, 0, 0);
    workspace->ShowXYPlot(vertical, horizontal, nullptr, 1, 0, 0, 0.0);
    for (platform::Frame** frame : {&workspace->seriesFrame, &workspace->xyFrame}) {
        ASSERT_NE(*frame, nullptr);
        const platform::MenuItemState item = (*frame)->QueryMenuItem(kClose);
        EXPECT_TRUE(item.exists);
        EXPECT_TRUE(item.enabled) << "File > Close is gray";
        EXPECT_TRUE((*frame)->ChooseMenuItem(kClose));
        platform::harness::ProcessEvents();
        // The object may outlive its window until the owner deletes it.
        EXPECT_TRUE(*frame == nullptr || !(*frame)->IsCreated()) << "the window stayed open";
    }
    EXPECT_EQ(workspace->timeSeriesGraph, nullptr);
    EXPECT_EQ(workspace->xyPlot, nullptr);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(GraphTest, AClosedFrameIsForgottenAndTheNextShowMakesANewOne)
{
    workspace->ShowSeries(Series{1, 2, 3}, 0, 0);
    ASSERT_NE(workspace->seriesFrame, nullptr);
    platform::harness::CloseWindow(*workspace->seriesFrame);
    platform::harness::ProcessEvents();
    EXPECT_EQ(workspace->timeSeriesGraph, nullptr);
    EXPECT_EQ(workspace->controlBar, nullptr);

    workspace->ShowSeries(Series{1, 2, 3}, 0, 0);
    ASSERT_NE(workspace->seriesFrame, nullptr);
    EXPECT_TRUE(workspace->seriesFrame->IsCreated());
    EXPECT_EQ(workspace->seriesFrame->GetWindowText(), FrameTitle());
    ASSERT_NE(workspace->timeSeriesGraph, nullptr);
    EXPECT_FALSE(workspace->timeSeriesGraph->HasKeptSettings());
}

TEST_F(GraphTest, EachWorkspaceReusesOnlyItsOwnFrame)
{
    TDataVerwaltenNew other(owner.get(), nullptr);
    workspace->ShowSeries(Series{1, 2, 3}, 0, 0);
    other.ShowSeries(Series{4, 5, 6}, 0, 0);
    ASSERT_NE(workspace->seriesFrame, nullptr);
    ASSERT_NE(other.seriesFrame, nullptr);
    EXPECT_NE(workspace->seriesFrame, other.seriesFrame);
    EXPECT_EQ(workspace->seriesFrame->GetWindowText(), other.seriesFrame->GetWindowText());

    // Closing this workspace's frame leaves the other's, even with the same title.
    platform::Frame* others = other.seriesFrame;
    platform::harness::CloseWindow(*workspace->seriesFrame);
    workspace->ShowSeries(Series{7, 8, 9}, 0, 0);
    EXPECT_NE(workspace->seriesFrame, others);
    EXPECT_EQ(other.seriesFrame, others);
    EXPECT_TRUE(others->IsCreated());
    // Deleting the workspace takes its frames with it.
    other.CloseGraphs();
    EXPECT_EQ(other.seriesFrame, nullptr);
    EXPECT_EQ(other.timeSeriesGraph, nullptr);
}

TEST_F(GraphTest, ShowSeriesRangeCopiesThePartShiftsHighlightsAndStoresNaNAsMissing)
{
    Series s;
    for (int i = 0; i < 30; ++i)
        s.push_back(i * 1.5);
    s[15] = NAN;
    s[16] = INFINITY;
    int highlights[10] = {12, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    workspace->ShowSeriesRange(s, highlights, 0, 0, 2, 10, 20, 1, 0, 1, 1, 1, 1, 0.0);
    ASSERT_EQ(gGraphRangeSeries.size(), 10u);
    EXPECT_EQ(gGraphRangeSeries[0], 15.0);
    EXPECT_EQ(gGraphRangeSeries[5], kMissingValue);
    EXPECT_EQ(gGraphRangeSeries[6], kMissingValue);
    const GraphSettings& g = workspace->timeSeriesGraph->Settings();
    EXPECT_EQ(g.highlights[0], 3);   // series position 12 is range position 3
    EXPECT_EQ(g.highlights[1], -10); // "none" moves too, as the caller's values all do
    EXPECT_EQ(g.connectMode, 2);
    EXPECT_EQ(g.showSummary, 1);
    EXPECT_EQ(g.skipFlag, 1);
    EXPECT_EQ(g.count, 10);
    EXPECT_EQ(g.yDataMax, 28.5);

    // 0 and 0: the whole series; a to beyond the end is cut; a negative from reads 0.
    workspace->ShowSeriesRange(s, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0);
    EXPECT_EQ(gGraphRangeSeries.size(), 30u);
    workspace->ShowSeriesRange(s, nullptr, 0, 0, 0, 25, 400, 0, 0, 0, 0, 0, 0, 0.0);
    EXPECT_EQ(gGraphRangeSeries.size(), 5u);
    workspace->ShowSeriesRange(s, highlights, 0, 0, 0, -5, 3, 0, 0, 0, 0, 0, 0, 0.0);
    EXPECT_EQ(gGraphRangeSeries, (Series{0, 1.5, 3}));
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().highlights[0], 13);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(GraphTest, SeveralSeriesAreSplitAtTheSeparator)
{
    Series joined{1, 2, 3, 4, kSeriesSeparator, -5, 6, kSeriesSeparator, 7, 8, 9, 10, 11};
    workspace->ShowSeries(joined, 0, 0);
    const GraphSettings& g = workspace->timeSeriesGraph->Settings();
    EXPECT_EQ(g.seriesCount, 3);
    EXPECT_EQ(g.count, 5);
    EXPECT_EQ(g.yDataMin, -5);
    EXPECT_EQ(g.yDataMax, 11);
    EXPECT_EQ(gGraphDrawnSeries, (Series{1, 2, 3, 4}));
    Series third;
    Grafik::ExtractSeries(3, third);
    EXPECT_EQ(third, (Series{7, 8, 9, 10, 11}));
}

// Data beyond +-999,999,999 keep their own extremes in every opener, for
// one series and for several, and a constant series there has no spread.
TEST_F(GraphTest, DataBeyondABillionKeepTheirOwnLimits)
{
    const double a = 1000000000.2, b = 1000000003.7;
    const struct {
        const char* name;
        Series series;
        double lo, hi;
    } cases[] = {
        {"above", {a, 1000000001.5, b}, a, b},
        {"mirrored", {-b, -1000000001.5, -a}, -b, -a},
        {"several", {a, 1000000002, kSeriesSeparator, b, 1000000001}, a, b},
        {"far out", {3e300, 1e300, 2e300}, 1e300, 3e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->ShowSeries(c.series, 0, 0);
        ASSERT_NE(workspace->timeSeriesGraph, nullptr);
        EXPECT_EQ(workspace->timeSeriesGraph->Settings().yDataMin, c.lo);
        EXPECT_EQ(workspace->timeSeriesGraph->Settings().yDataMax, c.hi);
        workspace->ShowSeriesRange(c.series, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0);
        EXPECT_EQ(workspace->timeSeriesGraph->Settings().yDataMin, c.lo);
        EXPECT_EQ(workspace->timeSeriesGraph->Settings().yDataMax, c.hi);
    }
    // The axis of the first case runs over the data alone: no label of 999,999,999.
    workspace->ShowSeries(cases[0].series, 0, 0);
    platform::RecordingDC dc;
    workspace->timeSeriesGraph->DrawToDC(dc);
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().yAxisMin, 1000000000);
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().yAxisMax, 1000000004);
    for (const auto& p : dc.OfKind(platform::RecordedPrimitive::Kind::Text))
        EXPECT_EQ(p.text.find("99999"), std::string::npos) << p.text;

    // Horizontal values near 1e9 in the x-y plot.
    const Series vertical{1, 3, 2};
    const Series horizontal{a, 1000000001.5, b};
    workspace->ShowXYPlot(vertical, horizontal, nullptr, 0, 0, 0, 0.0);
    ASSERT_NE(workspace->xyPlot, nullptr);
    EXPECT_EQ(workspace->xyPlot->Settings().xDataMin, a);
    EXPECT_EQ(workspace->xyPlot->Settings().xDataMax, b);
    workspace->ShowXYPlot(horizontal, vertical, nullptr, 0, 0, 0, 0.0);
    EXPECT_EQ(workspace->xyPlot->Settings().yDataMin, a);
    EXPECT_TRUE(Warnings().empty());

    // A constant series of 2e9 has no spread.
    workspace->ShowSeries(Series{2e9, 2e9, 2e9}, 0, 0);
    workspace->ShowXYPlot(Series{-2e9, -2e9}, vertical, nullptr, 0, 0, 0, 0.0);
    EXPECT_EQ(Warnings(), std::vector<std::string>(2, kNoSpread));
}

TEST_F(GraphTest, AGraphWithNothingToDrawClosesItsFrameAfterThePaint)
{
    Series vertical{1, 3, 2, 5};
    Series horizontal{1, 2, 3, 4};
    workspace->ShowXYPlot(vertical, horizontal, nullptr, 0, 0, 0, 0.0);
    ASSERT_NE(workspace->xyPlot, nullptr);
    vertical.resize(1);
    workspace->xyPlot->Invalidate();
    EXPECT_TRUE(platform::harness::WaitFor([&] { return workspace->xyPlot == nullptr; }));
    ASSERT_NE(workspace->xyFrame, nullptr);
    EXPECT_FALSE(workspace->xyFrame->IsCreated());
    // The next show makes a new plot and frame.
    vertical = {1, 3, 2, 5};
    workspace->ShowXYPlot(vertical, horizontal, nullptr, 0, 0, 0, 0.0);
    ASSERT_NE(workspace->xyPlot, nullptr);
    EXPECT_TRUE(workspace->xyFrame->IsCreated());

    // The same for the time-series graph: its drawn series lost its values.
    workspace->ShowSeries(Series{1, 2, 3}, 0, 0);
    gGraphDrawnSeries.resize(1);
    workspace->timeSeriesGraph->Invalidate();
    EXPECT_TRUE(platform::harness::WaitFor([&] { return workspace->timeSeriesGraph == nullptr; }));
}

TEST_F(GraphTest, TheXYPlotFrameGoesWithTheWorkspaceThatOwnsItsVectors)
{
    Series vertical{1, 3, 2, 5};
    Series constant{2, 2, 2, 2};  // a constant horizontal series is accepted
    TDataVerwaltenNew dialogWorkspace(nullptr, nullptr);
    dialogWorkspace.ShowXYPlot(vertical, constant, nullptr, 1, 0, 0, 0.0);
    ASSERT_NE(dialogWorkspace.xyFrame, nullptr);
    EXPECT_EQ(dialogWorkspace.xyFrame->GetWindowText(), "Time Series");
    EXPECT_EQ(dialogWorkspace.xyFrame->Parent(), nullptr);
    platform::harness::ProcessEvents(30);  // painted: the constant range got a width
    EXPECT_GT(dialogWorkspace.xyPlot->Settings().xScale, 0);
    EXPECT_TRUE(std::isfinite(dialogWorkspace.xyPlot->Settings().xScale));

    // The vectors' owner closes the plot before they go.
    dialogWorkspace.CloseGraphs();
    EXPECT_EQ(dialogWorkspace.xyFrame, nullptr);
    EXPECT_EQ(dialogWorkspace.xyPlot, nullptr);
    vertical.clear();
    platform::harness::ProcessEvents(30);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(GraphTest, WordGraphicCallsChangeNothing)
{
    workspace->BeginWordGraphic();
    workspace->AddWordGraphicSeries(Series{1, 2, 3});
    EXPECT_EQ(workspace->seriesFrame, nullptr);
    EXPECT_TRUE(asker->Asked().empty());
}
