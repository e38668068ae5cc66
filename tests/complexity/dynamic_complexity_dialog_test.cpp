// The dynamic-complexity dialog opened by command 11418: the columns it adds
// for each picked column, the z-transformed product, the range warnings,
// the overall statistics and the refused window.

#include "complexity_dialog_fixture.h"

#include <algorithm>
#include <cmath>

#include "complexity/dynamiccomplexity.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/stopped_run_note.h"
#include "support/progress_watch.h"

namespace {

class DynamicComplexityDialogTest : public ComplexityDialogTest {
protected:
    void SetUp() override
    {
        ComplexityDialogTest::SetUp();
        for (int i = 0; i < 40; ++i) {
            a.push_back(i % 11);
            b.push_back(5 + 4 * std::sin(i * 0.9));
        }
        b[7] = kMissingValue;
        Put(1, "a", a);
        Put(2, "b", b);
        Open(11418);
        EXPECT_EQ(dialog->GetWindowText(), "Dynamic Complexity (Dranholt)");
        Pick(0);
        ASSERT_TRUE(platform::harness::PickListItem(*dialog, 50056, 1, platform::kControl));
    }
    Series a, b;
};

TEST_F(DynamicComplexityDialogTest, ColumnsPerPickedSeriesAndTheirProduct)
{
    Press(dynamiccomplexity::kCalculate);
    const char* names[] = {"D(a)", "F(a)", "F*D(a)", "D(b)", "F(b)", "F*D(b)"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_STREQ(Store().GetColumnName(3 + c), names[c]);
        EXPECT_EQ(Column(3 + c).size(), 34u) << names[c];  // 40 - 7 + 1 windows
    }
    const Series d = Column(3), f = Column(4), fd = Column(5);
    for (std::size_t i = 0; i < fd.size(); ++i)
        EXPECT_DOUBLE_EQ(fd[i], d[i] * f[i]);
    // The gap of b is filled before the windows: D(b) equals D of the filled series.
    Series filled = b, expected;
    TDataVerwaltenNew::FillMissingWithLast(filled);
    TDataVerwaltenNew::DistributionD(filled, expected, 7, -1);
    ExpectSeries(Column(6), expected, 0);
    EXPECT_EQ(Html().find("Missing data"), std::string::npos);
}

TEST_F(DynamicComplexityDialogTest, ZTransformedProductAndOverallStatistics)
{
    Press(dynamiccomplexity::kZTransform);
    Press(dynamiccomplexity::kOverall);
    Press(dynamiccomplexity::kCalculate);
    EXPECT_STREQ(Store().GetColumnName(3), "z(D(a))");
    EXPECT_STREQ(Store().GetColumnName(5), "z(F*D(a))");
    Series zd = Column(3), zf = Column(4), product;
    TDataVerwaltenNew::Multiply(zd, zf, product);
    TDataVerwaltenNew::ZTransform(product, -1, -1, 0, 0, 0);
    ExpectSeries(Column(5), product, 1e-12);

    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "Boxes").at(1), "13");
    // The peak row of the z-transformed D: the larger magnitude of its extremes.
    const StatRecord s = TDataVerwaltenNew::Describe(zd, -1, -1, 0, 0);
    char peak[32];
    std::snprintf(peak, sizeof peak, "%0.6f", std::max(std::fabs(s.minX), std::fabs(s.maxX)));
    EXPECT_EQ(FindReportRow(rows, "Max(D)").at(1), peak);
    Series classes = zd;
    TDataVerwaltenNew::CategorizeEqualWidth(classes, 13);
    char share[32];
    std::snprintf(share, sizeof share, "%0.6f",
                  TDataVerwaltenNew::ShannonEntropy(classes, 0, 0, 0) / TDataVerwaltenNew::ShannonEntropy(classes, 0, 0, 1));
    // The second table of the section holds the shares.
    int seen = 0;
    for (const auto& r : rows)
        if (!r.empty() && r[0] == "Shannon(D)" && ++seen == 2)
            EXPECT_EQ(r.at(1), share);
    EXPECT_EQ(seen, 4);  // two tables for each of the two columns
}

TEST_F(DynamicComplexityDialogTest, RangeWarningsAndTheScaleFallback)
{
    Press(dynamiccomplexity::kDataRange);
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, dynamiccomplexity::kMin));
    Type(dynamiccomplexity::kMin, "2");
    Type(dynamiccomplexity::kMax, "8");
    Press(dynamiccomplexity::kCalculate);
    EXPECT_NE(Html().find("<br>WARNING:Real range exceeds min or max!<br>"), std::string::npos);
    EXPECT_NE(Html().find("<br>WARNING: Real range exceeds min or max!<br>"), std::string::npos);
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, dynamiccomplexity::kMin));

    // Max - Min below 1: the series' own range, no warning.
    const std::size_t before = Html().size();
    Type(dynamiccomplexity::kMax, "2.5");
    Press(dynamiccomplexity::kCalculate);
    EXPECT_EQ(Html().find("WARNING", before), std::string::npos);
}

TEST_F(DynamicComplexityDialogTest, AWindowBelowTwoIsRefused)
{
    Type(dynamiccomplexity::kWindowWidth, "1");
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    Press(dynamiccomplexity::kCalculate);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: window width (at least 2). Sorry.");
    EXPECT_EQ(Html().find("Dynamic Complexity"), std::string::npos);
    EXPECT_EQ(Store().GetNumColumns(), 2);

    // A window as long as the series gives one value per column.
    Type(dynamiccomplexity::kWindowWidth, "40");
    Press(dynamiccomplexity::kCalculate);
    EXPECT_EQ(Column(3).size(), 1u);
}

// Stop ends a long run: the windows of D computed before it stay as the
// column, the first of what the whole run gives, and the report counts them;
// F and the product are not computed.
TEST_F(DynamicComplexityDialogTest, StopKeepsTheWindowsDoneAndSaysSo)
{
    Series x;
    double v = 0.4;
    for (int i = 0; i < 20000; ++i) {
        v = 3.9 * v * (1 - v);
        x.push_back(v);
    }
    Put(3, "long", x);
    Open(11418);
    Pick(2);
    Type(dynamiccomplexity::kWindowWidth, "60");
    const std::size_t from = Html().size();
    {
        ProgressWatch watch;
        watch.PressStopAt(25);  // half way through D, which takes the bar's first half
        Press(dynamiccomplexity::kCalculate);
        EXPECT_EQ(watch.Seen().made, 1);
    }
    ASSERT_EQ(Store().GetNumColumns(), 4);
    EXPECT_STREQ(Store().GetColumnName(4), "D(long)");
    Series whole;
    TDataVerwaltenNew::DistributionD(x, whole, 60, -1);
    const Series cut = Column(4);
    ASSERT_GT(cut.size(), 0u);
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
    EXPECT_NE(Html().find(StoppedRunText(static_cast<long long>(cut.size()), static_cast<long long>(whole.size()),
                                         "windows of D(long)"),
                          from),
              std::string::npos)
        << Html().substr(from);
}

}  // namespace
