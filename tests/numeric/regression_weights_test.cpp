/*
 * Checks regression weights computed from a correlation table, against fixture values and small
 * tables solved by hand. A table holds 20 by 20 doubles row by row, so row i, column j sits at i *
 * 20 + j, and the criterion is column n - 1 of the n variables in use. Weights come back in places
 * 0 to n - 2 and the multiple correlation R in place n - 1. CopyMatrix20 rebuilds a table with one
 * predictor as criterion, and that table goes through the same solver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "numeric/kernels_regression_weights.h"

namespace {

using Table = std::vector<double>;

Table EmptyTable() { return Table(400, 0.0); }

struct WeightsCase {
    int n = 0;
    Table r = EmptyTable();
    std::vector<double> beta, rpred;
    double R = 0;
};

// A "case" line must come before its "beta", "R" and "Rpred" lines, because those fill the case
// added last; without one, back() would be called on an empty vector.
std::vector<WeightsCase> LoadReference()
{
    std::vector<WeightsCase> cases;
    ForEachFixtureLine("regression_weights_reference.txt",
                       [&](const std::string& key, std::istringstream& in, std::istream& file) {
                           if (key == "case") {
                               WeightsCase c;
                               in >> c.n;
                               std::string line;
                               for (int i = 0; i < c.n; ++i) {
                                   // The matrix rows follow the key line in the file, so they are
                                   // read from the file stream itself and not from the key line's
                                   // own stream.
                                   std::getline(file, line);
                                   std::istringstream row(line);
                                   const Series values = ReadNumbers(row);
                                   // Each row starts 20 places after the one before, whatever n
                                   // is; a row of more than 20 numbers would run into the next.
                                   std::copy(values.begin(), values.end(), c.r.begin() + i * 20);
                               }
                               cases.push_back(c);
                           } else if (key == "beta") {
                               cases.back().beta = ReadNumbers(in);
                           } else if (key == "R") {
                               in >> cases.back().R;
                           } else if (key == "Rpred") {
                               cases.back().rpred = ReadNumbers(in);
                           }
                       });
    return cases;
}

}  // namespace

TEST(RegressionWeights, MatchExactLeastSquaresOnScaledData)
{
    const auto cases = LoadReference();
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& c : cases) {
        // Only the upper triangle is read: garbage below the diagonal changes nothing.
        Table r = c.r;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < i; ++j)
                r[i * 20 + j] = 123.0;
        std::vector<double> result(20, -7.0);
        ASSERT_EQ(RegressionWeightsFromCorrelations(r.data(), result.data(), c.n), 1);
        for (int i = 0; i < c.n - 1; ++i)
            EXPECT_NEAR(result[i], c.beta[i], 1e-10) << c.n << " beta " << i;
        EXPECT_NEAR(result[c.n - 1], c.R, 1e-10);

        // Each predictor's multiple correlation with the others.
        const int predictors = c.n - 1;
        for (int i = 0; i < predictors; ++i) {
            Table t(400, 5.0);
            // Passing n - 1 as the size leaves the real criterion, the last column, out of the new
            // table. Predictor i takes its place, so R for predictor i lands in ri[predictors -
            // 1].
            CopyMatrix20(c.r.data(), t.data(), i, predictors);
            std::vector<double> ri(20, 0.0);
            ASSERT_EQ(RegressionWeightsFromCorrelations(t.data(), ri.data(), predictors), 1);
            EXPECT_NEAR(ri[predictors - 1], c.rpred[i], 1e-10) << c.n << " predictor " << i;
        }
    }
}

TEST(RegressionWeights, SmallTablesAndLimits)
{
    Table r = EmptyTable();
    std::vector<double> out(20, -5.0);
    // Criterion only.
    r[0] = 1;
    // With n = 1 there are no weights, so place n - 1 is place 0 and holds R = 0.
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 1), 1);
    EXPECT_EQ(out[0], 0.0);

    // One predictor: beta = rho, R = |rho|.
    r = EmptyTable();
    r[0] = 1, r[1] = -0.6, r[21] = 1;
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 2), 1);
    EXPECT_DOUBLE_EQ(out[0], -0.6);
    EXPECT_DOUBLE_EQ(out[1], 0.6);

    // Uncorrelated predictors.
    r = EmptyTable();
    r[0] = r[21] = r[42] = 1;
    r[2] = 0.3, r[22] = -0.4;
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 3), 1);
    EXPECT_DOUBLE_EQ(out[0], 0.3);
    EXPECT_DOUBLE_EQ(out[1], -0.4);
    // The squared correlations simply add up here: 0.09 + 0.16 = 0.25, whose root is 0.5.
    EXPECT_NEAR(out[2], 0.5, 1e-15);

    // n outside 1 .. 16 writes nothing.
    std::vector<double> untouched(20, -5.0);
    // The table is still the valid one from above, so only the value of n can cause the refusal.
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), untouched.data(), 17), 0);
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), untouched.data(), 0), 0);
    EXPECT_EQ(untouched, std::vector<double>(20, -5.0));
}

// A suppressor: the first term of the R squared sum passes 1 and the second
// brings it back to 0.136/0.19; only a finished sum above 1 is held at 1.
TEST(RegressionWeights, RSquaredIsHeldAtOneOnlyWhenComplete)
{
    Table r = EmptyTable();
    r[0] = r[21] = 1, r[1] = 0.9, r[2] = 0.8, r[22] = 0.6;
    std::vector<double> out(20, -5.0);
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 3), 1);
    // The determinant is 1 - 0.81 = 0.19, and the first weight is (0.8 - 0.9 * 0.6) / 0.19. The R
    // squared sum starts with 0.8 * 0.26 / 0.19, about 1.09, and then loses 0.6 * 0.12 / 0.19.
    EXPECT_NEAR(out[0], 0.26 / 0.19, 1e-12);
    EXPECT_NEAR(out[1], -0.12 / 0.19, 1e-12);
    EXPECT_NEAR(out[2], std::sqrt(0.136 / 0.19), 1e-12);
}

TEST(RegressionWeights, CollinearPredictorsFollowTheClampRule)
{
    std::vector<double> out(20, -5.0);
    // Strongly negatively correlated pair: weights 90, R^2 sum held at 1.
    Table r = EmptyTable();
    r[0] = r[21] = 1, r[1] = -0.99, r[2] = 0.9, r[22] = 0.9;
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 3), 1);
    // By symmetry both weights b satisfy b - 0.99 b = 0.9, so b = 90; the sum would be 2 * 0.9 *
    // 90 = 162.
    EXPECT_NEAR(out[0], 90.0, 1e-9);
    EXPECT_NEAR(out[1], 90.0, 1e-9);
    EXPECT_EQ(out[2], 1.0);

    // Nearly equal predictors: the huge scaled criterion entry becomes 1.
    r = EmptyTable();
    r[0] = r[21] = 1, r[1] = 1 - 1e-10, r[2] = 0.5, r[22] = 0.4;
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 3), 1);
    // Plain elimination would give about -0.1 / 2e-10 = -5e8 here. With -1 in its place, back
    // substitution gives 0.5 + (1 - 1e-10) for the first weight, and R squared is 0.5 * 1.5 - 0.4
    // = 0.35, less 5e-11.
    EXPECT_NEAR(out[1], -1.0, 1e-12);
    EXPECT_NEAR(out[0], 1.5 - 1e-10, 1e-9);
    EXPECT_NEAR(out[2], std::sqrt(0.35 - 5e-11), 1e-9);

    // An exact copy: weights not numbers, R left as it was, result 0.
    r = EmptyTable();
    r[0] = r[21] = 1, r[1] = 1, r[2] = 0.5, r[22] = 0.5;
    // The fill must be renewed, since the call before wrote its R to out[2] and the check below
    // relies on finding -5 there.
    out.assign(20, -5.0);
    EXPECT_EQ(RegressionWeightsFromCorrelations(r.data(), out.data(), 3), 0);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[2], -5.0);
}

TEST(RegressionWeights, CopyMatrix20MovesOnePredictorToTheCriterionPlace)
{
    Table s = EmptyTable();
    for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 4; ++c)
            s[a * 20 + c] = 10 * a + c;
    Table t(400, -1.0);
    CopyMatrix20(s.data(), t.data(), 1, 4);
    const double block[3][3] = {{0, 2, 3}, {20, 22, 23}, {30, 32, 33}};
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t[a * 20 + c], block[a][c]);
    // Column 3 now holds predictor 1 against the old variables 0, 2 and 3. The values are 1, 12
    // and 13, not 10, 21 or 31, so they come from above the diagonal.
    EXPECT_EQ(t[0 * 20 + 3], 1.0);
    EXPECT_EQ(t[1 * 20 + 3], 12.0);
    EXPECT_EQ(t[2 * 20 + 3], 13.0);
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(t[3 * 20 + c], 0.0);

    CopyMatrix20(s.data(), t.data(), 0, 4);
    EXPECT_EQ(t[0 * 20 + 3], 1.0);
    EXPECT_EQ(t[2 * 20 + 3], 3.0);
    CopyMatrix20(s.data(), t.data(), 3, 4);
    EXPECT_EQ(t[0 * 20 + 3], 3.0);
    EXPECT_EQ(t[2 * 20 + 3], 23.0);
    // The table still holds values from the calls before, so equality with an empty table shows
    // that cells outside the block in use are cleared too.
    CopyMatrix20(s.data(), t.data(), 0, 1);
    EXPECT_EQ(t, EmptyTable());
}

TEST(RegressionWeights, FiveByFiveEliminationSolvesTheNormalEquations)
{
    // Identity block: weights are the criterion correlations.
    double r[25] = {};
    for (int i = 0; i < 5; ++i)
        r[i * 5 + i] = 1;
    r[4] = 0.1, r[9] = 0.2, r[14] = -0.3, r[19] = 0.4;
    r[1] = 0.5;  // predictors 0 and 1 correlate
    double beta[4] = {};
    // Elimination leaves 0.75 b1 = 0.2 - 0.5 * 0.1 = 0.15, so b1 = 0.2 and b0 = 0.1 - 0.5 * 0.2 =
    // 0.
    RegressionWeights5x5(r, beta);
    // [[1, .5], [.5, 1]] b = [.1, .2]  ->  b = (0, 0.2)
    EXPECT_NEAR(beta[0], 0.0, 1e-15);
    EXPECT_NEAR(beta[1], 0.2, 1e-15);
    EXPECT_DOUBLE_EQ(beta[2], -0.3);
    EXPECT_DOUBLE_EQ(beta[3], 0.4);
    // The outer arguments stay 3 and 1 in these calls; only the middle two change, and the equal
    // pair gives 1.
    EXPECT_EQ(DifferencesNonNegative(3, 2, 2, 1), 1);
    EXPECT_EQ(DifferencesNonNegative(3, 0, 5, 1), 0);
    EXPECT_EQ(DifferencesNonNegative(3, 2, 1.5, 1), 0);
}
