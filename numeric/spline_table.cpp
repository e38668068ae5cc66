/*
 * Builds the second derivatives of a cubic spline in one forward elimination and one back
 * substitution, then evaluates the cubic between two neighbouring knots. The constructor fills the
 * arrays that both evaluation methods read; the search in Evaluate relies on ascending knots.
 */
#include "numeric/spline_table.h"

namespace {
constexpr double kNaturalEnd = 9.9e29;
}

SplineTable::SplineTable(const double* xs, const double* ys, int count, double slope1,
                         double slopeN)
    : x(xs, xs + (count > 0 ? count : 0)),
      y(ys, ys + (count > 0 ? count : 0)),
      y2(static_cast<std::size_t>(count > 0 ? count : 0), 0.0),
      n(count > 0 ? count : 0)
{
    if (n < 2)
        return;
    std::vector<double> u(static_cast<std::size_t>(n - 1), 0.0);
    if (slope1 > kNaturalEnd) {
        y2[0] = u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - slope1);
    }
    for (int i = 1; i <= n - 2; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        // Until the back substitution y2[i] holds the factor of y2[i + 1] and u[i] the constant
        // part.
        y2[i] = (sig - 1.0) / p;
        double d = 0.0;
        // A zero-width interval adds no curvature.
        if (x[i + 1] != x[i] && x[i] != x[i - 1])
            d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    // Left at zero, these two make the last second derivative 0, the natural end.
    double qn = 0.0, un = 0.0;
    if (slopeN <= kNaturalEnd) {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (slopeN - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double SplineTable::Evaluate(double v) const
{
    int lo = 0, hi = n - 1;
    // Bisection stops at neighbouring knots: v below the first leaves lo at 0, v above the last
    // leaves it at n - 2.
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        if (v < x[mid])
            hi = mid;
        else
            lo = mid;
    }
    return EvaluateAt(v, lo);
}

double SplineTable::EvaluateAt(double v, int j) const
{
    const int lo = j, hi = j + 1;
    const double h = x[hi] - x[lo];
    const double a = (x[hi] - v) / h;
    const double b = (v - x[lo]) / h;
    // The weights a and b add up to 1, and the cubic terms vanish at both knots, so the curve
    // passes through y[lo] and y[hi].
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
}
