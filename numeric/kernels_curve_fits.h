#pragma once
// Polynomial fits of the series workspace: fitted values with r and the
// coefficients, the fit written into the report, and the simplex search.

#include "numeric/series.h"

class TOutput;
namespace platform {
class Window;
}

class CurveFitKernels {
public:
    // Least squares of order k (k coefficients, up to 20) over the valid pairs;
    // appends a fitted value per element of x (missing where x is missing), then
    // r of y against them, then a0 .. a(k-1). A degenerate fit, an order below 2
    // or above 20 shows "An error occured. Order of polynom has to be set down."
    // and leaves the result empty.
    static void FitPolynomial(const Series& x, const Series& y, Series& result, int order);
    // Fits order clamp(order, 2, 8) and writes it to the report (table flag: one
    // row of tab-separated numbers); copies the coefficients into coefficients
    // unless it is null.
    // An empty x becomes 1..N.
    static void PolynomialFitReport(Series& x, const Series& y, TOutput& report, int tableFlag, int order,
                                    double* coefficients);
    // The simplex search of PolysimFit when both series have values.
    static void RunPolysimFit(const Series& x, const Series& y, Series& result, const double* coefficients,
                              platform::Window* parent = nullptr);
};
