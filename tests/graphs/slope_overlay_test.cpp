// The slope overlay against the R fixture: breakpoints, slope and r texts
// of a series with three interior breakpoints, drawn where they belong;
// missing values never become breakpoints or line ends.

#include "graph_fixture.h"

#include <fstream>
#include <sstream>

#include "numeric/missing_value.h"
#include "platform/draw/recording_dc.h"

namespace {

// a, b and c are positions in series, counted from 0, and texts keeps the order of the file,
// because the tests compare it as a whole list.
struct SlopeFixture {
    Series series;
    long long a = 0, b = 0, c = 0;
    std::vector<std::string> texts;
};

SlopeFixture ReadFixture()
{
    // Splits each line at its first bar into a key and a rest, which may hold more bars. If the
    // file cannot be opened, the loop never runs and an empty fixture comes back; the size check
    // in the test stops on that.
    SlopeFixture f;
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/slope_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto bar = line.find('|');
        if (line.empty() || line[0] == '#' || bar == std::string::npos)
            continue;
        const std::string key = line.substr(0, bar), rest = line.substr(bar + 1);
        if (key == "series") {
            std::stringstream s(rest);
            double v;
            while (s >> v)
                f.series.push_back(v);
        } else if (key == "breakpoints") {
            // The rest holds three numbers, so "breakpoints|10|20|30" gives a = 10, b = 20, c =
            // 30. std::stoll throws on an empty or non-numeric field, which fails the test instead
            // of leaving a 0.
            std::stringstream s(rest);
            std::string x;
            std::getline(s, x, '|');
            f.a = std::stoll(x);
            std::getline(s, x, '|');
            f.b = std::stoll(x);
            std::getline(s, x, '|');
            f.c = std::stoll(x);
        } else if (key == "text") {
            f.texts.push_back(rest);
        }
    }
    return f;
}

}  // namespace

TEST_F(GraphTest, SlopeOverlayTextsAndBreakpointsEqualTheReference)
{
    const SlopeFixture f = ReadFixture();
    // Must stop the test here: f.series[f.a] is read further down without a bounds check of its
    // own.
    ASSERT_EQ(f.series.size(), 120u);
    Grafik::SlopeBreakpoints p;
    EXPECT_EQ(Grafik::SlopeTexts(f.series, &p), f.texts);
    EXPECT_EQ(p.a, f.a);
    EXPECT_EQ(p.b, f.b);
    ASSERT_TRUE(p.hasC);
    EXPECT_EQ(p.c, f.c);

    workspace->ShowSeries(f.series, 0, 0);
    platform::Frame* frame = workspace->seriesFrame;
    Grafik& graph = *workspace->timeSeriesGraph;
    ASSERT_TRUE(frame->ChooseMenuItem(11186));
    platform::RecordingDC dc;
    graph.Paint(dc, true, graph.GetClientRect());
    const GraphSettings& s = graph.Settings();
    std::vector<std::string> texts;
    // The mark pen and the x ten pixels right of the plot edge together pick out the overlay's
    // texts from axis labels and the like. They are collected in drawing order, so the order is
    // tested too.
    for (const auto& t : dc.OfKind(platform::RecordedPrimitive::Kind::Text))
        if (t.points[0].x == s.plotLeft + 10 && t.state.pen == Grafik::kMarkPen)
            texts.push_back(t.text);
    EXPECT_EQ(texts, f.texts);
    // The chord and the five breakpoint lines end on the drawn points.
    int overlayLines = 0;
    // points[0] is the start of a stroke and points[1] its end. Strokes with equal x are vertical
    // and do not count towards the six.
    for (const auto& l : dc.OfKind(platform::RecordedPrimitive::Kind::LineTo))
        if (l.state.pen == Grafik::kMarkPen && l.points[0].x != l.points[1].x)
            ++overlayLines;
    EXPECT_EQ(overlayLines, 6);
    // Recomputes the pixel of breakpoint a from the layout of the last paint, cutting off
    // fractions. Pixel y grows downwards, so the scaled value is taken from yOrigin.
    const int xA = static_cast<int>(s.plotLeft + f.a * s.xScale);
    const int yA = static_cast<int>(s.yOrigin - f.series[f.a] * s.yScale);
    bool throughA = false;
    for (const auto& l : dc.OfKind(platform::RecordedPrimitive::Kind::LineTo))
        throughA |= l.state.pen == Grafik::kMarkPen && l.points[1] == platform::Point{xA, yA};
    EXPECT_TRUE(throughA);

    // "Slope (on)" hides the overlay again.
    ASSERT_TRUE(frame->ChooseMenuItem(11188));
    dc.Clear();
    graph.Paint(dc, true, graph.GetClientRect());
    for (const auto& t : dc.OfKind(platform::RecordedPrimitive::Kind::Text))
        EXPECT_EQ(t.text.find(") 0-"), std::string::npos);
}

TEST_F(GraphTest, MissingValuesAreNeverBreakpointsOrLineEnds)
{
    // The values sit at positions 1 to 7 and 9. So first skips the gap at 0, and last skips the
    // one at 10 but still accepts the lone 0 at 9.
    Series v{kMissingValue, 0, 1, 2, 9, 3, 2, 1, kMissingValue, 0, kMissingValue};
    Grafik::SlopeBreakpoints p;
    Grafik::SlopeTexts(v, &p);
    EXPECT_EQ(p.first, 1);
    EXPECT_EQ(p.last, 9);
    for (long long k : {p.a, p.b})
        EXPECT_FALSE(IsMissing(v[k])) << k;
    EXPECT_EQ(p.a, 4);  // the peak
}
