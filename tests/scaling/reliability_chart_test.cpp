// The reliability chart: what it draws for its points (recording device
// context), ranges of zero width, the Figure button's one frame per dialog,
// and a picture of the window.

#include "reliability_fixture.h"

#include "platform/draw/recording_dc.h"
#include "platform/frame.h"
#include "platform/window_grab.h"
#include "scaling/reliability/ReliaWindow.h"
#include "support/test_support.h"

namespace {

using Kind = platform::RecordedPrimitive::Kind;

// Tells the point squares from the chart's frame by the left edge alone, so a point whose square
// began at x = 40 would be left out as well.
std::vector<platform::RecordedPrimitive> Boxes(const platform::RecordingDC& dc)
{
    std::vector<platform::RecordedPrimitive> boxes;
    for (const auto& p : dc.OfKind(Kind::Rectangle))
        if (p.rect.left != 40)  // not the frame
            boxes.push_back(p);
    return boxes;
}

TEST(ReliaWindowDraw, PointsAxesAndLabelsAtTheirPixels)
{
    ReliaWindow chart;
    // Mean 3 and r(it) 0.4 over the range 1..5; a point whose r(it) was not
    // computable is left out.
    chart.SetData({3, 0.4, 1, 4, kMissingValue, 2}, 1, 5);
    platform::RecordingDC dc;
    chart.Draw(dc);
    const auto rects = dc.OfKind(Kind::Rectangle);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect, (platform::Rect{40, 28, 949, 683}));
    const auto boxes = Boxes(dc);
    ASSERT_EQ(boxes.size(), 1u);
    // 3 is halfway along 1..5 and 0.4 halfway between the r labels -0.2 and 1.0, so the square of
    // 6 pixels is centred at (494, 356), the middle of the frame to within a pixel.
    EXPECT_EQ(boxes[0].rect, (platform::Rect{491, 353, 497, 359}));
    EXPECT_EQ(boxes[0].state.pen.width, 1);
    EXPECT_EQ(boxes[0].state.pen.color, (platform::Color{0, 0, 0}));
    std::map<std::string, platform::Point> texts;
    for (const auto& t : dc.OfKind(Kind::Text)) {
        // A text drawn twice keeps its later position. This matters for "1.0", since 1 is both the
        // low end of the mean range and the top of r.
        texts[t.text] = t.points[0];
        EXPECT_EQ(t.state.font.face, "Times New Roman");
        EXPECT_EQ(t.state.font.height, -13);
    }
    // The item number starts at the right edge of its square, level with the square's centre.
    EXPECT_EQ(texts.at(" 1"), (platform::Point{497, 356}));
    EXPECT_EQ(texts.count(" 2"), 0u);
    EXPECT_EQ(texts.at("5.0"), (platform::Point{914, 688}));
    EXPECT_EQ(texts.at("1.0"), (platform::Point{12, 38}));  // the top label of r
    EXPECT_EQ(texts.at("-0.2"), (platform::Point{12, 664}));
    // Grid lines are told from other lines by their ends: they start 8 pixels left of the frame
    // and run to its right edge.
    int gridLines = 0;
    for (const auto& l : dc.OfKind(Kind::LineTo))
        if (l.points[0].x == 32 && l.points[1].x == 949)
            ++gridLines;
    EXPECT_EQ(gridLines, 7);
}

TEST(ReliaWindowDraw, RangeOfZeroWidthPutsPointsMidAxis)
{
    ReliaWindow chart;
    // The ranges are 2..2 and the reversed 999..-999. Both must give the same square as a mean in
    // the middle of its range.
    for (double low : {2.0, 999.0}) {
        chart.SetData({2, 0.4, 1}, low, low == 2 ? 2 : -999);
        platform::RecordingDC dc;
        chart.Draw(dc);
        const auto boxes = Boxes(dc);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rect, (platform::Rect{491, 353, 497, 359})) << low;
    }
    // No points: frame, axes and labels only.
    chart.SetData({}, 999, -999);
    platform::RecordingDC dc;
    chart.Draw(dc);
    EXPECT_TRUE(Boxes(dc).empty());
    EXPECT_EQ(dc.OfKind(Kind::Text).size(), 9u);
}

class ReliabilityChartTest : public ReliabilityTest {};

TEST_F(ReliabilityChartTest, FigureShowsTheLastItemAnalysisInOneFramePerDialog)
{
    Put(1, "A", {1, 2, 3, 4, 5, 2, 4});
    Put(2, "B", {2, 2, 4, 4, 5, 1, 5});
    Put(3, "C", {1, 3, 3, 5, 4, 2, 4});
    Open();
    // Items and recode factor have to be set before Start, and Start has to run before Figure,
    // because the chart shows the points the item analysis left in the dialog.
    Press(Reliability::kSelectAllItems);
    Type(Reliability::kRecodeFactor, "6");
    Press(Reliability::kItemAnalysis);
    Press(Reliability::kStart);
    Press(Reliability::kFigure);
    platform::Frame* frame = dialog->ChartFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Relia");
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(dialog->Chart()->Points(), dialog->ChartPoints());
    // Three items with three values each.
    EXPECT_EQ(dialog->Chart()->Points().size(), 9u);
    // A second press must reuse the frame, hence the comparison of pointers.
    Press(Reliability::kFigure);
    EXPECT_EQ(dialog->ChartFrame(), frame);

    const std::string png = testsupport::MakeTempFolder("relia") + "relia.png";
    platform::harness::ProcessEvents(50);
    ASSERT_TRUE(platform::GrabWindowToPng(*frame, png));
    const std::string dialogPng = testsupport::MakeTempFolder("relia") + "dialog.png";
    ASSERT_TRUE(platform::GrabWindowToPng(*dialog, dialogPng));
    // With the variable set, both pictures move to the folder it names; the test's outcome does
    // not depend on the move.
    if (const char* keep = std::getenv("ZELVOX_KEEP_PICTURES")) {
        std::rename(png.c_str(), (std::string(keep) + "/relia.png").c_str());
        std::rename(dialogPng.c_str(), (std::string(keep) + "/dialog.png").c_str());
    }

    // A second dialog has a chart of its own.
    Reliability* first = dialog;
    // Open replaces the fixture's dialog pointer, so the old one is kept for comparison. No
    // analysis has run in the new dialog, which is why its chart has no points.
    Open();
    ASSERT_NE(dialog, first);
    Press(Reliability::kFigure);
    EXPECT_NE(dialog->ChartFrame(), frame);
    EXPECT_TRUE(dialog->Chart()->Points().empty());
}

}  // namespace
