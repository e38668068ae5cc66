/*
 * Checks least-squares fitting at two levels: the array routines for lines, symmetric systems and
 * polynomials, then the workspace fits that work on whole series, skip missing values and write
 * reports. Exact solutions read from a fixture file serve both levels, so the same cases test the
 * raw coefficients and the fitted values. Throughout, the order of a polynomial is its number of
 * coefficients, constant included, so order 3 is a parabola. The workspace fits return one flat
 * series whose parts are found by position, and refused fits are observed through a temporarily
 * installed warning handler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/least_squares.h"

namespace {

// The coefficients run from the constant upwards and number exactly order; x, y and fitted all
// have one entry per point.
struct PolyCase {
    std::string name;
    int order = 0;
    std::vector<double> x, y, coefficients, fitted;
};

// Each case is a header line "case name order count", followed by count pairs of x and y, order
// coefficients and count fitted values. Headers are read by line and numbers by extraction, so
// after a case the rest of its last line is still unread; the next getline returns that remainder,
// which the prefix test skips. A file that cannot be opened gives an empty vector.
std::vector<PolyCase> ReadPolyFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/polyfit_exact.txt");
    std::vector<PolyCase> cases;
    std::string line, word;
    while (std::getline(in, line)) {
        if (line.rfind("case", 0) != 0)
            continue;
        PolyCase c;
        int count = 0;
        std::istringstream(line) >> word >> c.name >> c.order >> count;
        // The vectors get their sizes before the reads, which store into existing elements and
        // append nothing.
        c.x.resize(count);
        c.y.resize(count);
        c.fitted.resize(count);
        c.coefficients.resize(c.order);
        for (int i = 0; i < count; ++i)
            in >> c.x[i] >> c.y[i];
        for (double& a : c.coefficients)
            in >> a;
        for (double& v : c.fitted)
            in >> v;
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace

TEST(LineOrExponentialFit, LineConstantAbscissaAndLogarithm)
{
    const double x[] = {1, 2, 3}, y[] = {2, 4, 6};
    double a = -1, b = -1;
    int status = 5;
    // The last two arguments are the first and last index, both included. The starting values of
    // a, b and status are all wrong, so an output left unwritten would show.
    LineOrExponentialFit(x, y, 3, a, b, status, 0, 2);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(a, 0.0, 1e-14);
    EXPECT_NEAR(b, 2.0, 1e-14);

    // Equal abscissas give status -1, slope 0 and the mean of y, (2 + 4 + 6) / 3 = 4. The value
    // 0.1 is chosen because 0.1 + 0.1 + 0.1 rounds to 0.30000000000000004, so a spread worked out
    // from rounded sums need not be exactly 0.
    const double same[] = {0.1, 0.1, 0.1};
    LineOrExponentialFit(same, y, 3, a, b, status, 0, 2);
    EXPECT_EQ(status, -1);
    EXPECT_DOUBLE_EQ(a, 4.0);
    EXPECT_EQ(b, 0.0);

    // An offset of y moves only the intercept, also over uneven abscissas.
    const double uneven[] = {1.3, 2.7, 4.1, 8.9, 16.2, 33.5, 61.7};
    // All are multiples of 0.25, so adding 1e9 is exact and a change in the slope can come only
    // from the fit.
    const double near[] = {0.5, 1.0, 1.5, 3.25, 6.0, 12.5, 23.0};
    double far[7];
    for (int i = 0; i < 7; ++i)
        far[i] = 1e9 + near[i];
    double a0 = 0, b0 = 0;
    LineOrExponentialFit(uneven, near, 7, a0, b0, status, 0, 6);
    LineOrExponentialFit(uneven, far, 7, a, b, status, 0, 6);
    EXPECT_NEAR(b, b0, 1e-14 * b0);
    // Doubles near 1e9 are about 1.2e-7 apart, so this allows less than two steps.
    EXPECT_NEAR(a, 1e9 + a0, 2e-7);

    const double grow[] = {std::exp(1.0), std::exp(3.0), std::exp(5.0)};
    LineOrExponentialFit(x, grow, -3, a, b, status, 0, 2);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(a, -1.0, 1e-12);
    EXPECT_NEAR(b, 2.0, 1e-12);
}

TEST(SolveSymmetricSystem, SolvesAndRefusesNonPositivePivots)
{
    double a[] = {4, 2, 2, 3};  // column-major, lda 2
    double b[] = {2, 1};
    int status = 7;
    // The solution replaces the right-hand side in b: 4 * 0.5 + 2 * 0 = 2 and 2 * 0.5 + 3 * 0 = 1.
    SolveSymmetricSystem(2, a, 2, status, 1, b);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(b[0], 0.5, 1e-15);
    EXPECT_NEAR(b[1], 0.0, 1e-15);

    double three[] = {4, 12, -16, 12, 37, -43, -16, -43, 98};
    double rhs[] = {1, 2, 3, 4, 5, 6};  // two right-hand sides
    SolveSymmetricSystem(3, three, 3, status, 2, rhs);
    EXPECT_EQ(status, 0);
    // A separate copy of the matrix, so the check does not depend on what the solver leaves in its
    // input.
    const double ref[3][3] = {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}};
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < 3; ++r) {
            double s = 0;
            for (int c = 0; c < 3; ++c)
                s += ref[r][c] * rhs[col * 3 + c];
            // The right-hand sides were 1 to 6, stored one column after the other, so element r of
            // column col was col * 3 + r + 1.
            EXPECT_NEAR(s, col * 3 + r + 1, 1e-10);
        }

    // This matrix is invertible (its determinant is -1), but its first pivot is 0, and that alone
    // makes the solver refuse.
    double zero[] = {0, 1, 1, 3};
    double zb[] = {1, 1};
    SolveSymmetricSystem(2, zero, 2, status, 1, zb);
    EXPECT_EQ(status, -1);
}

// Coefficients of the raw polynomial agree with the exact least-squares
// solution, also for abscissas up to a million, for a far offset and for
// orders up to the largest, 20.
TEST(LeastSquaresFit, MatchesExactRationalSolutions)
{
    const std::vector<PolyCase> cases = ReadPolyFixture();
    // Without this count an unreadable fixture would leave the loop with nothing to check, and the
    // test would pass.
    ASSERT_EQ(cases.size(), 6u);
    for (const PolyCase& c : cases) {
        std::vector<double> a(c.order, 0.0);
        LeastSquaresFit(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.order, a.data(), 0,
                        static_cast<int>(c.x.size()) - 1);
        for (int i = 0; i < c.order; ++i)
            EXPECT_NEAR(a[i], c.coefficients[i], 1e-8 * std::abs(c.coefficients[i])) << c.name << " a" << i;
        // These two routines take no order and return eight coefficients, so only cases of order 8
        // can be compared with them.
        if (c.order == 8) {
            const std::vector<double> eight = PolynomialNormalEquations(c.x, c.y);
            const std::vector<double> jordan = PolynomialGaussJordan(c.x, c.y);
            ASSERT_EQ(eight.size(), 8u);
            ASSERT_EQ(jordan.size(), 8u);
            for (int i = 0; i < 8; ++i) {
                EXPECT_NEAR(eight[i], c.coefficients[i], 1e-8 * std::abs(c.coefficients[i])) << i;
                EXPECT_NEAR(jordan[i], c.coefficients[i], 1e-8 * std::abs(c.coefficients[i])) << i;
            }
        }
    }
}

TEST(LeastSquaresFit, RefusalsAndSingularSystems)
{
    const double x[] = {1, 2, 3, 4}, y[] = {5, 6, 7, 9};
    double a[21];
    // The marker 42 shows that a refused fit leaves the output array as it was.
    std::fill(a, a + 21, 42.0);
    LeastSquaresFit(x, y, 4, 21, a, 0, 3);  // above 20 coefficients
    LeastSquaresFit(x, y, 4, 5, a, 0, 3);   // fewer points than coefficients
    EXPECT_EQ(a[0], 42.0);
    EXPECT_EQ(a[4], 42.0);
    // Two distinct abscissas cannot carry a parabola: the constant y[0].
    const double twice[] = {1, 1, 2, 2};
    LeastSquaresFit(twice, y, 4, 3, a, 0, 3);
    EXPECT_EQ(a[0], 5.0);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_EQ(a[2], 0.0);
    EXPECT_TRUE(PolynomialNormalEquations({}, {}).empty());
}

TEST(InterpolatingPolynomial, PassesThroughEveryPoint)
{
    const std::vector<double> x = {-1, 0.5, 2, 3}, y = {4, -1, 2, 7};
    std::vector<double> c;
    // Four points determine a cubic; c is sized by the call and holds the constant first.
    InterpolatingPolynomial(x, y, c);
    ASSERT_EQ(c.size(), 4u);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(c[0] + c[1] * x[i] + c[2] * x[i] * x[i] + c[3] * x[i] * x[i] * x[i], y[i], 1e-12);
}

// ---- Workspace fits ------------------------------------------------------

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/polysim_fit.h"
#include "numeric/warning_message.h"

namespace {

// The handler keeps a pointer to this object, so the object must stay in place while it is
// installed. The destructor puts the previous handler back, also when an assertion leaves the test
// early.
struct WarningCatcher {
    std::vector<std::string> texts;
    WarningMessageHandler previous;
    WarningCatcher()
    {
        previous = SetWarningMessageHandler([this](const std::string& t) { texts.push_back(t); });
    }
    ~WarningCatcher() { SetWarningMessageHandler(previous); }
};

// Compared character for character, so the spelling is part of the expected result.
const char* const kOrderMessage = "An error occured. Order of polynom has to be set down.";

// The format must contain exactly one floating-point conversion; text beyond 63 characters is cut
// off.
std::string Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

TEST(FitPolynomial, FittedValuesCorrelationAndCoefficients)
{
    WarningCatcher warnings;
    Series result = {-1};
    TDataVerwaltenNew::FitPolynomial({1, 2, 3, 4, 5}, {6, 17, 34, 57, 86}, result, 3);
    // The data are 1 + 2x + 3x². After the old element come the five fitted values, the
    // correlation 1 and the coefficients 1, 2, 3.
    const Series expected = {-1, 6, 17, 34, 57, 86, 1, 1, 2, 3};  // appended, not cleared
    ASSERT_EQ(result.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(result[i], expected[i], 1e-10) << i;
    EXPECT_TRUE(warnings.texts.empty());
}

TEST(FitPolynomial, AbscissasUpToAMillionStayAccurate)
{
    const std::vector<PolyCase> cases = ReadPolyFixture();
    for (const PolyCase& c : cases) {
        Series result;
        TDataVerwaltenNew::FitPolynomial(c.x, c.y, result, c.order);
        ASSERT_EQ(result.size(), c.x.size() + 1 + c.order) << c.name;
        // The 1 in the tolerance keeps it from shrinking to nothing where a fitted value is near
        // 0.
        for (std::size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(result[i], c.fitted[i], 1e-10 * (1 + std::abs(c.fitted[i]))) << c.name << " " << i;
        for (int j = 0; j < c.order; ++j)
            EXPECT_NEAR(result[c.x.size() + 1 + j], c.coefficients[j], 1e-8 * std::abs(c.coefficients[j]))
                << c.name << " a" << j;
    }
}

TEST(FitPolynomial, GapsDegenerateFitsAndOrders)
{
    WarningCatcher warnings;
    Series result = {5};
    // A constant y is refused with a warning, and the element already in the result is removed as
    // well.
    TDataVerwaltenNew::FitPolynomial({1, 2, 3, 4}, {1, 1, 1, 1}, result, 2);
    EXPECT_TRUE(result.empty());
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_EQ(warnings.texts[0], kOrderMessage);
    for (int order : {1, 21}) {
        result = {5};
        TDataVerwaltenNew::FitPolynomial({1, 2, 3, 4}, {1, 3, 2, 4}, result, order);
        EXPECT_TRUE(result.empty()) << order;
    }
    result.clear();
    TDataVerwaltenNew::FitPolynomial({1, 2}, {1, 3}, result, 3);  // fewer pairs than coefficients
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(warnings.texts.size(), 4u);

    // A missing x has no fitted value; pairs with a gap are left out of the fit.
    result.clear();
    // The complete pairs (1,3), (3,7) and (5,11) lie on 2x + 1. The missing y at x = 4 does not
    // prevent a fitted value there, 9.
    TDataVerwaltenNew::FitPolynomial({1, kMissingValue, 3, 4, 5}, {3, 100, 7, kMissingValue, 11}, result, 2);
    ASSERT_EQ(result.size(), 5u + 1 + 2);
    EXPECT_NEAR(result[0], 3, 1e-12);
    EXPECT_EQ(result[1], kMissingValue);
    EXPECT_NEAR(result[3], 9, 1e-12);
    EXPECT_NEAR(result[5], 1, 1e-12);  // r
    EXPECT_NEAR(result[6], 1, 1e-12);  // a0
    EXPECT_NEAR(result[7], 2, 1e-12);  // a1

    // Orders above 8 are fitted as asked (data/polyfit_exact.txt holds orders
    // 12 and 20); more coefficients than distinct abscissas is refused with
    // the message, never answered with zeros for the terms it cannot fit.
    Series x, y;
    for (int i = 0; i < 30; ++i) {
        // Thirty points but only ten distinct abscissas, 0 to 9: comparing order 12 with the
        // number of points would not catch this.
        x.push_back(i % 10);
        y.push_back(std::sin(0.3 * i));
    }
    result.clear();
    TDataVerwaltenNew::FitPolynomial(x, y, result, 12);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(warnings.texts.size(), 5u);
}

TEST(PolynomialFitReport, WritesTheFitOrRefuses)
{
    Series x, y;
    for (int i = 1; i <= 20; ++i)
        y.push_back(1 + 2 * i + 0.5 * i * i);
    TOutput out;
    double a[8] = {};
    // x is empty on entry, and the report fills it with 1, 2, ..., 20, one abscissa per value of
    // y.
    TDataVerwaltenNew::PolynomialFitReport(x, y, out, 0, 3, a);
    EXPECT_EQ(x.size(), 20u);
    EXPECT_EQ(x.back(), 20.0);
    EXPECT_NEAR(a[0], 1, 1e-9);
    EXPECT_NEAR(a[1], 2, 1e-9);
    EXPECT_NEAR(a[2], 0.5, 1e-9);
    EXPECT_NE(out.Text().find("Polynom of Order 3\r\n<br>1.000000\t\t    1.000000\t    2.000000\t    0.500000\r\n<br>\r\n<br>"),
              std::string::npos)
        << out.Text();

    TOutput table;
    // Order 2 is a straight line, which cannot follow the 0.5 * i² term, so the correlation stays
    // short of 1 and prints as 0.9...
    TDataVerwaltenNew::PolynomialFitReport(x, y, table, 1, 2, a);
    EXPECT_NE(table.Text().find("\t0.9"), std::string::npos) << table.Text();

    TOutput shortReport, flat, twelve;
    Series sixteen(16, 0.0), empty;
    for (int i = 0; i < 16; ++i)
        sixteen[i] = i * i;
    TDataVerwaltenNew::PolynomialFitReport(empty, sixteen, shortReport, 0, 12, a);  // order 12 fits 8
    EXPECT_NE(shortReport.Text().find("Time series to short"), std::string::npos);
    Series constant(30, 4.0);
    empty.clear();
    TDataVerwaltenNew::PolynomialFitReport(empty, constant, flat, 1, 3, a);
    EXPECT_NE(flat.Text().find("\t0\t0\t0\t0\t0\t0\t0\t0\t0"), std::string::npos);

    // The report's fit keeps to order 8 and says so: asked for 12 it writes
    // the eight coefficients of the order-8 fit under "Polynom of Order 8".
    Series wave;
    for (int i = 1; i <= 40; ++i)
        wave.push_back(std::sin(0.2 * i));
    // Emptied again so that the report generates abscissas to match the 40 values of wave.
    empty.clear();
    TDataVerwaltenNew::PolynomialFitReport(empty, wave, twelve, 0, 12, a);
    Series eight;
    // Despite its name, empty now holds the abscissas 1 to 40 written by the report, so both fits
    // see the same pairs. This call must therefore come second.
    TDataVerwaltenNew::FitPolynomial(empty, wave, eight, 8);
    ASSERT_EQ(eight.size(), 40u + 1 + 8);
    std::string expected = Format("Polynom of Order 8\r\n<br>%f\t", eight[40]);
    for (int j = 0; j < 8; ++j) {
        expected += Format("\t%12f", eight[41 + j]);
        EXPECT_EQ(a[j], eight[41 + j]) << j;
    }
    EXPECT_EQ(twelve.Text(), expected + "\r\n<br>\r\n<br>");
}

TEST(PolysimFit, ExactStartCurveStopsAtOnce)
{
    Series x, y;
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i + 1);
    }
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Series result;
    TDataVerwaltenNew::RunPolysimFit(x, y, result, ones);
    ASSERT_EQ(result.size(), 8u + 1 + 10);
    // The coefficients run from x^5 down to 1/x², so the ones stand for x² and the constant. Index
    // 8 holds the deviation, 0 for an exact curve, and the fitted values start at index 9.
    EXPECT_EQ(Series(result.begin(), result.begin() + 8), (Series{0, 0, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(result[8], 0.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(result[9 + i], y[i]);
    Series untouched = {3};
    TDataVerwaltenNew::RunPolysimFit({}, y, untouched, ones);
    EXPECT_EQ(untouched, (Series{3}));
}

TEST(PolysimFit, SearchImprovesOnTheStartVertices)
{
    Series x, y;
    for (int i = 1; i <= 40; ++i) {
        x.push_back(0.25 * i);
        // The factors 3.7, -1.3 and 0.4 are not 0 or 1, so no start vertex matches the data and
        // the search has to move.
        y.push_back(3.7 * x.back() - 1.3 + 0.4 / x.back());
    }
    x.push_back(0.0);  // left out: no fitted value
    y.push_back(5.0);
    x.push_back(2.0);
    y.push_back(kMissingValue);
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Series result;
    PolysimFit(x, y, result, nullptr, ones);
    ASSERT_EQ(result.size(), 8u + 1 + 40);
    // Captures result by reference and reads the first eight elements, highest power first.
    auto curve = [&result](double v) {
        return result[0] * std::pow(v, 5) + result[1] * std::pow(v, 4) + result[2] * std::pow(v, 3) +
               result[3] * v * v + result[4] * v + result[5] + result[6] / v + result[7] / (v * v);
    };
    double fitted = 0, start = 1e300;
    for (int i = 0; i < 40; ++i)
        fitted += std::abs(curve(x[i]) - y[i]) / 40;
    // Best of the 0/1 start vertices: every subset of the eight terms.
    for (int j = 0; j < 256; ++j) {
        double cost = 0;
        for (int i = 0; i < 40; ++i) {
            const double v = x[i];
            // Ascending powers, the reverse of the order in result.
            const double terms[8] = {1 / (v * v), 1 / v, 1, v, v * v, v * v * v, std::pow(v, 4), std::pow(v, 5)};
            double f = 0;
            // Bit 7 - c of j switches term c on. For j = 5, bits 0 and 2 are set, which selects
            // terms 7 and 5: x^5 + x^3.
            for (int c = 0; c < 8; ++c)
                f += ((j >> (7 - c)) & 1) ? terms[c] : 0;
            cost += std::abs(f - y[i]) / 40;
        }
        start = std::min(start, cost);
    }
    // Strictly less: returning the best start vertex unchanged would fail.
    EXPECT_LT(fitted, start);
    EXPECT_NEAR(result[9], curve(x[0]), 1e-9 * std::abs(curve(x[0])));
}
