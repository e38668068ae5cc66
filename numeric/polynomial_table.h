#pragma once
// The polynomial through the points of a table: its coefficients, and its
// value at one x by Neville's scheme.

#include <vector>

#include "numeric/linear_table.h"

// Coefficients c[0] + c[1] x + ... + c[n-1] x^(n-1) of the polynomial through
// the n points. Points with equal x give values that are not numbers.
std::vector<double> PolynomialCoefficients(const LinearTable& table);

// Value at x of the polynomial through the points, built up from the point
// nearest to x; the last correction goes to `error`.
double PolynomialInterpolate(const LinearTable& table, double x, double& error);
