// The model-fit commands run from a script over a small sheet: the block
// polynomial against least squares in R, and the logistic-map search.

#include <cmath>
#include <cstdio>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

class ModelFitTest : public ScriptRunTest {};

TEST_F(ModelFitTest, BlockPolynomialCurveAgreesWithLeastSquaresOnBlockMeans)
{
    const auto ref = ReadReference("model_fit_reference.txt");
    FillSheet({ReferenceSeries(ref.at("bnp_x")), ReferenceSeries(ref.at("bnp_y"))});
    EXPECT_EQ(RunScript("BNP\r\n1\r\n2\r\n4\r\n4\r\n1\r\n2\r\n"), kStart + kEnd);
    ASSERT_EQ(Store().GetNumColumns(), 6);
    EXPECT_EQ(Name(3), "BNP_Mean_Mod");
    EXPECT_EQ(Name(4), "Tod_Mean_Mod");
    EXPECT_EQ(Name(5), "Tod_Mean_BOOT");
    const Series grid = ReferenceSeries(ref.at("bnp_grid"));
    EXPECT_EQ(Column(3), grid);
    const Series curve = ReferenceSeries(ref.at("bnp_curve"));
    const Series model = Column(4);
    ASSERT_EQ(model.size(), curve.size());
    for (std::size_t i = 0; i < curve.size(); ++i)
        EXPECT_NEAR(model[i], curve[i], 1e-9) << "row " << i;
    // Bootstrap curves have one row per grid point, clipped to 0 .. 1.
    for (long c : {5L, 6L}) {
        const Series boot = Column(c);
        EXPECT_LE(boot.size(), grid.size());
        for (double v : boot)
            EXPECT_TRUE(v == M || (v >= 0 && v <= 1)) << v;
    }
    // The sorted predictor and outcome stay in data sets 1 and 2.
    EXPECT_TRUE(std::is_sorted(ScriptDataSet(1).begin(), ScriptDataSet(1).end()));
}

TEST_F(ModelFitTest, BlockPolynomialRefusalsAndFailedFit)
{
    // Different lengths end the run: the next line does not run.
    FillSheet({{1, 2, 3}, {1, 2, 3, 4}});
    EXPECT_EQ(RunScript("BNP\r\n1\r\n2\r\n1\r\n2\r\n1\r\n0\r\nVerhulst\r\n1\r\n"),
              kStart + "Different Data Length!\r\n");  // an aborted run has no end line
    EXPECT_EQ(Store().GetNumColumns(), 2);

    // Too few block means: the fit fails and the curve is missing, not 1 + x + x^2 + x^3.
    Store().Clear();
    FillSheet({{1, 2, 3, 4, 5, 6}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}});
    RunScript("BNP\r\n1\r\n2\r\n2\r\n4\r\n1\r\n0\r\n");
    ASSERT_GE(Store().GetNumColumns(), 3);
    EXPECT_EQ(Column(3), (Series{2, 3, 4, 5}));
    for (double v : Column(4))
        EXPECT_EQ(v, M);
    const long columns = Store().GetNumColumns();

    // A block width beyond the number of cases is refused.
    const std::string text = RunScript("BNP\r\n1\r\n2\r\n7\r\n4\r\n1\r\n0\r\n");
    EXPECT_NE(text.find("1..6"), std::string::npos) << text;
    EXPECT_EQ(Store().GetNumColumns(), columns);
}

// Each bootstrap sample is a column of the sheet: more samples than it
// holds are refused before anything is read, also where the grid is empty
// (a step of 1 over values below 1), which stores no curve and so meets no
// size check of the sheet.
TEST_F(ModelFitTest, BlockPolynomialTakesNoMoreSamplesThanTheSheetHoldsColumns)
{
    FillSheet({{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {0.6, 0.5, 0.4, 0.3, 0.2, 0.1}});
    ScriptDataSet(1) = {7};
    EXPECT_EQ(RunScript("BNP\r\n1\r\n2\r\n2\r\n2\r\n1\r\n1000000\r\n"),
              kStart + "Line 7: BNP: 1000000 is out of range (0..9996)\r\n" + kEnd);
    EXPECT_EQ(ScriptDataSet(1), Series{7});
    EXPECT_EQ(RunScript("BNP\r\n1\r\n2\r\n2\r\n2\r\n1\r\n9996\r\n"), kStart + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 2);
}

TEST_F(ModelFitTest, VerhulstWritesItsSearchAndSkipsShortSeries)
{
    // A series at the map's fixed point 0: every distance is 0. A step that
    // does not worsen the distance is kept, so each round moves a and b by
    // its step once (a twice in the first round, from 9e99 down to 0):
    // b = 1.2 + 0.1 / 1.2, a = b + 0.1.
    Series x(20, 0.0);
    x[5] = M;
    FillSheet({x, {0.5}});
    const std::string text = RunScript("Verhulst\r\n1\r\n");
    std::vector<std::string> lines;
    for (std::size_t p = kStart.size(); p < text.size() - kEnd.size();) {
        const std::size_t e = text.find("\r\n", p);
        lines.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    ASSERT_EQ(lines.size(), 103u);  // 100 rounds, "", "Verhulst", the result
    EXPECT_EQ(lines[101], "Verhulst");
    EXPECT_EQ(lines[99], lines[102]);
    EXPECT_EQ(lines[102], "a = 1.383333 - b = 1.283333 - distance = 0.000000e+00");
    EXPECT_EQ(RunScript("Verhulst\r\n2\r\n"), kStart + "\r\nVerhulst\r\nFewer than 2 values: no search.\r\n" + kEnd);
}

TEST_F(ModelFitTest, VerhulstSearchAgreesWithPlainRewriteAndEnds)
{
    // A noisy chaotic series: the search walks a narrow valley where every
    // round needs many more steps than the last; the step limit per search
    // loop keeps it finite and the rewrite follows the same path.
    const auto ref = ReadReference("verhulst_reference.txt");
    FillSheet({ReferenceSeries(ref.at("verhulst_x"))});
    const std::string text = RunScript("Verhulst\r\n1\r\n");
    const Series a = ReferenceSeries(ref.at("verhulst_a"));
    const Series b = ReferenceSeries(ref.at("verhulst_b"));
    const Series d = ReferenceSeries(ref.at("verhulst_d"));
    ASSERT_EQ(a.size(), 100u);
    std::string expected;
    char line[200];
    for (std::size_t r = 0; r < a.size(); ++r) {
        std::snprintf(line, sizeof line, "a = %f - b = %f - distance = %e\r\n", a[r], b[r], d[r]);
        expected += line;
    }
    expected += "\r\nVerhulst\r\n" + std::string(line);
    EXPECT_EQ(text, kStart + expected + kEnd);
}

}  // namespace
}  // namespace shelltest
