// The x-y plot drawn into a recording context: frame, zero lines, ticks and
// label texts against the R fixture, curves broken at backward steps, marks,
// the missing rule, the over-all size, the picture's own pen and font, and
// every menu item of the plot with its check mark.

#include "graph_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "graphs/picture_export.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/recording_dc.h"
#include "support/test_support.h"

using platform::RecordedPrimitive;
using Kind = platform::RecordedPrimitive::Kind;

namespace {

// The curves of the fixture: log C(r) of three embedding dimensions against
// log r, one after another in one pair of vectors.
void CorrelationCurves(Series& logr, Series& logc)
{
    const double ends[3][2] = {{-7.9, -0.3}, {-10.2, -0.5}, {-11.7, -0.6}};
    for (const auto& e : ends)
        for (int i = 0; i < 18; ++i) {
            logr.push_back(-5.3 + i * (5.1 / 17));
            logc.push_back(e[0] + i * ((e[1] - e[0]) / 17));
        }
}

std::vector<std::string> FixtureLabels(const std::string& axis)
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/axis_reference.txt");
    std::vector<std::string> labels;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string x;
        while (std::getline(s, x, '|'))
            f.push_back(x);
        if (f.size() == 6 && f[0] == "xytick" && f[1] == axis && f[3] == "1")
            labels.push_back(f[5]);  // with decimal commas: the plot starts with them on
    }
    return labels;
}

std::vector<std::string> Texts(const platform::RecordingDC& dc, unsigned align)
{
    std::vector<std::string> texts;
    for (const auto& p : dc.OfKind(Kind::Text))
        if ((p.state.textAlign & platform::TextAlign::kHorizontalMask) == align)
            texts.push_back(p.text);
    return texts;
}

bool IsRed(const platform::Pen& p) { return p.color == platform::Color{255, 0, 0}; }

class XYPlotTest : public GraphTest {
protected:
    Grafik2& Show(const Series& v, const Series& h, int pointStyle, const int* marks = nullptr)
    {
        vertical = v;
        horizontal = h;
        workspace->ShowXYPlot(vertical, horizontal, marks, pointStyle, 0, 0, 0.0);
        EXPECT_NE(workspace->xyPlot, nullptr);
        frame = workspace->xyFrame;
        platform::harness::ProcessEvents(20);
        return *workspace->xyPlot;
    }

    void PaintInto(platform::RecordingDC& dc)
    {
        dc.Clear();
        workspace->xyPlot->Paint(dc, true, workspace->xyPlot->GetClientRect());
    }

    Series vertical, horizontal;
    platform::Frame* frame = nullptr;
};

}  // namespace

TEST_F(XYPlotTest, CorrelationCurvesDrawTheFixtureLabelsZeroLinesAndSeparateLines)
{
    Series logr, logc;
    CorrelationCurves(logr, logc);
    Grafik2& plot = Show(logc, logr, 0);
    platform::RecordingDC dc;
    PaintInto(dc);
    const XYPlotSettings& s = plot.Settings();

    // The frame, then the horizontal and vertical zero lines with their texts.
    const auto rects = dc.OfKind(Kind::Rectangle);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect, (platform::Rect{s.plotLeft, s.plotTop, s.plotRight, s.plotBottom + 1}));
    EXPECT_DOUBLE_EQ(s.yTickStep, 0.5);
    EXPECT_DOUBLE_EQ(s.xTickStep, 0.5);
    const auto lines = dc.OfKind(Kind::LineTo);
    const int yOrigin = static_cast<int>(s.yOrigin), xOrigin = static_cast<int>(s.xOrigin);
    auto hasLine = [&](platform::Point a, platform::Point b) {
        return std::any_of(lines.begin(), lines.end(), [&](const RecordedPrimitive& p) {
            return p.points[0] == a && p.points[1] == b;
        });
    };
    EXPECT_TRUE(hasLine({s.plotLeft - 15, yOrigin}, {s.plotRight, yOrigin}));
    EXPECT_TRUE(hasLine({xOrigin, s.plotTop}, {xOrigin, s.plotBottom + 15}));
    const auto texts = dc.OfKind(Kind::Text);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const RecordedPrimitive& p) {
        return p.text == "  0" && p.points[0] == platform::Point{s.plotLeft - 15 - 20, yOrigin + s.textYOffset};
    }));

    // Centred x labels and right-aligned y labels are the fixture's.
    EXPECT_EQ(Texts(dc, platform::TextAlign::kCenter), FixtureLabels("x"));
    EXPECT_EQ(Texts(dc, platform::TextAlign::kRight), FixtureLabels("y"));

    // Three curves of 18 points, none joined backwards to the next.
    const auto polylines = dc.OfKind(Kind::Polyline);
    ASSERT_EQ(polylines.size(), 3u);
    for (const auto& p : polylines) {
        EXPECT_EQ(p.points.size(), 18u);
        EXPECT_TRUE(std::is_sorted(p.points.begin(), p.points.end(),
                                   [](platform::Point a, platform::Point b) { return a.x < b.x; }));
    }
}

TEST_F(XYPlotTest, BackwardStepsBreakTheLineAndTheNegativeRangeGetsItsZeroLine)
{
    Grafik2& plot = Show(Series{-3, 2, 7, 1, 4, -2}, Series{1, 2, 3, 1, 2, 3}, 0);
    platform::RecordingDC dc;
    PaintInto(dc);
    const auto polylines = dc.OfKind(Kind::Polyline);
    ASSERT_EQ(polylines.size(), 2u);  // a-b-c and d-e-f; no line from c back to d
    EXPECT_EQ(polylines[0].points.size(), 3u);
    EXPECT_EQ(polylines[1].points.size(), 3u);
    EXPECT_GT(polylines[0].points[0].x, 0);
    EXPECT_EQ(polylines[0].points[0].x, polylines[1].points[0].x);
    EXPECT_DOUBLE_EQ(plot.Settings().yTickStep, 0.5);  // a range from -3 to 7
    const auto texts = dc.OfKind(Kind::Text);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const RecordedPrimitive& p) { return p.text == "  0"; }));
}

TEST_F(XYPlotTest, MarksPutRedLinesThroughTheirPointsOnlyInDotMode)
{
    Series v, h;
    for (int i = 0; i < 12; ++i) {
        v.push_back(std::sin(i * 0.7) * 3);
        h.push_back(i);
    }
    const int marks[10] = {5, 9, -1, -1, -1, -1, -1, -1, -1, -1};
    Grafik2& plot = Show(v, h, 1, marks);
    platform::RecordingDC dc;
    PaintInto(dc);
    std::vector<RecordedPrimitive> red;
    for (const auto& p : dc.OfKind(Kind::LineTo))
        if (IsRed(p.state.pen))
            red.push_back(p);
    ASSERT_EQ(red.size(), 2u);
    const XYPlotSettings& s = plot.Settings();
    for (int k = 0; k < 2; ++k) {
        const int point = marks[k] - 1;
        const int x = static_cast<int>(h[point] * s.xScale + s.xOrigin);
        const double y = s.yOrigin - v[point] * s.yScale;
        EXPECT_EQ(red[k].points[0], (platform::Point{x, static_cast<int>(y - 8)}));
        EXPECT_EQ(red[k].points[1], (platform::Point{x, static_cast<int>(y + 8)}));
    }
    // Twelve dots of half size 2 around their points.
    const auto rects = dc.OfKind(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 13u);
    EXPECT_EQ(rects[1].rect.Width(), 4);

    // The line mode draws no marks.
    ASSERT_TRUE(frame->ChooseMenuItem(11176));
    PaintInto(dc);
    for (const auto& p : dc.OfKind(Kind::LineTo))
        EXPECT_FALSE(IsRed(p.state.pen));
}

TEST_F(XYPlotTest, TheMissingRuleLeavesValuesOutOfTheLineButNotOfTheDots)
{
    Grafik2& plot = Show(Series{1, 0, 2, 0, 3, -1, 4}, Series{1, 2, 3, 4, 5, 6, 7}, 0);
    platform::RecordingDC dc;
    auto pointsDrawn = [&] {
        PaintInto(dc);
        std::size_t n = 0;
        for (const auto& p : dc.OfKind(Kind::Polyline))
            n += p.points.size();
        return n;
    };
    EXPECT_EQ(pointsDrawn(), 7u);
    ASSERT_TRUE(frame->ChooseMenuItem(11174));  // Missing = 0, the equal test is on
    EXPECT_EQ(pointsDrawn(), 5u);
    ASSERT_TRUE(frame->ChooseMenuItem(11277));  // "=" turns the equal test off
    EXPECT_EQ(pointsDrawn(), 7u);
    ASSERT_TRUE(frame->ChooseMenuItem(11274));  // "<" alone
    EXPECT_EQ(pointsDrawn(), 6u);
    ASSERT_TRUE(frame->ChooseMenuItem(11280));  // ">" alone: 0, 0 and -1 stay
    EXPECT_EQ(pointsDrawn(), 3u);
    ASSERT_TRUE(frame->ChooseMenuItem(11389));  // No Missing
    EXPECT_EQ(pointsDrawn(), 7u);
    ASSERT_TRUE(frame->ChooseMenuItem(11266));  // Missing = -1, with ">" still chosen
    EXPECT_EQ(plot.Settings().skipValue, -1);
    EXPECT_EQ(pointsDrawn(), 0u);  // only -1 is left: one point draws no line
    ASSERT_TRUE(frame->ChooseMenuItem(11178));  // dots show every value
    PaintInto(dc);
    EXPECT_EQ(dc.OfKind(Kind::Rectangle).size(), 8u);
}

TEST_F(XYPlotTest, OverallSizeShrinksThePlotHeight)
{
    Grafik2& plot = Show(Series{1, 5, 3}, Series{1, 2, 3}, 0);
    ASSERT_TRUE(frame->ChooseMenuItem(11285));
    platform::RecordingDC dc;
    PaintInto(dc);
    const int clientHeight = plot.GetClientRect().Height();
    const int start = static_cast<int>((clientHeight - 22) * 0.4);
    const int textHeight = dc.GetTextExtent("1234567890").cy;
    const int marginBottom = static_cast<int>(start * 0.01) + 15 + textHeight + 2;
    EXPECT_NEAR(dc.OfKind(Kind::Rectangle)[0].rect.bottom, start - marginBottom + 1, 1);
    EXPECT_LT(dc.OfKind(Kind::Rectangle)[0].rect.bottom, clientHeight / 2);
}

TEST_F(XYPlotTest, EveryMenuItemOfThePlotActsAndCarriesItsCheckMark)
{
    Grafik2& plot = Show(Series{1, 5, 3, 2}, Series{1, 2, 3, 4}, 0);
    platform::RecordingDC before;
    PaintInto(before);

    const int dotSizes[5] = {2, 4, 6, 8, 10};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(frame->ChooseMenuItem(Grafik2::kDotCommands[i]));
        EXPECT_EQ(plot.Settings().dotSize, dotSizes[i]);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(frame->QueryMenuItem(Grafik2::kDotCommands[j]).checked, i == j);
    }
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(frame->ChooseMenuItem(Grafik2::kLineCommands[i]));
        EXPECT_EQ(plot.LineWidth(), i + 1);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(frame->QueryMenuItem(Grafik2::kLineCommands[j]).checked, i == j);
    }
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(frame->ChooseMenuItem(Grafik2::kFontCommands[i]));
        EXPECT_EQ(plot.FontIndex(), i);
        for (int j = 0; j < 15; ++j)
            EXPECT_EQ(frame->QueryMenuItem(Grafik2::kFontCommands[j]).checked, i == j);
    }
    const std::pair<int, double> overall[] = {{11289, 0.8}, {11287, 0.6}, {11285, 0.4}, {11283, 1.0}};
    for (auto [id, size] : overall) {
        ASSERT_TRUE(frame->ChooseMenuItem(id));
        EXPECT_DOUBLE_EQ(plot.Settings().overallSize, size);
    }
    const std::pair<int, double> skips[] = {{11266, -1}, {11174, 0}, {11267, 1}, {11269, 9.999}};
    for (auto [id, value] : skips) {
        ASSERT_TRUE(frame->ChooseMenuItem(id));
        EXPECT_EQ(plot.Settings().skipActive, 1);
        EXPECT_DOUBLE_EQ(plot.Settings().skipValue, value);
    }
    ASSERT_TRUE(frame->ChooseMenuItem(11389));
    EXPECT_EQ(plot.Settings().skipActive, 0);
    ASSERT_TRUE(frame->ChooseMenuItem(11178));
    EXPECT_EQ(plot.Settings().pointStyle, 1);
    ASSERT_TRUE(frame->ChooseMenuItem(11176));
    EXPECT_EQ(plot.Settings().pointStyle, 0);
    EXPECT_TRUE(frame->ChooseMenuItem(11272));  // mean and SD off: a repaint only
    // Items of the time-series graph have no handler here and stay gray;
    // File > Close belongs to the frame and closes it.
    for (int id : {11239, 11333, 11281, 11207, 11211, 103})
        EXPECT_FALSE(frame->QueryMenuItem(id).enabled) << id;
    EXPECT_TRUE(frame->QueryMenuItem(108).enabled);

    // Line width and font changed only the picture: the screen draws as before.
    platform::RecordingDC after;
    PaintInto(after);
    ASSERT_EQ(after.Primitives().size(), before.Primitives().size());
    for (std::size_t i = 0; i < after.Primitives().size(); ++i) {
        EXPECT_EQ(after.Primitives()[i].state.pen, before.Primitives()[i].state.pen);
        EXPECT_EQ(after.Primitives()[i].state.font, before.Primitives()[i].state.font);
    }
    platform::RecordingDC picture;
    plot.DrawToDC(picture);
    // The curve's three segments in the 7-pixel pen, labels in the 72-pixel font.
    const auto segments = picture.OfKind(Kind::LineTo);
    ASSERT_GE(segments.size(), 3u);
    for (const auto& p : segments)
        EXPECT_EQ(p.state.pen.width, 7);
    for (const auto& t : picture.OfKind(Kind::Text))
        EXPECT_EQ(t.state.font, (platform::Font{"Arial", -72}));
}

TEST_F(XYPlotTest, ThePictureUsesTheFixedPageAndItsOwnPlacements)
{
    Series logr, logc;
    CorrelationCurves(logr, logc);
    Grafik2& plot = Show(logc, logr, 1);
    platform::RecordingDC dc;
    plot.DrawToDC(dc);
    const auto rects = dc.OfKind(Kind::Rectangle);
    ASSERT_GE(rects.size(), 2u);
    const XYPlotSettings& s = plot.Settings();
    // The white background, then the frame on the page.
    EXPECT_EQ(rects[0].rect, (platform::Rect{0, 0, s.plotRight + 20, s.plotBottom + 20}));
    EXPECT_EQ(rects[0].state.pen, (platform::Pen{platform::PenStyle::Solid, 2, platform::Color{255, 255, 255}}));
    EXPECT_EQ(rects[1].state.pen.width, 3);
    EXPECT_EQ(s.plotTop, 20 + 12);
    EXPECT_EQ(s.plotRight, 1890 - 18);
    // Dots of half size 2.5 * 2; y labels at y - 19 right of the ticks.
    EXPECT_EQ(rects[2].rect.Width(), 10);
    for (const auto& t : dc.OfKind(Kind::Text))
        if ((t.state.textAlign & platform::TextAlign::kHorizontalMask) == platform::TextAlign::kRight)
            EXPECT_EQ(t.points[0].x, s.plotLeft - 15 - 5);
    EXPECT_EQ(Texts(dc, platform::TextAlign::kRight), FixtureLabels("y"));
}

TEST_F(XYPlotTest, PictureAndScreenRenderedAndTheEmfReadsBack)
{
    Series logr, logc;
    CorrelationCurves(logr, logc);
    Grafik2& plot = Show(logc, logr, 0);
    const std::string folder = testsupport::MakeTempFolder("xy-plot");

    platform::BitmapDC screen(plot.GetClientRect().Width(), plot.GetClientRect().Height());
    plot.Paint(screen, true, plot.GetClientRect());
    ASSERT_TRUE(screen.SavePng(folder + "/screen.png"));
    platform::BitmapDC picture(600, 600);
    ApplyPictureMapping(picture, PictureExtents{});
    plot.DrawToDC(picture);
    ASSERT_TRUE(picture.SavePng(folder + "/picture.png"));
    ASSERT_TRUE(picture.SaveBmp(folder + "/picture.bmp", 24));
    std::printf("x-y plot pictures in %s\n", folder.c_str());
    // Some black drawing inside the plot, a white background around it.
    int black = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            black += picture.GetPixel(x, y) == platform::Color{0, 0, 0};
    EXPECT_GT(black, 1000);
    EXPECT_EQ(picture.GetPixel(599, 599), (platform::Color{255, 255, 255}));

    const std::string emf = folder + "/plot.emf";
    std::string error;
    ASSERT_TRUE(WritePictureFile(emf, "Zelvox X-Y Plot", [&](platform::DC& dc) { plot.DrawToDC(dc); }, PictureExtents{},
                                 &error))
        << error;
    const std::string bytes = testsupport::ReadFileText(emf);
    ASSERT_GT(bytes.size(), 200u);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(0), 1u);               // header record
    EXPECT_EQ(u32(40), 0x464D4520u);     // " EMF"
    EXPECT_EQ(u32(48), bytes.size());    // size of the whole file
    // Walk the records to the end-of-file record.
    std::size_t at = 0, records = 0;
    std::uint32_t last = 0;
    while (at + 8 <= bytes.size()) {
        last = u32(at);
        const std::uint32_t size = u32(at + 4);
        ASSERT_GE(size, 8u);
        at += size;
        ++records;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(last, 14u);
    EXPECT_EQ(records, u32(52));
    EXPECT_GT(records, 50u);

    // The copy puts the picture on the clipboard without a complaint.
    ASSERT_TRUE(frame->ChooseMenuItem(204));
    EXPECT_TRUE(Warnings().empty());
}
