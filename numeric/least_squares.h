#pragma once
// Least-squares polynomial fits in the style of classic numerical code:
// 1-based column-major matrices, a status word (0 solved, -1 not solved) and
// coefficients a0 first. The polynomial fits solve their normal equations on
// abscissas centred and scaled to [-1, 1], with the criterion centred and
// scaled as well, in extended precision (above order 8 corrected from the
// residuals of the data), and give back the coefficients of the polynomial
// in x itself, so that long series (x up to 1e6), series far from 0 and
// orders up to 20 stay accurate.

#include <vector>

inline constexpr int kLargestFitOrder = 20;

// Solves A·X = B for a symmetric positive-definite n × n matrix (column-major,
// leading dimension lda, only the lower triangle read) by the square-root-free
// Cholesky factorisation; X overwrites the nrhs columns of B. status -1 when a
// pivot is not above 0 or is lost in rounding against its diagonal element.
void SolveSymmetricSystem(int n, double* a, int lda, int& status, int nrhs, double* b);

// Line y = intercept + slope·x over the elements start..end (count abs(n));
// a negative n fits ln y instead (y <= 0 taken as 1e-9). Without variance of x
// the intercept is the mean of y, the slope 0 and status -1.
void LineOrExponentialFit(const double* x, const double* y, int n, double& intercept,
                          double& slope, int& status, int start, int end);

// Polynomial of order k (k coefficients) over the elements start..end; k <= 2 is
// the line fit. k above 20 or n below k leave the coefficients untouched; a
// singular system gives a0 = y[0] and 0 for the others.
void LeastSquaresFit(const double* x, const double* y, int n, int k, double* coefficients,
                     int start, int end);

// The fit of order 8 over the common length of x and y; empty when nothing is usable.
std::vector<double> PolynomialNormalEquations(const std::vector<double>& x,
                                              const std::vector<double>& y);

// The same order-8 fit solved by Gauss-Jordan elimination without pivoting;
// a zero diagonal element ends it with an empty result.
std::vector<double> PolynomialGaussJordan(const std::vector<double>& x, const std::vector<double>& y);

// Coefficients (a0 first) of the polynomial of degree N - 1 through the N points.
void InterpolatingPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                             std::vector<double>& result);

// A fitted polynomial kept in the variable t = (x - centre)/scale, in which it
// was solved; Evaluate works in that variable for accurate fitted values.
struct ScaledPolynomial {
    double centre = 0.0;
    double scale = 1.0;
    std::vector<long double> b;  // coefficients of t^0, t^1, ..., in extended precision
    // The criterion's mean and largest deviation from it, about and in
    // units of which the fit was solved.
    long double level = 0.0L;
    long double unit = 1.0L;

    double Evaluate(double x) const;
    // Coefficients of the same polynomial in powers of x.
    std::vector<double> RawCoefficients() const;
    // r of y against the fitted values over the elements start..end, or
    // kNotComputedCorrelation where either has no spread. Both are taken
    // as deviations from the level in its unit: fitted values rounded to
    // doubles far from 0 (1e15 with a spread of 20) would lose the digits
    // of their spread.
    double CorrelationWithCriterion(const double* x, const double* y, int start, int end) const;
};

// Least squares of order k over the elements start..end of x and y into fit.
// useGaussJordan picks the elimination of PolynomialGaussJordan. Returns the status.
int FitScaledPolynomial(const double* x, const double* y, int start, int end, int k,
                        ScaledPolynomial& fit, bool useGaussJordan = false);
