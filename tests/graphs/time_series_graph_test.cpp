// The time-series graph drawn into a recording context: y labels of the
// fixture series, centring and pens of several series, empty positions
// before the series, the x-label rhythm, breaks and isolated values; its
// view commands with their check marks and bar buttons; keep, restore and
// reset; the copy's picture file; and "Show Time Series" of the main window.

#include "graph_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/shell_fixture.h"
#include "graphs/TMyControlBar2.h"
#include "graphs/graph_vectors.h"
#include "numeric/missing_value.h"
#include "platform/control_bar.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/recording_dc.h"
#include "support/test_support.h"

using platform::RecordedPrimitive;
using Kind = platform::RecordedPrimitive::Kind;

namespace {

// One series of the reference file: its data range (lo, hi), the amplification (ext), and the
// expected axis limits and labels. With fixed set, the limits are handed to the graph instead of
// being left to it. ticks[i] belongs to labels[i].
struct FixtureSeries {
    double lo = 0, hi = 0, ext = 1;
    bool fixed = false;
    double upper = 0, lower = 0;
    std::vector<double> ticks;
    std::vector<std::string> labels;  // with decimal commas
    std::string top, bottom;
};

// Records name their series in the second field, and all[...] creates an entry on first use, so
// the lines of one series may stand in any order or be mixed with others. The map hands the series
// out sorted by name.
std::map<std::string, FixtureSeries> ReadSeries()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/axis_reference.txt");
    std::map<std::string, FixtureSeries> all;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string x;
        while (std::getline(s, x, '|'))
            f.push_back(x);
        // An empty line gives no fields, so f.empty() has to be tested first. A line that begins
        // with a bar has an empty first field; reading its [0] yields the terminating zero and the
        // line matches no key.
        if (f.empty() || f[0][0] == '#')
            continue;
        if (f[0] == "series") {
            FixtureSeries& c = all[f[1]];
            c.lo = std::stod(f[2]);
            c.hi = std::stod(f[3]);
            c.ext = std::stod(f[4]);
            c.fixed = f[5] == "1";
        } else if (f[0] == "limits") {
            all[f[1]].upper = std::stod(f[2]);
            all[f[1]].lower = std::stod(f[3]);
        } else if (f[0] == "ytick") {
            // Value and label are pushed together to keep the two vectors in step; the field
            // between them is not read.
            all[f[1]].ticks.push_back(std::stod(f[2]));
            all[f[1]].labels.push_back(f[4]);
        } else if (f[0] == "yend") {
            (f[2] == "top" ? all[f[1]].top : all[f[1]].bottom) = f[4];
        }
    }
    return all;
}

std::vector<std::string> RightAligned(const platform::RecordingDC& dc)
{
    std::vector<std::string> texts;
    // textAlign holds other bits besides the horizontal ones, so it is masked before the
    // comparison. The texts stay in drawing order.
    for (const auto& p : dc.OfKind(Kind::Text))
        if ((p.state.textAlign & platform::TextAlign::kHorizontalMask) == platform::TextAlign::kRight)
            texts.push_back(p.text);
    return texts;
}

class TimeSeriesGraphTest : public GraphTest {
protected:
    // Shows s in the workspace's series frame and lets pending events run, so that the window is
    // laid out before a test looks at it. It also sets frame, so a test must call Show before it
    // chooses menu items. Limits of 0 and 0 leave the y axis to the graph.
    Grafik& Show(const Series& s, double yMin = 0, double yMax = 0)
    {
        workspace->ShowSeries(s, yMin, yMax);
        EXPECT_NE(workspace->timeSeriesGraph, nullptr);
        frame = workspace->seriesFrame;
        platform::harness::ProcessEvents(20);
        return *workspace->timeSeriesGraph;
    }

    // Paints as the window does, over the client area; DrawToDC draws the picture instead.
    // Clearing first keeps primitives of an earlier paint out of the counts.
    void PaintInto(platform::RecordingDC& dc)
    {
        dc.Clear();
        workspace->timeSeriesGraph->Paint(dc, true, workspace->timeSeriesGraph->GetClientRect());
    }

    platform::Frame* frame = nullptr;
};

}  // namespace

TEST_F(TimeSeriesGraphTest, YLabelsOfTheFixtureSeriesInThePicture)
{
    for (const auto& [name, c] : ReadSeries()) {
        SCOPED_TRACE(name);
        // The third value is the middle of the range, so it leaves the minimum and maximum as the
        // fixture gives them.
        Grafik& graph = Show(Series{c.lo, c.hi, (c.lo + c.hi) / 2}, c.fixed ? c.lower : 0, c.fixed ? c.upper : 0);
        if (c.ext == 2)
            ASSERT_TRUE(frame->ChooseMenuItem(11190));
        platform::RecordingDC dc;
        graph.DrawToDC(dc);
        EXPECT_DOUBLE_EQ(graph.Settings().yAxisMax, c.upper);
        EXPECT_DOUBLE_EQ(graph.Settings().yAxisMin, c.lower);
        // Tick labels below the upper end, then the end labels at the top and the bottom.
        std::vector<std::string> expected;
        // A tick on the upper limit is left out because the end label takes its place: with ticks
        // 0, 5, 10 and a limit of 10, the list is 0, 5, then top, then bottom. Comparing whole
        // vectors also catches extra labels.
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            if (c.ticks[i] < c.upper)
                expected.push_back(c.labels[i]);
        expected.push_back(c.top);
        expected.push_back(c.bottom);
        EXPECT_EQ(RightAligned(dc), expected);
    }
}

TEST_F(TimeSeriesGraphTest, SeveralSeriesAreCentredAndDrawnWithTheirPens)
{
    Series joined;
    for (int i = 0; i < 100; ++i)
        joined.push_back(std::sin(i * 0.3));
    joined.push_back(kSeriesSeparator);
    for (int i = 0; i < 60; ++i)
        joined.push_back(std::cos(i * 0.3));
    Grafik& graph = Show(joined);
    platform::RecordingDC dc;
    graph.DrawToDC(dc);
    const GraphSettings& s = graph.Settings();
    std::vector<RecordedPrimitive> second;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (p.state.pen == Grafik::Pens()[1])
            second.push_back(p);
    // 60 values without a gap make 59 strokes. The shorter series is centred under the 100 values
    // of the first, so it starts (100 - 60) / 2 = 20 positions in.
    ASSERT_EQ(second.size(), 59u);
    EXPECT_EQ(second.front().points[0].x, static_cast<int>(s.plotLeft + 20 * s.xScale));
    EXPECT_EQ(Grafik::Pens()[1], (platform::Pen{platform::PenStyle::Solid, 5, platform::Color{0, 0, 0}}));

    // Seventeen series: the seventeenth draws with the first series' pen again.
    Series many;
    for (int k = 0; k < 17; ++k) {
        if (k)
            many.push_back(kSeriesSeparator);
        for (int i = 0; i < 4; ++i)
            many.push_back(k + i * 0.5);
    }
    Show(many);
    dc.Clear();
    workspace->timeSeriesGraph->DrawToDC(dc);
    std::vector<platform::Pen> pens;
    // Lists the pens in the order of their first use, joining neighbouring strokes with the same
    // pen. White strokes and strokes starting at the plot's left edge are skipped. Each series has
    // strokes from positions 0, 1 and 2, so it still shows up after its first one is dropped.
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (p.state.pen.color != platform::Color{255, 255, 255} && (pens.empty() || !(pens.back() == p.state.pen)) &&
            p.points[0].x > workspace->timeSeriesGraph->Settings().plotLeft + 2)
            pens.push_back(p.state.pen);
    // Guards the index 16 below. The seventeenth series makes an entry of its own because its pen
    // differs from that of the sixteenth drawn just before it.
    ASSERT_GE(pens.size(), 17u);
    EXPECT_EQ(pens[16], Grafik::Pens()[0]);
    EXPECT_EQ(pens[15], Grafik::Pens()[15]);
}

TEST_F(TimeSeriesGraphTest, EmptyPositionsBeforeTheSeriesAndTheLabelRhythm)
{
    Series s;
    for (int i = 0; i < 301; ++i)
        s.push_back(i % 17);
    Grafik& graph = Show(s);
    platform::RecordingDC dc;
    graph.DrawToDC(dc);
    // count is the last position, not the number of values: 301 values give 300. One more value
    // moves it to 301, where the label step goes from 1 to 10, so the two series sit on either
    // side of that switch.
    EXPECT_EQ(graph.Settings().count, 300);
    EXPECT_EQ(graph.Settings().xLabelStep, 1);
    EXPECT_EQ(graph.Settings().xLabelEvery, 30);
    s.push_back(3);
    Show(s);
    dc.Clear();
    workspace->timeSeriesGraph->DrawToDC(dc);
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().count, 301);
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().xLabelStep, 10);
    EXPECT_EQ(workspace->timeSeriesGraph->Settings().xLabelEvery, 4);

    // Three empty positions: the first value sits three positions right of
    // the plot's left edge and the first x label is not drawn.
    Grafik& g = Show(Series{5, 1, 4, 2, 3});
    // Set after Show and before DrawToDC, which works out the layout from it. The scale and
    // showFirstX are therefore read only after the drawing.
    g.MutableSettings().xAxisBefore = 3;
    dc.Clear();
    g.DrawToDC(dc);
    const GraphSettings& gs = g.Settings();
    const auto lines = dc.OfKind(Kind::LineTo);
    // A series shown alone is drawn with pen 17, not with pen 0 as the first of several is.
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const RecordedPrimitive& p) { return p.state.pen == Grafik::Pens()[17]; });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(first->points[0].x, static_cast<int>(gs.plotLeft + 3 * gs.xScale));
    EXPECT_EQ(gs.showFirstX, 0);
}

TEST_F(TimeSeriesGraphTest, MissingValuesBreakTheLineAndAnIsolatedValueIsASquare)
{
    Grafik& graph = Show(Series{1, 2, kMissingValue, 4, kMissingValue, 3, 0, 2});
    platform::RecordingDC dc;
    PaintInto(dc);
    const auto polylines = dc.OfKind(Kind::Polyline);
    ASSERT_EQ(polylines.size(), 2u);  // 1-2 and 3-0-2; the 4 stands alone
    EXPECT_EQ(polylines[0].points.size(), 2u);
    EXPECT_EQ(polylines[1].points.size(), 3u);
    const GraphSettings& s = graph.Settings();
    // The 4 is at position 3 of the series; its square reaches dotSize pixels to either side of
    // that point.
    const int x = static_cast<int>(s.plotLeft + 3 * s.xScale);
    const auto rects = dc.OfKind(Kind::Rectangle);
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const RecordedPrimitive& r) {
        return r.rect.left == x - s.dotSize && r.rect.Width() == 2 * s.dotSize;
    }));
    // "Missing = 0" breaks the line at the 0 too.
    ASSERT_TRUE(frame->ChooseMenuItem(11174));
    PaintInto(dc);
    EXPECT_EQ(dc.OfKind(Kind::Polyline).size(), 1u);
}

TEST_F(TimeSeriesGraphTest, ViewCommandsSetTheirFieldsAndCheckMarks)
{
    Grafik& graph = Show(Series{1, 5, 2, 4, 3});
    const GraphSettings& s = graph.Settings();
    auto checked = [&](int id) { return frame->QueryMenuItem(id).checked; };
    EXPECT_TRUE(checked(11176));
    // The connection items toggle: choosing the one in force sets connectMode to 100, which draws
    // no connection. Choosing a different one replaces it, and the check mark moves along.
    ASSERT_TRUE(frame->ChooseMenuItem(11176));  // line off ...
    EXPECT_EQ(s.connectMode, 100);
    EXPECT_FALSE(checked(11176));
    ASSERT_TRUE(frame->ChooseMenuItem(11176));  // ... and on again
    EXPECT_EQ(s.connectMode, 0);
    const std::pair<int, int> connections[] = {{11333, 2}, {11276, 1}};
    for (auto [id, mode] : connections) {
        ASSERT_TRUE(frame->ChooseMenuItem(id));
        EXPECT_EQ(s.connectMode, mode);
        EXPECT_TRUE(checked(id));
        EXPECT_FALSE(checked(11176));
    }
    ASSERT_TRUE(frame->ChooseMenuItem(11178));
    EXPECT_EQ(s.pointMode, 1);
    ASSERT_TRUE(frame->ChooseMenuItem(11170));
    EXPECT_EQ(s.pointMode, 2);
    EXPECT_TRUE(checked(11170));
    EXPECT_FALSE(checked(11178));
    ASSERT_TRUE(frame->ChooseMenuItem(11228));
    // Both fields are flags of 0 or 1, so a sum of 2 means that one command switched both on, and
    // 0 below that the other switched both off.
    EXPECT_EQ(s.showMeanLine + s.showSdBand, 2);
    ASSERT_TRUE(frame->ChooseMenuItem(11272));
    EXPECT_EQ(s.showMeanLine + s.showSdBand, 0);

    // Missing family: "=" with the equal test on clears it; "<" then sets the below test alone.
    EXPECT_TRUE(checked(11389));
    ASSERT_TRUE(frame->ChooseMenuItem(11267));
    EXPECT_TRUE(checked(11267));
    EXPECT_FALSE(checked(11389));
    EXPECT_TRUE(checked(11277));
    ASSERT_TRUE(frame->ChooseMenuItem(11277));
    EXPECT_EQ(s.missingEqual + s.missingBelow + s.missingAbove, 0);
    ASSERT_TRUE(frame->ChooseMenuItem(11274));
    EXPECT_EQ(s.missingBelow, 1);
    EXPECT_TRUE(checked(11274));
    // Above and below exclude each other: setting the one clears the other.
    ASSERT_TRUE(frame->ChooseMenuItem(11280));
    EXPECT_EQ(s.missingAbove, 1);
    EXPECT_EQ(s.missingBelow, 0);

    // Amplification: one item checked at a time; "1" of both popups is one command.
    const std::pair<int, double> extensions[] = {{11390, 10}, {11264, 0.2}, {11250, 0.85}, {11207, 1}};
    // The list ends on 1, so the check after the loop can show that 11390, chosen first, has lost
    // its mark.
    for (auto [id, value] : extensions) {
        ASSERT_TRUE(frame->ChooseMenuItem(id));
        EXPECT_DOUBLE_EQ(s.extension, value);
        EXPECT_TRUE(checked(id));
    }
    EXPECT_FALSE(checked(11390));

    // Line and font sizes: the picture's pen and font.
    ASSERT_TRUE(frame->ChooseMenuItem(11391));
    EXPECT_EQ(graph.LineSizePen(), 22);
    EXPECT_TRUE(checked(11391));
    ASSERT_TRUE(frame->ChooseMenuItem(11429));
    EXPECT_EQ(graph.FontIndex(), 21);
    EXPECT_EQ(graph.FontLabelOffset(), 13);
    ASSERT_TRUE(frame->ChooseMenuItem(11324));
    EXPECT_EQ(graph.FontIndex(), 12);
    EXPECT_EQ(graph.FontLabelOffset(), 33);
    EXPECT_TRUE(checked(11324));
    EXPECT_FALSE(checked(11429));
    platform::RecordingDC dc;
    graph.DrawToDC(dc);
    // The first rectangle of the picture carries the pen chosen by 11391 above; the font commands
    // in between must leave it alone.
    EXPECT_EQ(dc.OfKind(Kind::Rectangle)[0].state.pen.width, 7);

    // The bar's buttons show the same states.
    TMyControlBar2& bar = *workspace->controlBar;
    // The buttons take over the graph's state in IdleAction, so it has to run after each change
    // and before a button is read. 11276 is the connection chosen last above, and pressing 11176
    // on the bar acts like its menu item.
    bar.IdleAction();
    EXPECT_TRUE(bar.IsButtonChecked(11276));
    EXPECT_FALSE(bar.IsButtonChecked(11176));
    EXPECT_TRUE(bar.IsButtonChecked(11170));
    ASSERT_TRUE(bar.PressButton(11176));
    EXPECT_EQ(s.connectMode, 0);
    bar.IdleAction();
    EXPECT_TRUE(bar.IsButtonChecked(11176));
}

TEST_F(TimeSeriesGraphTest, KeepRestoreAndReset)
{
    Show(Series{1, 5, 2, 4, 3});
    ASSERT_TRUE(frame->ChooseMenuItem(11333));
    // Showing new data starts with a fresh view and keeps the old one for 11393. The graph object
    // itself stays the same, which is why this reference is still used after the next Show.
    Grafik& graph = Show(Series{10, 30, 20});
    EXPECT_EQ(graph.Settings().connectMode, 0);
    graph.SendCommand(11393);  // back to the view of the previous data
    EXPECT_EQ(graph.Settings().connectMode, 2);
    // The kept view came from five values. Restoring it brings back the modes but not the old
    // range, which must fit the three values of the new data.
    EXPECT_EQ(graph.Settings().xLast, 3);  // over the series now drawn
    EXPECT_FALSE(graph.HasKeptSettings());

    Show(Series{4, 8, 6});
    ASSERT_TRUE(frame->ChooseMenuItem(11192));
    // Resetting also drops the view kept by the Show above, so the 11393 that follows has nothing
    // to restore.
    graph.SendCommand(11179);
    EXPECT_EQ(graph.Settings().extension, 1.0);
    EXPECT_EQ(graph.Settings().yAxisMax, 0);
    EXPECT_FALSE(graph.HasKeptSettings());
    // A copy, not a reference: Settings() returns the live object, and a reference would only be
    // compared with itself.
    const GraphSettings after = graph.Settings();
    graph.SendCommand(11393);  // nothing kept any more
    EXPECT_EQ(graph.Settings().connectMode, after.connectMode);
    EXPECT_EQ(graph.Settings().yDataMax, 8);
}

TEST_F(TimeSeriesGraphTest, CopyWritesThePictureFileAndThePngIsDrawn)
{
    Series s;
    for (int i = 0; i < 400; ++i)
        s.push_back(std::sin(i * 0.05) * 3 + (i % 9) * 0.2 - 1);
    s[100] = kMissingValue;
    Grafik& graph = Show(s);
    const std::string folder = testsupport::MakeTempFolder("time-series");
    Grafik::SetPictureFolder(folder);
    ASSERT_TRUE(frame->ChooseMenuItem(204));
    // The folder is static and outlives this graph, so it is set again right after the copy;
    // otherwise later copies would also land in this test's folder.
    Grafik::SetPictureFolder("");
    EXPECT_TRUE(Warnings().empty());
    const std::string bytes = testsupport::ReadFileText(folder + "-1.emf");
    // substr throws if it starts beyond the end, so the size is checked first. An EMF header
    // carries its signature at byte 40.
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(40, 4), " EMF");
    // The length 12 (six characters of two bytes) must be given, because a string built from the
    // pointer alone would end at the first zero byte.
    EXPECT_NE(bytes.find(std::string("Z\0e\0l\0v\0o\0x\0", 12)), std::string::npos);  // the description, UTF-16

    platform::BitmapDC screen(graph.GetClientRect().Width(), graph.GetClientRect().Height());
    graph.Paint(screen, true, graph.GetClientRect());
    ASSERT_TRUE(screen.SavePng(folder + "screen.png"));
    platform::BitmapDC picture(960, 610);
    // The two axes scale differently, 600/2000 = 0.3 across and 600/1290, about 0.47, down, which
    // needs the anisotropic mode.
    picture.SetMapMode(platform::MapMode::Anisotropic);
    picture.SetWindowExt({2000, 1290});
    picture.SetViewportExt({600, 600});
    // Chosen after the screen image is saved, so the mean line, the SD band and the boxes appear
    // only in picture.png.
    ASSERT_TRUE(frame->ChooseMenuItem(11228));
    ASSERT_TRUE(frame->ChooseMenuItem(11178));
    graph.DrawToDC(picture);
    ASSERT_TRUE(picture.SavePng(folder + "picture.png"));
    std::printf("time-series pictures in %s\n", folder.c_str());
}

namespace shelltest {

TEST_F(ShellTest, ShowTimeSeriesShowsTheMarkedColumnsJoined)
{
    Start("-");
    ColumnStore& store = main->Sheet()->Store();
    for (int r = 0; r < 5; ++r) {
        store.SetCell(r, 0, r * 1.5);
        store.SetCell(r, 2, 10 - r);
    }
    // Marks count columns from 1 while SetCell counts from 0, so 1 and 3 are the two columns
    // filled above.
    store.SetMarked(1, true);
    store.SetMarked(3, true);
    // Input that is not empty takes precedence over the marked columns, as the second half of the
    // test shows, so leftovers of another test must go first.
    gMainInput.clear();
    ASSERT_TRUE(frame->ChooseMenuItem(11166));
    TDataVerwaltenNew& ws = main->Workspace();
    ASSERT_NE(ws.seriesFrame, nullptr);
    EXPECT_EQ(gGraphSeries, (Series{0, 1.5, 3, 4.5, 6, kSeriesSeparator, 10, 9, 8, 7, 6}));
    EXPECT_EQ(ws.timeSeriesGraph->Settings().seriesCount, 2);
    // Values left in the input by an earlier command are shown as they are.
    gMainInput = {3, 1, 2};
    ASSERT_TRUE(frame->ChooseMenuItem(11166));
    EXPECT_EQ(gGraphSeries, (Series{3, 1, 2}));
    // gMainInput is global; left filled, it would be shown by the next test that uses this
    // command.
    gMainInput.clear();
}

}  // namespace shelltest
