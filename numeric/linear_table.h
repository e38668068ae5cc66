#pragma once
// A table of knots for searches and rational interpolation.

#include <vector>

class LinearTable {
public:
    LinearTable(const double* x, const double* y, int n);

    // j with x[j] <= v < x[j+1] (reversed tests for a descending table); -1 below
    // the first knot, n - 1 above the last; the last knot gives n - 2, the first 0.
    int Locate(double v) const;

    // As Locate, starting from the guess j and widening the bracket 1, 2, 4, ...
    void Hunt(double v, int& j) const;

    // The diagonal rational function through all knots at v, with the last
    // correction as error estimate. A pole at v gives NaN.
    double RationalInterpolate(double v, double& err) const;

    std::vector<double> x;
    std::vector<double> y;
    const double* third = nullptr;  // unused third column of the table layout
    int n = 0;
};
