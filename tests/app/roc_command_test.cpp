// Command 11363: ROC of two predictors picked in the dialog "ROC", checked
// against pROC (areas, curve points) and the brute-force variance terms.

#include "main_window_analyses_fixture.h"

#include <algorithm>

#include "stats/ROCDialog.h"

namespace {

using platform::harness::ClickControl;

class RocCommandTest : public MainAnalysesTest {
protected:
    void RunRoc(int event, int first, int second)
    {
        RunWithDialog(11363, [&](platform::Dialog& d) {
            PickItem(d, ROCDialog::kEventList, event);
            PickItem(d, ROCDialog::kFirstPredictorList, first);
            PickItem(d, ROCDialog::kSecondPredictorList, second);
            EXPECT_TRUE(ClickControl(d, platform::IDOK));
        });
    }

    // The curve columns' points ordered by x, then y.
    void ExpectCurve(long xColumn, const Series& refX, const Series& refY)
    {
        const Series x = Column(xColumn), y = Column(xColumn + 1);
        ASSERT_EQ(x.size(), refX.size());
        ASSERT_EQ(y.size(), refY.size());
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < x.size(); ++i)
            points.emplace_back(x[i], y[i]);
        std::sort(points.begin(), points.end());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].first, refX[i], 1e-12) << i;
            EXPECT_NEAR(points[i].second, refY[i], 1e-12) << i;
        }
    }
};

TEST_F(RocCommandTest, AreasCurvesAndCovarianceMatchTheReferences)
{
    Put(1, "event", Ref("rocEvent"));
    Put(2, "first", Ref("rocP1"));
    Put(3, "second", Ref("rocP2"));
    const std::size_t from = report.Text().size();
    RunRoc(0, 1, 2);

    ASSERT_EQ(Columns(), 7);
    const char* names[] = {"1-Spezifitiy", "Sensitivity", "1-Spezifitiy", "Sensitivity"};
    for (long c = 4; c <= 7; ++c)
        EXPECT_STREQ(store.GetColumnName(c), names[c - 4]);
    // Only rows with a 0/1 event and a predictor value give curve points.
    ExpectCurve(4, Ref("rocCurve1X"), Ref("rocCurve1Y"));
    ExpectCurve(6, Ref("rocCurve2X"), Ref("rocCurve2Y"));

    EXPECT_TRUE(Has(Since(from), "<h1>ROC</h1>"));
    const Rows rows = TableRows(from);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"ROC-Analysis", "first", "second"}));
    const Series& single = Ref("rocSingle");  // auc1, sd1, auc2, sd2
    for (const char* label : {"AUC(empiric)", "AUC(U-Statistic)"}) {
        ExpectCell(Row(rows, label)[1], single[0]);
        ExpectCell(Row(rows, label)[2], single[2]);
    }
    ExpectCell(Row(rows, "SD(AUC(U-Statistic))")[1], single[1]);
    ExpectCell(Row(rows, "SD(AUC(U-Statistic))")[2], single[3]);
    const Series& both = Ref("rocCompare");  // auc1, auc2, sd1, sd2, cov, correlation
    ExpectCell(Row(rows, "AUC")[1], both[0]);
    ExpectCell(Row(rows, "AUC")[2], both[1]);
    ExpectCell(Row(rows, "SD")[1], both[2]);
    ExpectCell(Row(rows, "SD")[2], both[3]);
    ExpectCell(Row(rows, "COV")[1], both[4]);
    ExpectCell(Row(rows, "Correlation")[1], both[5]);
    // The event of 2 is said; the two missing events are missing values.
    EXPECT_TRUE(Has(Since(from), "Warning: cases left out because their event is neither 0 nor 1: 1<br>"));
}

TEST_F(RocCommandTest, PredictorWithTooFewCasesOfAStateIsNotComputable)
{
    // One positive case only among the rows the predictors have in common.
    Put(1, "event", {0, 1, 0, 0, 1, 0, 2});
    Put(2, "a", {0.1, 0.9, 0.3, 0.2, kMissingValue, 0.4, 0.5});
    Put(3, "b", {0.5, 0.7, 0.1, 0.3, 0.8, 0.2, 0.9});
    const std::size_t from = report.Text().size();
    RunRoc(0, 1, 2);
    // Only b gets a curve.
    ASSERT_EQ(Columns(), 5);
    const Rows rows = TableRows(from);
    for (const char* label : {"AUC(empiric)", "AUC(U-Statistic)", "SD(AUC(U-Statistic))"}) {
        EXPECT_EQ(Row(rows, label)[1], "not computable") << label;
        EXPECT_NE(Row(rows, label)[2], "not computable") << label;
    }
    EXPECT_EQ(Row(rows, "AUC(U-Statistic)")[2], "1.000000");
    for (const char* label : {"AUC", "SD", "COV", "Correlation"})
        EXPECT_EQ(Row(rows, label)[1], "not computable") << label;
    EXPECT_TRUE(Has(Since(from), "Warning: cases left out because their event is neither 0 nor 1: 1<br>"));
}

TEST_F(RocCommandTest, CancelWritesNothing)
{
    Put(1, "event", {0, 1, 0, 1});
    Put(2, "a", {1, 2, 3, 4});
    const std::size_t before = report.Text().size();
    RunWithDialog(11363, [&](platform::Dialog& d) {
        PickItem(d, ROCDialog::kEventList, 0);
        EXPECT_TRUE(ClickControl(d, platform::IDCANCEL));
    });
    EXPECT_EQ(Columns(), 2);
    EXPECT_EQ(report.Text().size(), before);
}

}  // namespace
