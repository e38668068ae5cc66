#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/least_squares.h"

namespace {

struct PolyCase {
    std::string name;
    int order = 0;
    std::vector<double> x, y, coefficients, fitted;
};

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
    LineOrExponentialFit(x, y, 3, a, b, status, 0, 2);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(a, 0.0, 1e-14);
    EXPECT_NEAR(b, 2.0, 1e-14);

    const double same[] = {0.1, 0.1, 0.1};
    LineOrExponentialFit(same, y, 3, a, b, status, 0, 2);
    EXPECT_EQ(status, -1);
    EXPECT_DOUBLE_EQ(a, 4.0);
    EXPECT_EQ(b, 0.0);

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
    SolveSymmetricSystem(2, a, 2, status, 1, b);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(b[0], 0.5, 1e-15);
    EXPECT_NEAR(b[1], 0.0, 1e-15);

    double three[] = {4, 12, -16, 12, 37, -43, -16, -43, 98};
    double rhs[] = {1, 2, 3, 4, 5, 6};  // two right-hand sides
    SolveSymmetricSystem(3, three, 3, status, 2, rhs);
    EXPECT_EQ(status, 0);
    const double ref[3][3] = {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}};
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < 3; ++r) {
            double s = 0;
            for (int c = 0; c < 3; ++c)
                s += ref[r][c] * rhs[col * 3 + c];
            EXPECT_NEAR(s, col * 3 + r + 1, 1e-10);
        }

    double zero[] = {0, 1, 1, 3};
    double zb[] = {1, 1};
    SolveSymmetricSystem(2, zero, 2, status, 1, zb);
    EXPECT_EQ(status, -1);
}

// Coefficients of the raw polynomial agree with the exact least-squares
// solution, also for abscissas up to a million and for a far offset.
TEST(LeastSquaresFit, MatchesExactRationalSolutions)
{
    const std::vector<PolyCase> cases = ReadPolyFixture();
    ASSERT_EQ(cases.size(), 4u);
    for (const PolyCase& c : cases) {
        std::vector<double> a(c.order, 0.0);
        LeastSquaresFit(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.order, a.data(), 0,
                        static_cast<int>(c.x.size()) - 1);
        for (int i = 0; i < c.order; ++i)
            EXPECT_NEAR(a[i], c.coefficients[i], 1e-8 * std::abs(c.coefficients[i])) << c.name << " a" << i;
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
    InterpolatingPolynomial(x, y, c);
    ASSERT_EQ(c.size(), 4u);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(c[0] + c[1] * x[i] + c[2] * x[i] * x[i] + c[3] * x[i] * x[i] * x[i], y[i], 1e-12);
}
