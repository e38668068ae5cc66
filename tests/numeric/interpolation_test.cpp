/*
 * Checks the numeric interpolation code against results known beforehand: hand-worked splines,
 * exact values read from a fixture, and polynomials or rational functions that must be reproduced.
 * SplineInterpolate is driven in two modes by its second-to-last number, 0 for a spline on an even
 * grid and 1 for one value per integer abscissa. SplineTable and LinearTable are also tested
 * directly, and SplineTable then serves as the reference for the grid kernel. Result vectors often
 * start with stale contents, so that a cleared result can be told from an untouched one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/kernels_interpolation.h"
#include "numeric/linear_table.h"
#include "numeric/missing_value.h"
#include "numeric/spline_table.h"

namespace {

// Given as an end slope, this asks for a natural end, where the second derivative is zero; any
// ordinary number, 0 included, is a slope to be met.
constexpr double kNatural = 1e30;

struct SplineCase {
    std::string name;
    double slope1 = kNatural, slopeN = kNatural, step = 0;
    std::vector<double> x, y, values;
};

double SlopeValue(const std::string& word) { return word == "natural" ? kNatural : std::stod(word); }

// Each case is a line "case name slope1 slopeN step", then a word, a count and that many x y
// pairs, then a word, a count and that many expected values. A file that cannot be opened gives an
// empty list, which the caller's check of the case count catches.
std::vector<SplineCase> ReadSplineFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/spline_exact.txt");
    std::vector<SplineCase> cases;
    std::string line, word, s1, sn;
    while (std::getline(in, line)) {
        // Also skips the rest of the last value's line, which the >> reads leave behind for
        // getline.
        if (line.rfind("case", 0) != 0)
            continue;
        SplineCase c;
        std::istringstream(line) >> word >> c.name >> s1 >> sn >> c.step;
        c.slope1 = SlopeValue(s1);
        c.slopeN = SlopeValue(sn);
        int count = 0;
        in >> word >> count;
        for (int i = 0; i < count; ++i) {
            double a = 0, b = 0;
            in >> a >> b;
            c.x.push_back(a);
            c.y.push_back(b);
        }
        in >> word >> count;
        for (int i = 0; i < count; ++i) {
            double v = 0;
            in >> v;
            c.values.push_back(v);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace

TEST(SplineTable, NaturalSplineThroughThreePoints)
{
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0};
    const SplineTable t(x, y, 3, kNatural, kNatural);
    EXPECT_DOUBLE_EQ(t.y2[0], 0.0);
    // The condition at the middle knot is (1 + 1) / 3 * y2 = -1 - 1, the change of slope there, so
    // y2 = -3.
    EXPECT_DOUBLE_EQ(t.y2[1], -3.0);
    EXPECT_DOUBLE_EQ(t.y2[2], 0.0);
    // The straight line gives 0.5, and the cubic term adds (0.125 - 0.5) * -3 / 6 = 0.1875.
    EXPECT_DOUBLE_EQ(t.Evaluate(0.5), 0.6875);
    // The second argument is the zero-based index of the interval's left knot, here the interval
    // from 1 to 2.
    EXPECT_DOUBLE_EQ(t.EvaluateAt(1.5, 1), 0.6875);
}

TEST(SplineTable, ZeroSlopesLeaveBothEndsFlat)
{
    const double x[] = {0, 1, 2}, y[] = {0, 1, 0};
    const SplineTable t(x, y, 3, 0.0, 0.0);
    const double h = 1e-6;
    // With flat ends the first piece is 3x² - 2x³, so this quotient is about 3h = 3e-6, not zero,
    // and the tolerance must stay above that.
    EXPECT_NEAR((t.Evaluate(h) - t.Evaluate(0)) / h, 0.0, 1e-5);
    EXPECT_NEAR((t.Evaluate(2) - t.Evaluate(2 - h)) / h, 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(t.Evaluate(1.0), 1.0);
}

TEST(SplineInterpolate, SplineModeMatchesExactRationalSplines)
{
    const std::vector<SplineCase> cases = ReadSplineFixture();
    ASSERT_EQ(cases.size(), 4u);
    for (const SplineCase& c : cases) {
        std::vector<double> result;
        InterpolationKernels::SplineInterpolate(c.x, c.y, result, c.step, c.slope1, c.slopeN, 0, 0.0);
        // Must end the test on a mismatch, because the loop below indexes both vectors by the
        // result's size.
        ASSERT_EQ(result.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i)
            EXPECT_NEAR(result[i], c.values[i], 1e-12 * (1 + std::abs(c.values[i]))) << c.name << " " << i;
    }
}

TEST(SplineInterpolate, SquaresOnATenthGrid)
{
    std::vector<double> x, y, result;
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i);
    }
    InterpolationKernels::SplineInterpolate(x, y, result, 0.1, kNatural, kNatural, 0, 0.0);
    // Ninety steps of 0.1 from 1 to 10, plus the starting point.
    ASSERT_EQ(result.size(), 91u);
    EXPECT_DOUBLE_EQ(result.front(), 1.0);
    EXPECT_NEAR(result.back(), 100.0, 1e-9);
}

// Requests that cannot give a finite grid end with an empty result; fewer
// than six pairs leave the result as it was.
// The grid's intervals are found by walking along rising knots: the values
// are those of a search for each point, bit for bit (knots repeated, pairs
// with a gap left out, grid points on knots), falling knots still searched;
// with a poll the same values come, asked as the grid goes, and a poll that
// says stop leaves no value.
TEST(SplineInterpolate, GridWalkGivesTheValuesOfASearchPerPoint)
{
    std::vector<std::vector<double>> xs;
    std::vector<double> rising, repeated, falling;
    for (int i = 0; i < 3000; ++i) {
        // Strictly rising: even where i % 7 falls from 6 to 0 the knot still gains 0.5 - 0.06 =
        // 0.44.
        rising.push_back(i * 0.5 + (i % 7) * 0.01);
        repeated.push_back(std::floor(i / 3.0));
        // Falls only in trend: 3000, 3004, 2998, 3002 and so on. The ends of the range are
        // therefore not the first and last elements, and low and high below need a full scan.
        falling.push_back(3000 - i + (i % 2) * 5.0);
    }
    xs = {rising, repeated, falling};
    std::vector<double> y(3000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = i % 211 == 9 ? kMissingValue : std::sin(0.01 * static_cast<double>(i)) * 40;
    for (const std::vector<double>& x : xs) {
        for (double step : {1.0, 0.1, 0.37}) {
            SCOPED_TRACE(step);
            std::vector<double> kx, ky;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!IsMissing(y[i])) {
                    kx.push_back(x[i]);
                    ky.push_back(y[i]);
                }
            // End slopes 0 and 0 must match those passed to the kernel below, or the two splines
            // differ.
            const SplineTable table(kx.data(), ky.data(), static_cast<int>(kx.size()), 0, 0);
            const double low = *std::min_element(x.begin(), x.end()), high = *std::max_element(x.begin(), x.end());
            std::vector<double> expected;
            // The step is added up rather than multiplied by an index: the rounding of the sum is
            // part of what is compared bit for bit.
            for (double v = low; v <= high; v += step)
                expected.push_back(StorableValue(table.Evaluate(v)));
            std::vector<double> result, polled;
            InterpolationKernels::SplineInterpolate(x, y, result, step, 0, 0, 0, 0);
            ASSERT_EQ(result.size(), expected.size());
            EXPECT_EQ(std::memcmp(result.data(), expected.data(), result.size() * sizeof(double)), 0);
            int polls = 0;
            EXPECT_TRUE(InterpolationKernels::SplineInterpolate(x, y, polled, step, 0, 0, 0, 0, [&](int) {
                ++polls;
                return false;
            }));
            EXPECT_EQ(polled, result);
            // Asks for at least one poll per 65536 / 30, about 2185, grid points. The 1500 points
            // of the rising knots at step 1 demand none, their 14996 points at step 0.1 demand 6.
            EXPECT_GE(polls, static_cast<int>(result.size() * 30 / 65536));
        }
    }
    std::vector<double> result;
    // About 150000 grid points, enough for a poll to come before the grid is done.
    EXPECT_FALSE(InterpolationKernels::SplineInterpolate(rising, y, result, 0.01, 0, 0, 0, 0, [](int) { return true; }));
    EXPECT_TRUE(result.empty());
}

TEST(SplineInterpolate, RefusesWhatCannotGiveAGrid)
{
    // Six pairs are just enough to be accepted, so each row below is refused for its own reason.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6}, y = {1, 4, 9, 16, 25, 36};
    const std::vector<double> allMissing(6, kMissingValue);
    struct Row {
        const char* what;
        std::vector<double> x, y;
        double step;
    };
    const Row rows[] = {
        {"zero step", x, y, 0.0},
        {"negative step", x, y, -0.5},
        {"NaN step", x, y, std::nan("")},
        {"grid beyond a million points", x, y, 1e-7},
        {"no valid y", x, allMissing, 0.1},
    };
    for (const Row& r : rows) {
        std::vector<double> result = {7, 7};
        InterpolationKernels::SplineInterpolate(r.x, r.y, result, r.step, 0, 0, 0, 0);
        EXPECT_TRUE(result.empty()) << r.what;
    }
    std::vector<double> result = {7, 7};
    InterpolationKernels::SplineInterpolate({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, result, 0.1, 0, 0, 0, 0);
    EXPECT_EQ(result, (std::vector<double>{7, 7}));
}

// The result runs from the first integer abscissa to the last; values sharing an integer are
// averaged and integers without a pair get the fill. In the third row -2 gives 1, 0 gives (2 + 6)
// / 2 = 4, 3 gives 9, and -1, 1 and 2 are filled. The step of 0, refused in spline mode, does no
// harm here.
TEST(SplineInterpolate, IntegerModeAveragesAndFills)
{
    struct Row {
        std::vector<double> x, y;
        double fill;
        std::vector<double> expected;
    };
    const Row rows[] = {
        {{1, 2, 4}, {10, 20, 40}, -1, {10, 20, -1, 40}},
        {{1, 1, 2}, {10, 30, 5}, 0, {20, 5}},
        {{-2, 0, 0, 3}, {1, 2, 6, 9}, 0, {1, 0, 4, 0, 0, 9}},
        // Missing values are left out of a mean, and a lone missing value stays missing.
        {{1, 1, 2, 3}, {kMissingValue, 8, kMissingValue, 4}, 0, {8, kMissingValue, 4}},
        // Non-integer abscissas count by their integer part.
        {{1.2, 1.7, 2.5, 4.1}, {2, 4, 5, 7}, 0, {3, 5, 0, 7}},
    };
    for (const Row& r : rows) {
        std::vector<double> result;
        InterpolationKernels::SplineInterpolate(r.x, r.y, result, 0, 0, 0, 1, r.fill);
        EXPECT_EQ(result, r.expected);
    }
}

TEST(SplineInterpolate, IntegerModeEndsOnUnusableAbscissas)
{
    for (const std::vector<double>& x : {std::vector<double>{3, 2, 1}, std::vector<double>{1, kMissingValue, 3},
                                         std::vector<double>{0, 5e6}}) {
        // Three abscissas suffice in this mode, so unlike a short spline request these clear the
        // old value.
        std::vector<double> result = {1};
        InterpolationKernels::SplineInterpolate(x, {1, 2, 3}, result, 0, 0, 0, 1, 0);
        EXPECT_TRUE(result.empty());
    }
}

// Locate gives the index of the knot at or below the value: -1 before the first knot and 4, the
// last index, beyond the last. The last knot itself belongs to the interval before it, so 16 gives
// 3.
TEST(LinearTable, LocateAndHuntBracketTheValue)
{
    const double x[] = {1, 2, 4, 8, 16}, y[] = {0, 0, 0, 0, 0};
    const LinearTable t(x, y, 5);
    EXPECT_EQ(t.Locate(0.5), -1);
    EXPECT_EQ(t.Locate(1.0), 0);
    EXPECT_EQ(t.Locate(3.0), 1);
    EXPECT_EQ(t.Locate(16.0), 3);
    EXPECT_EQ(t.Locate(20.0), 4);
    // Hunt takes its starting guess in j and returns the answer there; a guess outside the table,
    // such as -5, must lead to the same index.
    for (int guess : {-5, 0, 2, 4}) {
        for (double v : {0.5, 1.0, 3.0, 5.0, 16.0, 20.0}) {
            int j = guess;
            t.Hunt(v, j);
            EXPECT_EQ(j, t.Locate(v)) << "guess " << guess << " v " << v;
        }
    }
    const double down[] = {16, 8, 4, 2, 1};
    const LinearTable d(down, y, 5);
    EXPECT_EQ(d.Locate(5.0), 1);
}

// Six points determine a rational function of degrees 2 over 3.
double Rational(double v) { return (1 + v + 0.5 * v * v) / (1 + 0.3 * v + 0.2 * v * v + 0.1 * v * v * v); }

TEST(LinearTable, RationalInterpolationReproducesARationalFunction)
{
    std::vector<double> x, y;
    for (int i = 0; i < 6; ++i) {
        x.push_back(i * 0.5);
        y.push_back(Rational(x.back()));
    }
    const LinearTable t(x.data(), y.data(), 6);
    double err = 1;
    EXPECT_NEAR(t.RationalInterpolate(1.3, err), Rational(1.3), 1e-10);
    // 1.0 is knot 2 itself, so the stored value comes back exactly and the error estimate is zero.
    EXPECT_EQ(t.RationalInterpolate(1.0, err), y[2]);
    EXPECT_EQ(err, 0.0);
}

TEST(AkimaInterpolate, ReproducesLinesAndReportsBadKnots)
{
    // The points -1 and 5 lie outside the knots, so the line must be continued at both ends, to -1
    // and 11.
    const double x[] = {0, 1, 2, 3, 4}, y[] = {1, 3, 5, 7, 9}, u[] = {-1, 0.5, 2.25, 5};
    double v[4] = {};
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(5, x, y, 4, u, v), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(v[k], 1 + 2 * u[k], 1e-12);
    // A step: flat where two neighbouring intervals are flat, no overshoot.
    const double knots[] = {0, 1, 2, 3, 4, 5}, step[] = {0, 0, 0, 1, 1, 1}, at[] = {0.5, 2.5, 4.5};
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(6, knots, step, 3, at, v), 0);
    EXPECT_NEAR(v[0], 0.0, 1e-12);
    EXPECT_NEAR(v[1], 0.5, 1e-12);
    EXPECT_NEAR(v[2], 1.0, 1e-12);
    const double repeated[] = {0, 1, 1}, falling[] = {2, 1, 0};
    // Return codes: 1 for too few knots, 2 for no points to evaluate, 3 for repeated knots and 4
    // for falling ones.
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(1, x, y, 1, u, v), 1);
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(5, x, y, 0, u, v), 2);
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(3, repeated, y, 1, u, v), 3);
    EXPECT_EQ(InterpolationKernels::AkimaInterpolate(3, falling, y, 1, u, v), 4);
}
