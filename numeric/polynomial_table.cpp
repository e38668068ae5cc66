/*
 * Treats the polynomial through n points in two independent ways: one function expands it into
 * powers of x, the other evaluates it at a single x without forming coefficients.
 */
#include "numeric/polynomial_table.h"

#include <cmath>
#include <limits>

std::vector<double> PolynomialCoefficients(const LinearTable& table)
{
    const int n = table.n;
    std::vector<double> coefficients(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
    if (n <= 0)
        return coefficients;
    // s: the coefficients of the product of (x - x_i) over all points,
    // without its leading 1.
    std::vector<double> s(static_cast<std::size_t>(n), 0.0);
    s[n - 1] = -table.x[0];
    for (int i = 1; i < n; ++i) {
        // Ascending j reads s[j + 1] before this factor changes it, so s[n - 1] has to come last.
        // Points x = 1 and 2 give s = {2, -3}, for x^2 - 3x + 2.
        for (int j = n - 1 - i; j < n - 1; ++j)
            s[j] -= table.x[i] * s[j + 1];
        s[n - 1] -= table.x[i];
    }
    for (int j = 0; j < n; ++j) {
        // Derivative of the product at x_j ...
        double phi = n;
        // Horner's scheme: for that s at x = 1, phi goes from 2 to -3 + 2 = -1, which is 1 - 2.
        for (int k = n - 1; k >= 1; --k)
            phi = k * s[k] + table.x[j] * phi;
        const double factor = table.y[j] / phi;
        // ... and the product divided by (x - x_j), by synthetic division.
        double b = 1.0;
        for (int k = n - 1; k >= 0; --k) {
            coefficients[k] += b * factor;
            b = s[k] + table.x[j] * b;
        }
    }
    return coefficients;
}

double PolynomialInterpolate(const LinearTable& table, double x, double& error)
{
    const int n = table.n;
    error = 0.0;
    if (n <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> c(table.y.begin(), table.y.begin() + n), d = c;
    int nearest = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(x - table.x[i]) < std::fabs(x - table.x[nearest]))
            nearest = i;
    double value = table.y[nearest--];
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = table.x[i] - x;
            const double hp = table.x[i + m] - x;
            const double w = c[i + 1] - d[i];
            const double den = w / (ho - hp);  // equal abscissas give no number
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // With nearest at -1 the test reads 0 < n - m, true for every m of the loop, so d[-1] is
        // never read.
        error = 2 * (nearest + 1) < n - m ? c[nearest + 1] : d[nearest--];
        value += error;
    }
    return value;
}
