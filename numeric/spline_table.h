#pragma once
// Cubic-spline table in second-derivative form: the knots, their values and
// the second derivatives of the interpolating spline.

#include <vector>

class SplineTable {
public:
    // Copies the n pairs and solves the tridiagonal system for y2. A slope
    // above 9.9e29 asks for a natural end (second derivative 0) at that end.
    SplineTable(const double* x, const double* y, int n, double slope1, double slopeN);

    // The spline at v; outside the knots the first or last cubic is extended.
    double Evaluate(double v) const;

    // The cubic of the interval [x[j], x[j+1]] at v, without a search.
    double EvaluateAt(double v, int j) const;

    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> y2;
    int n = 0;
};
