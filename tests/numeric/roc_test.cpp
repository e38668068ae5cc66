/*
 * Checks the ROC kernels: the curve with its areas and standard deviation for one predictor, and
 * the comparison of two predictors with their covariance. Small cases are worked by hand, larger
 * ones come from a fixture file. RocAuc takes the state and predictor columns by reference and, on
 * success, overwrites them with the curve, so a caller that needs the data again has to pass
 * copies. The progress and stop tests work through global observers and flags, which they reset
 * before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_roc.h"
#include "numeric/missing_value.h"
#include "resources/register_all.h"


TEST(Roc, CurveAndAreasOfSmallCases)
{
    Series state{0, 0, 1, 1}, pred{1, 2, 3, 4};
    double emp = 0, u = 0, sd = 0;
    EXPECT_DOUBLE_EQ(RocKernels::RocAuc(state, pred, emp, u, sd), 1.0);
    EXPECT_DOUBLE_EQ(emp, 1.0);
    EXPECT_DOUBLE_EQ(u, 1.0);
    // The state column now holds the share of negatives passed and the predictor column the share
    // of positives. Lowering the cut from 4 to 1 gives (0, 0.5), (0, 1), (0.5, 1) and (1, 1) after
    // the origin.
    EXPECT_EQ(state, Series({0, 0, 0, 0.5, 1}));
    EXPECT_EQ(pred, Series({0, 0.5, 1, 1, 1}));

    state = {0, 0, 1, 1};
    pred = {1, 2, 2, 3};
    RocKernels::RocAuc(state, pred, emp, u, sd);
    // Of the four pairs, three have the larger positive and 2 against 2 counts half: 3.5 / 4 =
    // 0.875.
    EXPECT_DOUBLE_EQ(emp, 0.875);
    EXPECT_DOUBLE_EQ(u, 0.875);
    // The tied 2s move both shares in one step, from (0, 0.5) to (0.5, 1), so the curve has four
    // points and not five.
    EXPECT_EQ(state, Series({0, 0, 0.5, 1}));
    EXPECT_EQ(pred, Series({0, 0.5, 1, 1}));
}

TEST(Roc, CurveStartsAtTheOrigin)
{
    // All values tied: without the origin the curve would be the single point
    // (1, 1) and enclose no area at all.
    Series state{0, 1, 0, 1}, pred{5, 5, 5, 5};
    double emp = 0, u = 0, sd = 0;
    RocKernels::RocAuc(state, pred, emp, u, sd);
    EXPECT_DOUBLE_EQ(emp, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_EQ(state, Series({0, 1}));
    EXPECT_EQ(pred, Series({0, 1}));
}

TEST(Roc, TiesWithinTheToleranceCountHalfUnlessThePositiveIsLarger)
{
    double emp = 0, u = 0, sd = 0;
    Series state{0, 0, 1, 1}, pred{1, 2, 2 - 4e-6, 3};  // positive slightly below a negative: tie
    RocKernels::RocAuc(state, pred, emp, u, sd);
    EXPECT_DOUBLE_EQ(u, 0.875);
    state = {0, 0, 1, 1}, pred = {1, 2, 2 + 4e-6, 3};  // positive slightly above: counts fully
    RocKernels::RocAuc(state, pred, emp, u, sd);
    EXPECT_DOUBLE_EQ(u, 1.0);
}

TEST(Roc, FewerThanTwoCasesOfAStateIsNotComputable)
{
    double emp = 0, u = 0, sd = 0;
    Series state{0, 1, 1, 1}, pred{1, 2, 3, 4};
    EXPECT_EQ(RocKernels::RocAuc(state, pred, emp, u, sd), kMissingValue);
    EXPECT_EQ(emp, kMissingValue);
    EXPECT_EQ(u, kMissingValue);
    EXPECT_EQ(sd, kMissingValue);
    double a1 = 0, a2 = 0, s1 = 0, s2 = 0, cov = 0;
    // The last case has no state, which leaves one positive. The return value is 0 here as in a
    // successful comparison, so only the missing outputs show that nothing was computed.
    EXPECT_EQ(RocKernels::RocCompare({0, 0, 1, kMissingValue}, {1, 2, 3, 4}, {1, 2, 3, 4}, a1, a2, s1, s2, cov), 0);
    EXPECT_EQ(a1, kMissingValue);
    EXPECT_EQ(cov, kMissingValue);
    Series empty, none;
    EXPECT_EQ(RocKernels::RocAuc(empty, none, emp, u, sd), kMissingValue);
}

TEST(Roc, CasesWithoutAValueOrWithAnUnclearStateAreLeftOut)
{
    double emp = 0, u = 0, sd = 0, e2 = 0, u2 = 0, sd2 = 0;
    // The last three cases drop out: no predictor value, no state, and a state that is neither 0
    // nor 1. What remains is 1, 3 against 2, 4, where three of four pairs are won: 0.75.
    Series state{0, 0, 1, 1, 1, kMissingValue, 0.5}, pred{1, 3, 2, 4, kMissingValue, 0, 0};
    Series cleanState{0, 0, 1, 1}, cleanPred{1, 3, 2, 4};
    RocKernels::RocAuc(state, pred, emp, u, sd);
    RocKernels::RocAuc(cleanState, cleanPred, e2, u2, sd2);
    EXPECT_DOUBLE_EQ(u, 0.75);
    EXPECT_EQ(u, u2);
    EXPECT_EQ(sd, sd2);
    EXPECT_EQ(emp, e2);
}

struct ProgressSeen {
    int opened = 0;
    int closed = 0;
    // Starts below any real percentage, so a bar that was never closed differs from one closed at
    // 0.
    int lastPercent = -1;
};
ProgressSeen gProgressSeen;

// Called when a progress bar opens and when it finishes. An opening counts only if the dialog
// shows the expected message, the comparison adding 0 or 1; calls without a dialog are ignored.
void RecordProgress(KernelProgress& progress, bool finished)
{
    if (!progress.Dialog())
        return;
    if (!finished) {
        gProgressSeen.opened += progress.Dialog()->Message() == "ROC (Probability) ...";
        return;
    }
    ++gProgressSeen.closed;
    gProgressSeen.lastPercent = progress.Dialog()->Position();
}

TEST(Roc, MatchesBruteForcePairAndTripleSums)
{
    Series state, p1, p2;
    int cases = 0;
    resources::RegisterAll();
    gProgressSeen = ProgressSeen();
    KernelProgress::SetObserver(RecordProgress);
    ForEachFixtureLine("roc_reference.txt", [&](const std::string& key, std::istringstream& in, std::istream&) {
        if (key == "state")
            state = ReadNumbers(in);
        else if (key == "p1")
            p1 = ReadNumbers(in);
        else if (key == "p2")
            p2 = ReadNumbers(in);
        else if (key == "expect") {
            // Order of the expected numbers: 0 and 6 are the areas RocAuc returns for p1 and p2, 1
            // and 2 the U area and deviation of p1, 3 and 4 those of p2, 5 the covariance.
            const Series e = ReadNumbers(in);
            double a1, a2, s1, s2, cov;
            EXPECT_EQ(RocKernels::RocCompare(state, p1, p2, a1, a2, s1, s2, cov), 0);
            EXPECT_NEAR(a1, e[1], 1e-15);
            EXPECT_NEAR(s1, e[2], 1e-14);
            EXPECT_NEAR(a2, e[3], 1e-15);
            EXPECT_NEAR(s2, e[4], 1e-14);
            EXPECT_NEAR(cov, e[5], 1e-15);
            for (int which = 1; which <= 2; ++which) {
                // Copies, because RocAuc turns its columns into the curve while the second pass
                // and later cases may still need the data.
                Series s = state, p = which == 1 ? p1 : p2;
                double emp, u, sd;
                EXPECT_NEAR(RocKernels::RocAuc(s, p, emp, u, sd), e[which == 1 ? 0 : 6], 1e-14);
                EXPECT_NEAR(u, e[which == 1 ? 1 : 3], 1e-15);
                EXPECT_NEAR(sd, e[which == 1 ? 2 : 4], 1e-14);
                EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
            }
            ++cases;
        }
    });
    KernelProgress::SetObserver(nullptr);
    EXPECT_EQ(cases, 3);
    // Three cases with three calls each: one comparison and two single curves.
    EXPECT_EQ(gProgressSeen.opened, 9);
    EXPECT_EQ(gProgressSeen.closed, 9);
    EXPECT_EQ(gProgressSeen.lastPercent, 100);
}

// Stop while the curve is built (at the bar's first move) ends the call
// there: no area, and the state and predictor columns stay as they were.
TEST(Roc, StopWhileTheCurveIsBuiltLeavesTheColumns)
{
    const Series state{0, 1, 0, 1, 1, 0}, pred{0.3, 0.9, 0.1, 0.7, 0.2, 0.5};
    Series s = state, p = pred;
    double emp = 0, u = 0, sd = 0;
    gStopRequested = 0;
    // The request is raised from inside the running call, at the bar's first move. Observer and
    // flag are global, so both are put back before the checks.
    KernelProgress::SetMoveObserver([](KernelProgress&, int) { gStopRequested = 1; });
    const double area = RocKernels::RocAuc(s, p, emp, u, sd);
    KernelProgress::SetMoveObserver(nullptr);
    gStopRequested = 0;
    EXPECT_EQ(area, kMissingValue);
    EXPECT_EQ(emp, kMissingValue);
    EXPECT_EQ(u, kMissingValue);
    EXPECT_EQ(sd, kMissingValue);
    EXPECT_EQ(s, state);
    EXPECT_EQ(p, pred);
}
