// The series workspace's graph openers: they describe the data, refuse data
// without spread, fill the settings record and show the workspace's own
// graph window, made on its first show and reused while its frame is open.

#include <algorithm>
#include <cstdio>

#include "graphs/Grafik.h"
#include "graphs/Grafik2.h"
#include "graphs/TMyControlBar2.h"
#include "graphs/graph_vectors.h"
#include "graphs/series_frame.h"
#include "graphs/series_summary.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/data_folders.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/warning_message.h"
#include "platform/combo_box.h"
#include "platform/messages.h"

namespace {

constexpr const char* kNoSpreadMessage = "No standard deviation. No time series will be shown.";

// Refuses a description without valid values or without spread.
bool HasSpread(const SeriesSummary& d)
{
    // The count is tested first because extremes mean nothing without a valid value. A constant
    // series such as 5, 5, 5 has n = 3 but equal extremes, and is refused as well.
    if (d.n == 0 || d.minX == d.maxX) {
        ShowWarningMessage(kNoSpreadMessage);
        return false;
    }
    return true;
}

// Base record for both time-series openers. ShowSeriesRange overwrites the mean, sd and highlights
// afterwards; fields not set here keep the defaults of GraphSettings.
GraphSettings OpenerSettings(const SeriesSummary& d, double yAxisMin, double yAxisMax)
{
    GraphSettings s;
    s.yDataMin = d.minX;
    s.yDataMax = d.maxX;
    s.yAxisMin = yAxisMin;
    s.yAxisMax = yAxisMax;
    s.mean = d.meanX;
    s.sd = d.sdX;
    s.yScaleFactor = 1.0;
    s.count = d.n;
    s.overallSize = 1.0;
    s.fitToWindow = 1;
    s.highlights.fill(-1);
    s.missingEqual = 1;
    return s;
}


}  // namespace

// The workspace's time-series frame counts as open only while it exists and
// holds the workspace's own graph; a closed frame left behind is deleted.
static bool TimeSeriesFrameOpen(TDataVerwaltenNew& ws)
{
    // A frame that exists but holds another client does not count as open either: it is deleted
    // below and the caller builds a new one.
    if (ws.seriesFrame && ws.seriesFrame->IsCreated() && ws.timeSeriesGraph &&
        ws.seriesFrame->GetClientWindow() == static_cast<platform::Window*>(ws.timeSeriesGraph))
        return true;
    platform::Frame* stale = ws.seriesFrame;
    // Cleared before the delete, because the frame's OnDeleted callback compares seriesFrame with
    // its own frame. It then finds no match and leaves the members alone; they are reset here
    // instead.
    ws.seriesFrame = nullptr;
    delete stale;
    ws.timeSeriesGraph = nullptr;
    ws.controlBar = nullptr;
    ws.dotSizeBox = ws.overallSizeBox = nullptr;
    return false;
}

static bool XYFrameOpen(TDataVerwaltenNew& ws)
{
    if (ws.xyFrame && ws.xyFrame->IsCreated() && ws.xyPlot &&
        ws.xyFrame->GetClientWindow() == static_cast<platform::Window*>(ws.xyPlot))
        return true;
    platform::Frame* stale = ws.xyFrame;
    // Same order as for the time-series frame: the OnDeleted callback must no longer find its
    // frame in xyFrame.
    ws.xyFrame = nullptr;
    delete stale;
    ws.xyPlot = nullptr;
    return false;
}

// The flag open must come from TimeSeriesFrameOpen in the same call: true promises a live graph
// and frame, which are used here without a null test, and false means that the old pointers are
// already cleared.
static void ShowGraphData(TDataVerwaltenNew& ws, const Series& series, const GraphSettings& settings, bool open)
{
    if (!open) {
        // A workspace without a parent window shows no time-series frame, so
        // no graph window is made for it either.
        if (!ws.Parent())
            return;
        ws.timeSeriesGraph = new Grafik();
    } else {
        ws.timeSeriesGraph->SaveSettings();
    }
    // The data goes in before BuildSeriesFrame creates and shows the window, so a new graph has
    // its series and settings before its first paint.
    ws.timeSeriesGraph->SetData(series, settings);
    if (open)
        ws.seriesFrame->ShowWindow(platform::SW_SHOW);
    else
        ws.BuildSeriesFrame();
}

void TDataVerwaltenNew::ShowSeries(const Series& series, double yAxisMin, double yAxisMax)
{
    // Checked before the data is judged: a refused series still clears away a stale frame, but an
    // open one keeps its former figure.
    const bool open = TimeSeriesFrameOpen(*this);
    SeriesSummary d;
    // The summary is written through a reference and read right after, so the step must have
    // finished when RunPumpedStep returns.
    RunPumpedStep(series.size(), [&] { d = SummarizeSeries(series, 0, 0.0); });
    if (!HasSpread(d))
        return;
    ShowGraphData(*this, series, OpenerSettings(d, yAxisMin, yAxisMax), open);
}

void TDataVerwaltenNew::ShowSeriesRange(const Series& series, const int* highlights, double yAxisMin,
                                        double yAxisMax, int connectMode, int from, int to, int showSummary,
                                        int yOriginOverride, int gridLines, int showMeanLine, int showSdBand,
                                        int skipFlag, double skipValue)
{
    const bool open = TimeSeriesFrameOpen(*this);
    // The parameter series must not be this global vector itself, which is emptied here before
    // series is read.
    gGraphRangeSeries.clear();
    std::array<int, 10> marks;
    marks.fill(-1);
    // A non-null pointer must give ten readable values; null leaves all ten marks at -1.
    if (highlights)
        std::copy(highlights, highlights + 10, marks.begin());
    // Two zeros stand for the whole series. Otherwise the range is half open: from 2, to 5 copies
    // positions 2, 3 and 4.
    if (from == 0 && to == 0) {
        gGraphRangeSeries.assign(series.begin(), series.end());
    } else {
        from = std::max(from, 0);
        // Compared as long long so that a size beyond int cannot wrap; the result is never above
        // the old to and fits back. With 10 values, -3 to 20 becomes 0 to 10. A reversed range
        // copies nothing and is refused by HasSpread.
        to = std::min<long long>(to, static_cast<long long>(series.size()));
        for (int p = from; p < to; ++p)
            gGraphRangeSeries.push_back(series[p]);
        if (highlights)
            for (int& m : marks)
                m += 1 - from;
    }
    // Done before both summaries, so that the statistics and the graph work on the same values.
    for (double& v : gGraphRangeSeries)
        v = StorableValue(v);

    // Two passes over the same range: this one applies the caller's skip rule and supplies the
    // mean and sd, while the next has the rule off and supplies the extremes, the count and the
    // spread test.
    const SeriesSummary skipped = SummarizeSeries(gGraphRangeSeries, skipFlag, skipValue);
    const SeriesSummary d = SummarizeSeries(gGraphRangeSeries, 0, 0.0);
    if (!HasSpread(d))
        return;
    GraphSettings s = OpenerSettings(d, yAxisMin, yAxisMax);
    // Replaces the mean that OpenerSettings took from the description without the skip rule.
    s.mean = skipped.meanX;
    s.sd = skipped.sdX;
    s.highlights = marks;
    s.connectMode = connectMode;
    s.showSummary = showSummary;
    s.gridLines = gridLines;
    s.showMeanLine = showMeanLine;
    s.showSdBand = showSdBand;
    s.skipFlag = skipFlag;
    s.skipValue = skipValue;
    s.yOriginOverride = static_cast<double>(yOriginOverride);
    ShowGraphData(*this, gGraphRangeSeries, s, open);
}

void TDataVerwaltenNew::ShowXYPlot(const Series& vertical, const Series& horizontal, const int* marks,
                                   int pointStyle, int gridLines, int skipActive, double skipValue)
{
    const bool open = XYFrameOpen(*this);
    const SeriesSummary v = SummarizeSeries(vertical, 0, 0.0);
    if (!HasSpread(v))
        return;
    // Made only after the spread test, so a refusal leaves no plot behind without a frame.
    if (!open)
        xyPlot = new Grafik2(nullptr);
    const SeriesSummary h = SummarizeSeries(horizontal, 0, 0.0);
    XYPlotSettings s;
    s.yDataMin = v.minX;
    s.yDataMax = v.maxX;
    s.xDataMin = h.minX;
    s.xDataMax = h.maxX;
    s.yMean = v.meanX;
    s.ySd = v.sdX;
    s.zoom = 1.0;
    s.dotSize = 2;
    s.overallSize = 1.0;
    s.fitToWindow = 1;
    s.gridLines = gridLines;
    s.germanNumbers = 1;
    s.pointStyle = pointStyle;
    s.marks.fill(-1);
    if (marks)
        std::copy(marks, marks + 10, s.marks.begin());
    s.skipActive = skipActive;
    s.skipValue = skipValue;
    xyPlot->SetData(vertical, horizontal, s);
    if (!open) {
        BuildPlainSeriesFrame();
    } else {
        xyFrame->ShowWindow(platform::SW_SHOW);
        // Showing a window that is already visible does not repaint it, so the new data needs its
        // own request.
        xyPlot->Invalidate(true);
    }
}

void TDataVerwaltenNew::BuildSeriesFrame()
{
    // Expects a graph that already has its data, as ShowGraphData leaves it.
    if (!Parent() || !timeSeriesGraph)
        return;
    char title[64];
    std::snprintf(title, sizeof title, "Time Series-[%i]", ReportNumber());
    // The title also becomes the workspace's name, which the frame then takes: report 12 gives
    // "Time Series-[12]".
    SetName(title);
    auto* frame = new SeriesFrame(Parent(), Name(), timeSeriesGraph);
    seriesFrame = frame;
    // On closing only the window is gone, so seriesFrame keeps pointing to the object for
    // TimeSeriesFrameOpen to delete later. The graph and toolbar pointers are dropped at once.
    frame->OnClosed([this] {
        timeSeriesGraph = nullptr;
        controlBar = nullptr;
        dotSizeBox = overallSizeBox = nullptr;
    });
    frame->OnDeleted([this, frame] {
        // A frame deleted late must not wipe the pointers of a newer one that has taken its place.
        if (seriesFrame == frame) {
            seriesFrame = nullptr;
            timeSeriesGraph = nullptr;
            controlBar = nullptr;
            dotSizeBox = overallSizeBox = nullptr;
        }
    });

    auto* bar = new TMyControlBar2(timeSeriesGraph, frame, true);
    controlBar = bar;
    using platform::ButtonGadget;
    using platform::SeparatorGadget;
    // The mode buttons show their mode as pressed, as the menu shows its check mark.
    constexpr auto kPressable = platform::Gadget::ButtonType::NonExclusive;
    bar->Insert(new ButtonGadget(1, 11184));
    bar->Insert(new SeparatorGadget());
    bar->Insert(new ButtonGadget(11, 11176, kPressable));
    bar->Insert(new ButtonGadget(13, 11333, kPressable));
    bar->Insert(new ButtonGadget(14, 11276, kPressable));
    bar->Insert(new SeparatorGadget());
    bar->Insert(new ButtonGadget(10, 11170, kPressable));
    bar->Insert(new ButtonGadget(12, 11178, kPressable));
    bar->Insert(new ButtonGadget(15, 8001, kPressable));
    // The box is a child of the bar, so the bar has to exist first; the gadget then gives it its
    // place in the row.
    dotSizeBox = new platform::ComboBox(bar, TMyControlBar2::kDotSizeBoxId, 0, 0, 50, 150);
    bar->Insert(new platform::ControlGadget(*dotSizeBox));
    bar->Insert(new SeparatorGadget());
    overallSizeBox = new platform::ComboBox(bar, TMyControlBar2::kOverallSizeBoxId, 0, 0, 70, 150);
    bar->Insert(new platform::ControlGadget(*overallSizeBox));
    bar->Insert(new platform::TextGadget(0, "", 40));

    // The graph learns of its bar and boxes before Create, so they are known to it when its window
    // comes up.
    timeSeriesGraph->SetStatusGadgets(dotSizeBox, overallSizeBox, bar);
    frame->Insert(*bar);
    frame->Create();
    frame->ShowWindow(platform::SW_SHOW);
}

void TDataVerwaltenNew::BuildPlainSeriesFrame()
{
    // Needs only the plot; unlike BuildSeriesFrame, it goes on without a parent window.
    if (!xyPlot)
        return;
    auto* frame = new SeriesFrame(Parent(), Name(), xyPlot);
    xyFrame = frame;
    // As with the time-series frame, xyFrame stays set so that XYFrameOpen can delete the closed
    // object.
    frame->OnClosed([this] { xyPlot = nullptr; });
    frame->OnDeleted([this, frame] {
        if (xyFrame == frame) {
            xyFrame = nullptr;
            xyPlot = nullptr;
        }
    });
    frame->Create();
    frame->ShowWindow(platform::SW_SHOW);
}

void TDataVerwaltenNew::BeginWordGraphic() {}

void TDataVerwaltenNew::AddWordGraphicSeries(const Series&) {}
