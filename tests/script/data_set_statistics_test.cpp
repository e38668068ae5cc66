// The data-set statistics and correlation commands run from the editor,
// against cor.test/lm in R (data/make_statistics_reference.R) and the edge
// cases of their rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "numeric/stopped_run_note.h"
#include "script_run_fixture.h"
#include "support/progress_watch.h"

namespace shelltest {
namespace {

// Every test gets a fresh fixture, so the reference table is read again for each one and no test
// sees changes another made to it.
class DataSetStatisticsTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        // This override hides the base version, and gtest calls only the override, so the base
        // setup has to be called here.
        ScriptRunTest::SetUp();
        ref = ReadReference("statistics_reference.txt");
    }
    // The lookup uses at(), so a name absent from the reference table throws and fails the test
    // instead of comparing against an empty series.
    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    // Builds the five-line description as the report prints it. The vector must hold at least five
    // values in the order mean, SD, n, minimum, maximum; n is printed as a real number too, so 5
    // becomes "5.000000".
    std::string Describe(const Series& v)
    {
        char text[300];
        std::snprintf(text, sizeof text, "AM = %lf\r\nSD = %lf\r\nn = %lf\r\nMin = %lf\r\nMax = %lf\r\n", v[0], v[1], v[2],
                      v[3], v[4]);
        return text;
    }

    std::map<std::string, std::vector<std::string>> ref;
};

// The tolerance is absolute. The size assertion keeps the loop within both series, but it leaves
// only this helper: the calling test goes on after a mismatch.
void ExpectNear(const Series& actual, const Series& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
}

TEST_F(DataSetStatisticsTest, CorrelationWithLagAndSkipValueAgreesWithCorTest)
{
    ScriptDataSet(1) = Ref("kx");
    ScriptDataSet(2) = Ref("ky");
    ScriptDataSet(3) = {2, 2, 2, 2, 2};
    ScriptDataSet(4) = {1, 2, 3, 4, 5};
    const std::string text = RunScript("Korrelieren_\r\n1\r\n2\r\n-1\r\n-1\r\n1\r\n0\r\n0\r\n0\r\n1\r\n"
                                       "Korrelieren_\r\n1\r\n2\r\n-1\r\n-1\r\n0\r\n0\r\n1\r\n0\r\n0\r\n"
                                       "Korrelieren_\r\n3\r\n4\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
                                       "Korrelieren_\r\n3\r\n4\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"
                                       "Korrelieren_\r\n2\r\n2\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"
                                       "Korrelieren_\r\n1\r\n2\r\n-1\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n1\r\n");
    // The lagged entry holds r, p, r^2, a and b in this order; of the skip entry only r and p are
    // used, and the 8 printed after them is the number of pairs left.
    const Series r = Ref("lag1_r"), s = Ref("skip0_r");
    char lines[600];
    std::snprintf(lines, sizeof lines,
                  "\r\nKorrelation:\r\nr = %lf (p = %.5lf)\r\nr^2 = %lf\r\na = %lf\r\nb = %lf\r\n%lf\t%.5lf\t%.0lf\r\n",
                  r[0], r[1], r[2], r[3], r[4], s[0], s[1], 8.0);
    // The two accepted short runs print no heading, and the two refused ones leave just their
    // refusal line. The SD of 1..5 is the root of 10 / 4, so 1.5811.
    const std::string expected =
        kStart + "\r\nKorrelieren\r\nX:\r\n" + Describe(Ref("lag1_x")) + "\r\nY:\r\n" + Describe(Ref("lag1_y")) +
        lines +
        // A constant series has no r: nothing is printed for r, p, r^2, a and b.
        "not computable\tnot computable\t5\r\n" + "\r\nKorrelieren\r\nX:\r\n" +
        Describe({2, 0, 5, 2, 2}) + "\r\nY:\r\n" + Describe({3, 1.5811388300841898, 5, 1, 5}) +
        "\r\nKorrelation:\r\nr = not computable (p = not computable)\r\nr^2 = not computable\r\n"
        "a = not computable\r\nb = not computable\r\n" +
        "Line 43: Korrelieren_: 2 is out of range (a data set other than X)\r\n"
        "Line 56: Korrelieren_: -1 is out of range (0..1000000)\r\n" + kEnd;
    EXPECT_EQ(text, expected);
}

TEST_F(DataSetStatisticsTest, DescriptionOfARangeAndOfNothing)
{
    // The 0 is an ordinary value that counts towards n and becomes the minimum, while the missing
    // cell is left out: the whole set has n = 4, not 5.
    ScriptDataSet(1) = {2.1, 3.4, 0, 5.2, M};
    const std::string text = RunScript("Statistik\r\n1\r\n0\r\n0\r\n3\r\nStatistik\r\n1\r\n1\r\n-1\r\n-1\r\n"
                                       "Statistik\r\n5\r\n0\r\n-1\r\n-1\r\nStatistik\r\n6\r\n0\r\n-1\r\n-1\r\n"
                                       "Statistik\r\n1\r\n2\r\n-1\r\n-1\r\n");
    // 2.1, 3.4, 0: mean 5.5 / 3, variance (over N - 1) 2.9433...; the whole set adds 5.2.
    EXPECT_EQ(text, kStart + "Statistik\r\n" + Describe({5.5 / 3, 1.7156145643277025, 3, 0, 3.4}) + "Statistik\r\n" +
                        Describe({2.675, 2.1899391163530857, 4, 0, 5.2}) +
                        "Statistik\r\nAM = not computable\r\nSD = not computable\r\nn = 0.000000\r\n"
                        "Min = not computable\r\nMax = not computable\r\n"
                        "Statistik\r\nLine 17: Statistik: 6 is out of range (1..5)\r\n"
                        "Statistik\r\nLine 23: Statistik: 2 is out of range (0..1)\r\n" + kEnd);
}

TEST_F(DataSetStatisticsTest, SectionsFollowEachOtherOrOverlap)
{
    ScriptDataSet(1) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto script = [](const std::string& lines) { return "Berechnungen Abschnittsweise\r\n" + lines; };
    // source, target, width, statistic, overlap, skip, skip value, repeat, shift
    RunScript(script("1\r\n2\r\n4\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n") +
              script("1\r\n3\r\n4\r\n1\r\n0\r\n0\r\n0\r\n1\r\n1\r\n") +
              script("1\r\n4\r\n4\r\n1\r\n1\r\n0\r\n0\r\n0\r\n1\r\n") +
              script("1\r\n5\r\n4\r\n4\r\n1\r\n1\r\n4\r\n1\r\n3\r\n"));
    // Ten values hold two whole sections of four, 1..4 and 5..8; the remaining 9 and 10 give no
    // result.
    EXPECT_EQ(ScriptDataSet(2), (Series{2.5, 6.5}));
    // With repeat on, each mean is written once for every value of its section, here four times.
    EXPECT_EQ(ScriptDataSet(3), (Series{2.5, 2.5, 2.5, 2.5, 6.5, 6.5, 6.5, 6.5}));
    // Overlapping sections move on by the shift of 1, so 10 - 4 + 1 = 7 of them fit.
    EXPECT_EQ(ScriptDataSet(4), (Series{2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
    // Overlapping by 3, the value 4 skipped, each maximum repeated 3 times.
    EXPECT_EQ(ScriptDataSet(5), (Series{3, 3, 3, 7, 7, 7, 10, 10, 10}));

    const std::string text = RunScript(script("1\r\n2\r\n11\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n") +
                                       script("2\r\n2\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n") +
                                       script("1\r\n2\r\n2\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n"));
    EXPECT_EQ(text, kStart + "Berechnungen Abschnittsweise\r\nLine 4: Berechnungen Abschnittsweise: 11 is out of range "
                             "(1..10)\r\nBerechnungen Abschnittsweise\r\nLine 13: Berechnungen Abschnittsweise: 2 is "
                             "out of range (3..5)\r\nBerechnungen Abschnittsweise\r\nLine 30: Berechnungen "
                             "Abschnittsweise: 0 is out of range (1..1000000)\r\n" + kEnd);
    EXPECT_EQ(ScriptDataSet(2), (Series{2.5, 6.5}));  // untouched by the refused runs
}

// Stop in the correlation by lag leaves no correlation (one transform gives
// them all); Stop half way through the moving correlation keeps the windows
// done, the first of the whole run. Both say so in the report.
TEST_F(DataSetStatisticsTest, StopEndsTheLaggedAndMovingCorrelations)
{
    Series x, y;
    for (int i = 0; i < 20000; ++i) {
        x.push_back(std::sin(0.01 * i) + (i % 13) * 0.1);
        y.push_back(std::cos(0.02 * i));
    }
    ScriptDataSet(1) = x;
    ScriptDataSet(2) = y;
    // The report keeps growing, so its length is taken before the run and the search starts there;
    // a note from an earlier run cannot satisfy the check.
    std::size_t from = main->Report()->Text().size();
    {
        // The watch lives only in this block, so the uninterrupted run further down is not stopped
        // as well.
        ProgressWatch watch(true);
        RunScript("Autokorrelation\r\n1\r\n1\r\n3\r\n5000\r\n");
        EXPECT_EQ(watch.Seen().made, 1);
    }
    EXPECT_TRUE(ScriptDataSet(3).empty());
    // Lags 0 to 5000 make 5001, and none counts as done.
    EXPECT_NE(main->Report()->Text().find(StoppedRunText(0, 5001, "lags"), from), std::string::npos);

    RunScript("Korrelieren Abschnittsweise\r\n4\r\n2\r\n600\r\n");
    // A copy is needed because the stopped run writes to the same data set 4.
    const Series whole = ScriptDataSet(4);
    // The count is length less lag less width: 20000 - 2 - 600 = 19398.
    ASSERT_EQ(whole.size(), 20000u - 602u);
    from = main->Report()->Text().size();
    {
        ProgressWatch watch;
        watch.PressStopAt(50);
        RunScript("Korrelieren Abschnittsweise\r\n4\r\n2\r\n600\r\n");
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const Series cut = ScriptDataSet(4);
    // Both bounds matter for the comparison below: an empty result would match trivially, and one
    // longer than the whole run would read past its end.
    ASSERT_GT(cut.size(), 0u);
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
    EXPECT_NE(main->Report()->Text().find(StoppedRunText(static_cast<long long>(cut.size()), 20000 - 602, "windows"),
                                          from),
              std::string::npos);
}

TEST_F(DataSetStatisticsTest, MovingAndLaggedCorrelations)
{
    ScriptDataSet(1) = Ref("kx");
    ScriptDataSet(2) = Ref("ky");
    ScriptDataSet(4) = {5, 5, 5, 5};
    // The four values are the first series, the second series, the target and the largest lag. Lag
    // 0 is included, so a largest lag of 3 gives four results.
    RunScript("Autokorrelation\r\n1\r\n1\r\n3\r\n3\r\nAutokorrelation\r\n1\r\n2\r\n5\r\n2\r\n");
    ExpectNear(ScriptDataSet(3), Ref("auto_xx"), "x with x");
    ExpectNear(ScriptDataSet(5), Ref("auto_xy"), "x with y");

    // A constant series has no r at any lag: missing, not 9.99.
    RunScript("Autokorrelation\r\n4\r\n4\r\n5\r\n1\r\n");
    EXPECT_EQ(ScriptDataSet(5), (Series{M, M}));
    const std::string refused = RunScript("Autokorrelation\r\n2\r\n1\r\n3\r\n1\r\n"
                                          "Autokorrelation\r\n1\r\n1\r\n3\r\n-1\r\n"
                                          "Autokorrelation\r\n1\r\n2\r\n3\r\n13\r\n"
                                          "Autokorrelation\r\n1\r\n2\r\n2\r\n1\r\n");
    EXPECT_EQ(refused, kStart + "Autokorrelation\r\nLine 3: Autokorrelation: 1 is out of range (2..5)\r\n"
                                "Autokorrelation\r\nLine 10: Autokorrelation: -1 is out of range (0..12)\r\n"
                                "Autokorrelation\r\nLine 15: Autokorrelation: 13 is out of range (0..12)\r\n"
                                "Autokorrelation\r\nLine 19: Autokorrelation: 2 is out of range (a data set other "
                                "than the two series)\r\n" + kEnd);

    ScriptDataSet(1) = {1, 2, 3, 4, 5};
    ScriptDataSet(2) = {3, 1, 2, 5, M};
    const std::string text = RunScript("Korrelieren Abschnittsweise\r\n3\r\n0\r\n3\r\n"
                                       "Korrelieren Abschnittsweise\r\n4\r\n1\r\n3\r\n"
                                       "Korrelieren Abschnittsweise\r\n5\r\n0\r\n1\r\n"
                                       "Korrelieren Abschnittsweise\r\n5\r\n3\r\n3\r\n");
    EXPECT_EQ(text, kStart + "Korrelieren Abschnittsweise\r\nKorrelieren Abschnittsweise\r\n"
                             "Korrelieren Abschnittsweise\r\nLine 12: Korrelieren Abschnittsweise: 1 is out of range "
                             "(2..1000000)\r\nKorrelieren Abschnittsweise\r\nLine 16: Korrelieren Abschnittsweise: "
                             "3 is out of range (lag + width at most 5)\r\n" + kEnd);
    // Starts 0 and 1: r of (1,2,3; 3,1,2) = -0.5 and of (2,3,4; 1,2,5).
    ASSERT_EQ(ScriptDataSet(3).size(), 2u);
    // The deviations are (-1, 0, 1) and (1, -1, 0): their products sum to -1, and -1 / sqrt(2 * 2)
    // = -0.5.
    EXPECT_NEAR(ScriptDataSet(3)[0], -0.5, 1e-12);
    EXPECT_NEAR(ScriptDataSet(3)[1], 0.9607689228305228, 1e-12);
    // Lag 1: x[j] with y[j + 1]; start 0 pairs (1,1), (2,2), (3,5).
    ASSERT_EQ(ScriptDataSet(4).size(), 1u);
    // The same r as at start 1 above, since y is again (1, 2, 5) and shifting x from (2, 3, 4) to
    // (1, 2, 3) does not change a correlation.
    EXPECT_NEAR(ScriptDataSet(4)[0], 0.9607689228305228, 1e-12);

    EXPECT_EQ(RunScript("Time Lag\r\n6\r\n1\r\n"), kStart + "Time Lag = 0\r\n" + kEnd);
}

}  // namespace
}  // namespace shelltest
