#pragma once
// Simplex-type search for the eight coefficients of
// c7·x^5 + c6·x^4 + c5·x^3 + c4·x^2 + c3·x + c2 + c1/x + c0/x^2
// that minimise the mean absolute deviation from y.

#include "numeric/series.h"

class TWindow;

// start holds eight coefficients in the order x^-2, x^-1, constant, x, x^2,
// x^3, x^4, x^5. Pairs whose x has a magnitude of at most 1e-150 and pairs with
// a missing value are left out. Appends to result the fitted coefficients of
// x^5, x^4, x^3, x^2, x, the constant, x^-1 and x^-2 (magnitudes below 1e-20
// as 0), the mean of y - f(x) with its sign, and f(x) for every pair used.
// Without a usable pair it appends the start coefficients and a missing mean.
// Shows the progress "Polysim" over parent while it runs.
void PolysimFit(const Series& x, const Series& y, Series& result, TWindow* parent, const double* start);
