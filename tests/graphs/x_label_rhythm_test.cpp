// X-axis labels of the time-series picture for 301, 302 and 1,000,000
// values against the reference computed with R from the layout rules.

#include "graph_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "graphs/graph_vectors.h"
#include "platform/draw/recording_dc.h"

namespace {

// One reference series: the number of values to generate, then the settings and texts expected
// after drawing. The end labels are kept apart because they are drawn after the tick labels.
struct LabelCase {
    int values = 0;
    int count = 0;
    double step = 0;
    int every = 0;
    std::vector<std::string> labels;
    std::string first, last;
};

// Collects each case from several lines. A "series" line opens a case, and the "labels" and "ends"
// lines fill the latest one, so they must come after it in the file.
std::vector<LabelCase> ReadLabelCases()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/x_label_reference.txt");
    std::vector<LabelCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string x;
        while (std::getline(s, x, '|'))
            f.push_back(x);
        // The size is tested first, so f[0] exists when its first character is looked at. Blank
        // lines, short lines and # lines are skipped.
        if (f.size() < 3 || f[0][0] == '#')
            continue;
        if (f[0] == "series") {
            LabelCase c;
            c.values = std::stoi(f[1]);
            c.count = std::stoi(f[2]);
            c.step = std::stod(f[3]);
            c.every = std::stoi(f[4]);
            cases.push_back(c);
        } else if (f[0] == "labels") {
            // The labels start at the third field; the second one is not read here.
            cases.back().labels.assign(f.begin() + 2, f.end());
        } else if (f[0] == "ends") {
            cases.back().first = f[2];
            cases.back().last = f[3];
        }
    }
    return cases;
}

}  // namespace

TEST_F(GraphTest, XLabelsOfLongSeriesMatchTheReference)
{
    const std::vector<LabelCase> cases = ReadLabelCases();
    // A fixture that cannot be opened gives no cases, and the loop below would then pass without
    // checking anything.
    ASSERT_EQ(cases.size(), 3u);
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.values);
        Series s(static_cast<std::size_t>(c.values));
        // Values repeat from 0 to 96, so every series has the same y range and only its length
        // differs.
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<double>(i % 97);
        workspace->ShowSeries(s, 0, 0);
        ASSERT_NE(workspace->timeSeriesGraph, nullptr);
        Grafik& graph = *workspace->timeSeriesGraph;
        platform::RecordingDC dc;
        graph.DrawToDC(dc);
        EXPECT_EQ(graph.Settings().count, c.count);
        // Compared exactly although it is a double, so the number in the file must parse to the
        // very same value.
        EXPECT_EQ(graph.Settings().xLabelStep, c.step);
        EXPECT_EQ(graph.Settings().xLabelEvery, c.every);
        // The x labels are the lowest texts of the picture, labelled ticks
        // first, then the two end labels.
        const auto texts = dc.OfKind(platform::RecordedPrimitive::Kind::Text);
        ASSERT_FALSE(texts.empty());
        // y grows downwards here, so the largest y belongs to the lowest row of texts.
        int row = 0;
        for (const auto& t : texts)
            row = std::max(row, t.points[0].y);
        std::vector<std::string> xTexts;
        for (const auto& t : texts)
            if (t.points[0].y == row)
                xTexts.push_back(t.text);
        std::vector<std::string> want = c.labels;
        want.push_back(c.first);
        want.push_back(c.last);
        EXPECT_EQ(xTexts, want);
    }
}

// Minor x ticks (the short ones between the labelled ticks) are drawn only
// while they stand a few pixels apart: 1,000,000 values would otherwise
// give a solid band of ticks under the plot.
TEST_F(GraphTest, MinorXTicksAreLeftOutWhereTheyWouldCrowd)
{
    const struct { int values; bool minorTicks; } cases[] = {{301, true}, {1000000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        Series s(static_cast<std::size_t>(c.values));
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<double>(i % 97);
        workspace->ShowSeries(s, 0, 0);
        ASSERT_NE(workspace->timeSeriesGraph, nullptr);
        Grafik& graph = *workspace->timeSeriesGraph;
        platform::RecordingDC dc;
        graph.DrawToDC(dc);
        // Recorded lines carry no tag, so minor ticks are picked out by shape: vertical, and
        // ending exactly half a tick length below the plot.
        const int minorEnd = graph.Settings().plotBottom + graph.Settings().tickLength / 2;
        std::vector<int> columns;
        for (const auto& p : dc.OfKind(platform::RecordedPrimitive::Kind::LineTo))
            if (p.points[0].x == p.points[1].x && p.points[1].y == minorEnd)
                columns.push_back(p.points[1].x);
        EXPECT_EQ(!columns.empty(), c.minorTicks) << columns.size();
        // Sorting puts neighbouring ticks side by side. Columns 100 and 103 pass, 100 and 102
        // fail, and so do two ticks in the same column. With no ticks the loop does not run.
        std::sort(columns.begin(), columns.end());
        for (std::size_t i = 1; i < columns.size(); ++i)
            EXPECT_GE(columns[i] - columns[i - 1], 3) << columns[i];
    }
}
