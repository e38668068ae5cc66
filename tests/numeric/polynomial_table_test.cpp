#include <gtest/gtest.h>

#include "numeric/polynomial_table.h"

TEST(PolynomialTable, CoefficientsAndValueOfACubic)
{
    // y = 2 - x + 0.5 x^2 + 3 x^3 through four points.
    const double x[] = {-1.5, 0.25, 1, 3};
    double y[4];
    for (int i = 0; i < 4; ++i)
        y[i] = 2 - x[i] + 0.5 * x[i] * x[i] + 3 * x[i] * x[i] * x[i];
    const LinearTable table(x, y, 4);
    const std::vector<double> c = PolynomialCoefficients(table);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0], 2, 1e-12);
    EXPECT_NEAR(c[1], -1, 1e-12);
    EXPECT_NEAR(c[2], 0.5, 1e-12);
    EXPECT_NEAR(c[3], 3, 1e-12);

    double error = -1;
    EXPECT_NEAR(PolynomialInterpolate(table, 2.0, error), 2 - 2 + 2 + 24, 1e-12);
    EXPECT_DOUBLE_EQ(PolynomialInterpolate(table, 1.0, error), y[2]);
    EXPECT_EQ(error, 0.0);  // at a knot every correction vanishes

    // Two points: the straight line; the error estimate is the last step.
    const double x2[] = {0, 2}, y2[] = {1, 5};
    const LinearTable line(x2, y2, 2);
    EXPECT_DOUBLE_EQ(PolynomialInterpolate(line, 0.5, error), 2.0);
    EXPECT_DOUBLE_EQ(error, 1.0);
}
