#include "numeric/least_squares.h"

#include <algorithm>
#include <cmath>

#include "numeric/magnitude_scale.h"
#include "numeric/running_moments.h"
#include "numeric/stat_record.h"

namespace {

// A pivot that keeps less than this share of its diagonal element is rounding
// noise of a singular system (fewer distinct abscissas than coefficients).
constexpr double kPivotTolerance = 1e-13;

// Up to this order the normal equations alone keep the digits a double
// holds, and the fits keep the results they always gave. Above it they lose
// digits even in extended precision; corrections solved from the residuals
// of the data itself (the same equations with another right-hand side) win
// them back, each shrinking the error by the system's condition times the
// extended rounding unit.
constexpr int kLargestUncorrectedOrder = 8;
constexpr int kCorrections = 2;

using Wide = long double;

template <class Real>
inline Real& At(Real* a, int lda, int row, int col)
{
    return a[(col - 1) * lda + (row - 1)];
}

// Normal equations of order k in t = (x - centre)/scale for the criterion
// (y - yCentre)/yScale, column-major k × k, in extended precision: the
// power sums of a fit of degree 5 or 7 lose the digits that the raw
// coefficients need when they are summed in double.
void BuildNormalEquations(const double* x, const double* y, int start, int end, int k, double centre, double scale,
                          Wide yCentre, Wide yScale, std::vector<Wide>& a, std::vector<Wide>& rhs)
{
    std::vector<Wide> powerSums(static_cast<std::size_t>(2 * k - 1), 0.0L);
    rhs.assign(static_cast<std::size_t>(k), 0.0L);
    for (int i = start; i <= end; ++i) {
        const Wide t = (static_cast<Wide>(x[i]) - centre) / scale;
        const Wide v = (y[i] - yCentre) / yScale;
        Wide p = 1;
        for (int e = 0; e < 2 * k - 1; ++e) {
            powerSums[static_cast<std::size_t>(e)] += p;
            if (e < k)
                rhs[static_cast<std::size_t>(e)] += p * v;
            p *= t;
        }
    }
    a.assign(static_cast<std::size_t>(k * k), 0.0L);
    for (int j = 1; j <= k; ++j)
        for (int l = 1; l <= k; ++l)
            At(a.data(), k, j, l) = powerSums[static_cast<std::size_t>(j + l - 2)];
}

// The right-hand side of a correction to the solution b (in t, for the
// scaled criterion): the sums of t^j times the residual of each point.
void ResidualMoments(const double* x, const double* y, int start, int end, double centre, double scale,
                     Wide yCentre, Wide yScale, const std::vector<Wide>& b, std::vector<Wide>& moments)
{
    const std::size_t k = b.size();
    moments.assign(k, 0.0L);
    for (int i = start; i <= end; ++i) {
        const Wide t = (static_cast<Wide>(x[i]) - centre) / scale;
        Wide fitted = 0;
        for (std::size_t j = k; j-- > 0;)
            fitted = fitted * t + b[j];
        const Wide residual = (y[i] - yCentre) / yScale - fitted;
        Wide p = 1;
        for (std::size_t j = 0; j < k; ++j) {
            moments[j] += p * residual;
            p *= t;
        }
    }
}

int SolveGaussJordan(int k, std::vector<Wide>& a, std::vector<Wide>& rhs)
{
    for (int p = 1; p <= k; ++p) {
        const Wide d = At(a.data(), k, p, p);
        if (d == 0)
            return -1;
        for (int c = 1; c <= k; ++c)
            At(a.data(), k, p, c) /= d;
        rhs[static_cast<std::size_t>(p - 1)] /= d;
        for (int r = 1; r <= k; ++r) {
            if (r == p)
                continue;
            const Wide f = At(a.data(), k, r, p);
            for (int c = 1; c <= k; ++c)
                At(a.data(), k, r, c) -= f * At(a.data(), k, p, c);
            rhs[static_cast<std::size_t>(r - 1)] -= f * rhs[static_cast<std::size_t>(p - 1)];
        }
    }
    return 0;
}

// The square-root-free Cholesky factorisation A = L·D·Lᵀ, column by column;
// 1/d on the diagonal, multipliers above it.
template <class Real>
void SolveSymmetric(int n, Real* a, int lda, int& status, int nrhs, Real* b)
{
    if (lda < n)
        return;
    status = 0;
    std::vector<Real> diagonal(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        diagonal[static_cast<std::size_t>(i - 1)] = std::fabs(At(a, lda, i, i));
    for (int i = 1; i <= n; ++i) {
        const Real d = At(a, lda, i, i);
        if (d <= 0 || d <= static_cast<Real>(kPivotTolerance) * diagonal[static_cast<std::size_t>(i - 1)]) {
            status = -1;
            return;
        }
        At(a, lda, i, i) = 1 / d;
        for (int r = i + 1; r <= n; ++r)
            At(a, lda, i, r) = At(a, lda, r, i) / d;
        for (int c = i + 1; c <= n; ++c) {
            const Real lci = At(a, lda, i, c);
            for (int r = c; r <= n; ++r)
                At(a, lda, r, c) -= lci * At(a, lda, r, i);
        }
    }
    for (int col = 0; col < nrhs; ++col) {
        Real* rhs = b + col * lda;
        for (int i = 1; i <= n; ++i) {
            Real s = rhs[i - 1];
            for (int k = 1; k < i; ++k)
                s -= At(a, lda, k, i) * rhs[k - 1];
            rhs[i - 1] = s;
        }
        for (int i = 1; i <= n; ++i)
            rhs[i - 1] *= At(a, lda, i, i);
        for (int i = n; i >= 1; --i) {
            Real s = rhs[i - 1];
            for (int k = i + 1; k <= n; ++k)
                s -= At(a, lda, i, k) * rhs[k - 1];
            rhs[i - 1] = s;
        }
    }
}

std::vector<double> OrderEightFit(const std::vector<double>& x, const std::vector<double>& y,
                                  bool useGaussJordan)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    if (n < 1)
        return {};
    ScaledPolynomial fit;
    if (FitScaledPolynomial(x.data(), y.data(), 0, n - 1, 8, fit, useGaussJordan) != 0) {
        if (useGaussJordan)
            return {};
        std::vector<double> fallback(8, 0.0);
        fallback[0] = y[0];
        return fallback;
    }
    return fit.RawCoefficients();
}

}  // namespace

void SolveSymmetricSystem(int n, double* a, int lda, int& status, int nrhs, double* b)
{
    SolveSymmetric(n, a, lda, status, nrhs, b);
}

void LineOrExponentialFit(const double* x, const double* y, int n, double& intercept,
                          double& slope, int& status, int start, int end)
{
    const bool logarithmic = n < 0;
    const double m = std::abs(n);
    status = -1;
    const auto value = [&](int i) { return logarithmic ? std::log(y[i] <= 0.0 ? 1e-9 : y[i]) : y[i]; };
    double low = x[start], high = x[start], largestY = 0;
    for (int i = start; i <= end; ++i) {
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
        if (!logarithmic)
            largestY = std::max(largestY, std::fabs(y[i]));
    }
    // Abscissas and criterion near the ends of the doubles are taken in
    // units of powers of two, in which their squares and products stay
    // inside the doubles; the line goes back to the units of the data.
    const int xExponent = MagnitudeScale(std::max(std::fabs(low), std::fabs(high)));
    const int yExponent = MagnitudeScale(largestY);
    const auto scaled = [](double v, int e) { return e == 0 ? v : std::ldexp(v, -e); };
    // Centred on the middle of the range, which is exact for a constant x.
    const double centre = 0.5 * scaled(low, xExponent) + 0.5 * scaled(high, xExponent);
    // The criterion about its mean as well: with uneven abscissas the sum
    // of t is not 0, and a large offset of y would cancel against it.
    const double count = end - start + 1;
    double mean = 0;
    for (int i = start; i <= end; ++i)
        mean += scaled(value(i), yExponent);
    mean /= count;
    double sy = 0, stt = 0, st = 0, sty = 0;
    for (int i = start; i <= end; ++i) {
        const double t = scaled(x[i], xExponent) - centre;
        const double v = scaled(value(i), yExponent) - mean;
        sy += v;
        stt += t * t;
        st += t;
        sty += t * v;
    }
    const double c = m * stt - st * st;
    // The terms of the mean vanish when the count is abs(n), as callers pass it.
    if (!(c > 0.0)) {
        intercept = ScaledBack((sy + count * mean) / m, yExponent);
        slope = 0.0;
        return;
    }
    status = 0;
    const double b = (m * sty - sy * st) / c + mean * st * (m - count) / c;
    const double a = (stt * sy - sty * st) / c + mean * ((count * stt - st * st) / c) - b * centre;
    slope = ScaledBack(b, yExponent - xExponent);
    intercept = ScaledBack(a, yExponent);
}

int FitScaledPolynomial(const double* x, const double* y, int start, int end, int k,
                        ScaledPolynomial& fit, bool useGaussJordan)
{
    double low = x[start], high = x[start];
    for (int i = start; i <= end; ++i) {
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
    }
    fit.centre = 0.5 * low + 0.5 * high;
    fit.scale = 0.5 * high - 0.5 * low;
    fit.b.assign(static_cast<std::size_t>(k), 0.0L);
    if (!(fit.scale > 0.0) || !std::isfinite(fit.scale))
        return -1;
    // The criterion about its mean, in units of its largest deviation: a
    // series far from 0 keeps the digits of its variation.
    Wide yCentre = 0;
    for (int i = start; i <= end; ++i)
        yCentre += y[i];
    yCentre /= end - start + 1;
    Wide yScale = 0;
    for (int i = start; i <= end; ++i)
        yScale = std::max(yScale, std::fabs(y[i] - yCentre));
    if (!(yScale > 0))
        yScale = 1;
    std::vector<Wide> a, rhs;
    BuildNormalEquations(x, y, start, end, k, fit.centre, fit.scale, yCentre, yScale, a, rhs);
    const bool corrected = !useGaussJordan && k > kLargestUncorrectedOrder;
    const std::vector<Wide> normal = corrected ? a : std::vector<Wide>();
    int status = 0;
    if (useGaussJordan)
        status = SolveGaussJordan(k, a, rhs);
    else
        SolveSymmetric(k, a.data(), k, status, 1, rhs.data());
    for (int c = 0; corrected && status == 0 && c < kCorrections; ++c) {
        std::vector<Wide> moments;
        ResidualMoments(x, y, start, end, fit.centre, fit.scale, yCentre, yScale, rhs, moments);
        a = normal;
        SolveSymmetric(k, a.data(), k, status, 1, moments.data());
        for (int j = 0; j < k; ++j)
            rhs[static_cast<std::size_t>(j)] += moments[static_cast<std::size_t>(j)];
    }
    if (status != 0)
        return status;
    for (int j = 0; j < k; ++j)
        fit.b[static_cast<std::size_t>(j)] = rhs[static_cast<std::size_t>(j)] * yScale;
    fit.b[0] += yCentre;
    fit.level = yCentre;
    fit.unit = yScale;
    return 0;
}

double ScaledPolynomial::CorrelationWithCriterion(const double* x, const double* y, int start, int end) const
{
    // The constant term is left out of the fitted deviations, as r does not
    // change with a shift; the deviations of y from the level are exact in
    // extended precision where y lies near it. Products with reciprocals
    // round differently from quotients only in digits beyond a double's.
    const Wide perScale = 1 / static_cast<Wide>(scale), perUnit = 1 / unit;
    RunningMoments moments;
    for (int i = start; i <= end; ++i) {
        const Wide t = (static_cast<Wide>(x[i]) - centre) * perScale;
        Wide variation = 0;
        for (std::size_t j = b.size(); j-- > 1;)
            variation = (variation + b[j]) * t;
        moments.Add(static_cast<double>((y[i] - level) * perUnit), static_cast<double>(variation * perUnit));
    }
    if (!(moments.squaresX > 0) || !(moments.squaresY > 0))
        return kNotComputedCorrelation;
    return std::clamp(moments.products / (std::sqrt(moments.squaresX) * std::sqrt(moments.squaresY)), -1.0, 1.0);
}

double ScaledPolynomial::Evaluate(double x) const
{
    const Wide t = (static_cast<Wide>(x) - centre) / scale;
    Wide v = 0;
    for (std::size_t j = b.size(); j-- > 0;)
        v = v * t + b[j];
    return static_cast<double>(v);
}

std::vector<double> ScaledPolynomial::RawCoefficients() const
{
    // Horner in the polynomial ring: q = q·(x - centre)/scale + b_j, in
    // extended precision against the cancellation of the shifted powers.
    const std::size_t k = b.size();
    std::vector<Wide> q(k, 0.0L);
    const Wide c = centre, s = scale;
    for (std::size_t j = k; j-- > 0;) {
        for (std::size_t i = k - 1; i > 0; --i)
            q[i] = (q[i - 1] - c * q[i]) / s;
        q[0] = (-c * q[0]) / s + b[j];
    }
    // A coefficient beyond the doubles (the cube's of abscissas near 1e300)
    // is not computable.
    std::vector<double> raw(k);
    std::transform(q.begin(), q.end(), raw.begin(), InDoubles);
    return raw;
}

void LeastSquaresFit(const double* x, const double* y, int n, int k, double* coefficients,
                     int start, int end)
{
    if (k > kLargestFitOrder || n < k)
        return;
    if (k <= 2) {
        int status = 0;
        LineOrExponentialFit(x, y, n, coefficients[0], coefficients[1], status, start, end);
        return;
    }
    ScaledPolynomial fit;
    if (FitScaledPolynomial(x, y, start, end, k, fit) != 0) {
        coefficients[0] = y[0];
        std::fill(coefficients + 1, coefficients + k, 0.0);
        return;
    }
    const std::vector<double> raw = fit.RawCoefficients();
    std::copy(raw.begin(), raw.end(), coefficients);
}

std::vector<double> PolynomialNormalEquations(const std::vector<double>& x, const std::vector<double>& y)
{
    return OrderEightFit(x, y, false);
}

std::vector<double> PolynomialGaussJordan(const std::vector<double>& x, const std::vector<double>& y)
{
    return OrderEightFit(x, y, true);
}

void InterpolatingPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                             std::vector<double>& result)
{
    const std::size_t count = std::min(x.size(), y.size());
    result.assign(count, 0.0);
    if (count == 0)
        return;
    const std::size_t deg = count - 1;
    // s holds the product of (X - x_i) without its leading 1.
    std::vector<double> s(count, 0.0);
    s[deg] = -x[0];
    for (std::size_t i = 1; i <= deg; ++i) {
        for (std::size_t j = deg - i; j < deg; ++j)
            s[j] -= x[i] * s[j + 1];
        s[deg] -= x[i];
    }
    // Each point: synthetic division by (X - x_j), weighted by y_j over the derivative.
    for (std::size_t j = 0; j <= deg; ++j) {
        double phi = static_cast<double>(deg + 1);
        for (std::size_t k = deg; k >= 1; --k)
            phi = static_cast<double>(k) * s[k] + x[j] * phi;
        const double ff = y[j] / phi;
        double b = 1.0;
        for (std::size_t k = deg + 1; k-- > 0;) {
            result[k] += b * ff;
            b = s[k] + x[j] * b;
        }
    }
}
