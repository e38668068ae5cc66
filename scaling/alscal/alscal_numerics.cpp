/*
 * Small dense linear algebra in single precision storage, with most sums taken in double.
 * AlscalEigenVectors finds the leading eigenvectors of a large symmetric matrix by repeated
 * multiplication, and in each sweep hands a small projected matrix to AlscalJacobi. AlscalInvert
 * and QuarticMinimum stand apart from that path: one inverts a small matrix in place, the other
 * finds the lowest point of a quartic from the coefficients of its derivative. Matrices are stored
 * column after column with an explicit leading dimension, and results overwrite the arguments.
 */
#include "scaling/alscal/alscal_numerics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

namespace {

inline float& At(float* a, int ld, int i, int j) { return a[static_cast<long long>(j - 1) * ld + (i - 1)]; }

constexpr int kJacobiSweeps = 100;

void UnitColumns2(float* M, float* lambda, int m, float l1, float l2)
{
    At(M, m, 1, 1) = 1;
    At(M, m, 2, 1) = 0;
    At(M, m, 1, 2) = 0;
    At(M, m, 2, 2) = 1;
    lambda[0] = l1;
    lambda[1] = l2;
}

}  // namespace

// Replaces the leading e x e part of the symmetric M by its eigenvectors, as columns, and fills
// lambda, largest first. Sizes 1 and 2 have closed forms. Larger ones rotate pairs of columns
// until all are orthogonal; the columns are then multiples of the eigenvectors, and their lengths
// are the magnitudes of the eigenvalues, so lambda is not negative there.
void AlscalJacobi(float* M, float* lambda, int e, int m)
{
    for (int j = 1; j <= e; ++j)
        for (int i = 1; i <= e; ++i)
            if (!std::isfinite(At(M, m, i, j))) {
                alscal_io::Line("(/,' ALSCAL FATAL ERROR:  EIGENVALUES OF A MATRIX THAT IS NOT FINITE.',/,"
                                "8X,'COMPUTATIONS TERMINATED.')")
                    .Twice();
                throw AlscalAbort("matrix not finite");
            }
    if (e == 1) {
        lambda[0] = At(M, m, 1, 1);
        At(M, m, 1, 1) = 1;
        return;
    }
    if (e == 2) {
        const float a = At(M, m, 1, 1), b = At(M, m, 1, 2), c = At(M, m, 2, 1), d = At(M, m, 2, 2);
        const float h = a + d;
        float disc = h * h - 4 * (a * d - b * c);
        // For a symmetric matrix the discriminant is (a - d)^2 + 4 b^2, so a value below zero can
        // only be rounding.
        if (disc < 0)
            disc = 0;
        const float l1 = (h + std::sqrt(disc)) / 2;
        const float l2 = h - l1;
        if (b == 0) {
            // Diagonal: the closed form would divide by zero.
            if (a >= d)
                UnitColumns2(M, lambda, m, a, d);
            else {
                UnitColumns2(M, lambda, m, d, a);
                // The larger value is d, so the unit columns change places to keep each vector
                // beside its eigenvalue.
                std::swap(At(M, m, 1, 1), At(M, m, 1, 2));
                std::swap(At(M, m, 2, 1), At(M, m, 2, 2));
            }
            return;
        }
        // The closed form's columns (M(1, 2), lambda - M(1, 1)); when that is
        // nearly zero (close eigenvalues) the other row of M - lambda I gives
        // the direction, and a second column parallel to the first is
        // replaced by its perpendicular.
        auto column = [&](float l, float& x, float& y) {
            x = b;
            y = l - a;
            const float ox = l - d, oy = c;
            if (ox * ox + oy * oy > 16 * (x * x + y * y)) {
                x = ox;
                y = oy;
            }
            const float len = std::sqrt(x * x + y * y);
            if (len > 0) {
                x /= len;
                y /= len;
            }
        };
        float x1, y1, x2, y2;
        column(l1, x1, y1);
        column(l2, x2, y2);
        // Eigenvectors of a symmetric matrix are perpendicular, so unit columns with a product
        // near 1 or -1 have collapsed onto one direction.
        if (std::fabs(x1 * x2 + y1 * y2) > 0.5f) {
            x2 = -y1;
            y2 = x1;
        }
        At(M, m, 1, 1) = x1;
        At(M, m, 2, 1) = y1;
        At(M, m, 1, 2) = x2;
        At(M, m, 2, 2) = y2;
        lambda[0] = l1;
        lambda[1] = l2;
        return;
    }
    double total = 0;
    for (int j = 1; j <= e; ++j)
        for (int i = 1; i <= e; ++i)
            total += static_cast<double>(At(M, m, i, j)) * At(M, m, i, j);
    const float threshold = static_cast<float>(1e-6 * total / e);
    const int pairs = e * (e - 1) / 2;
    // Counts the pairs in a row that needed no rotation. Each rotation resets it, since it changes
    // columns already checked, so the loop ends only after every pair has passed since the last
    // change.
    int done = 0;
    for (int sweep = 0; sweep < kJacobiSweeps && done < pairs; ++sweep) {
        for (int i = 1; i < e && done < pairs; ++i) {
            for (int j = i + 1; j <= e && done < pairs; ++j) {
                double p = 0, q = 0;
                for (int k = 1; k <= e; ++k) {
                    const double u = At(M, m, k, i), w = At(M, m, k, j);
                    p += u * u - w * w;
                    q += u * w;
                }
                const float pf = static_cast<float>(p), qf = static_cast<float>(q);
                const float v = std::sqrt(pf * pf + 4 * qf * qf);
                // A pair passes when it is nearly orthogonal and the longer column comes first.
                // With v = 0 the columns are orthogonal and equally long, and the rotation would
                // divide by zero.
                if ((std::fabs(2 * qf) < threshold && pf >= 0) || v == 0) {
                    ++done;
                    continue;
                }
                float cs = std::sqrt((1 + std::fabs(pf) / v) / 2);
                float sn = qf / (v * cs);
                // Exchanging the two brings the longer column to the front. Orthogonal columns of
                // squared lengths 1 and 4 give pf = -3, cs = 1 and sn = 0; after the swap, column
                // i takes the longer one.
                if (pf < 0)
                    std::swap(cs, sn);
                for (int k = 1; k <= e; ++k) {
                    const float u = At(M, m, k, i), w = At(M, m, k, j);
                    At(M, m, k, i) = u * cs + w * sn;
                    At(M, m, k, j) = -u * sn + w * cs;
                }
                done = 0;
            }
        }
    }
    for (int k = 1; k <= e; ++k) {
        double s = 0;
        for (int i = 1; i <= e; ++i)
            s += static_cast<double>(At(M, m, i, k)) * At(M, m, i, k);
        const float len = static_cast<float>(std::sqrt(s));
        lambda[k - 1] = len;
        if (len > 0)
            for (int i = 1; i <= e; ++i)
                At(M, m, i, k) /= len;
    }
}

// Subspace iteration for e vectors of the n x n matrix A: multiply, rotate by the small
// eigenproblem, make orthonormal, and repeat until the vectors settle or 30 sweeps are done. V
// holds the start unless startFlag is 1, and the result on return. The table of usable columns is
// indexed from 1, which limits e to 63. A stop during the first sweep leaves lambda as the caller
// passed it.
void AlscalEigenVectors(const float* A, float* V, float* Y, int n, int e, float* M, float* W, float* lambda,
                        int startFlag, int m)
{
    if (startFlag == 1)
        for (int j = 1; j <= e; ++j)
            for (int i = 1; i <= n; ++i)
                At(V, n, i, j) = i == j ? 1.0f : 0.0f;
    std::vector<double> acc(static_cast<std::size_t>(n), 0.0);
    for (int sweep = 1; sweep <= 30; ++sweep) {
        // Y = A V
        for (int j = 1; j <= e; ++j) {
            for (int i = 1; i <= n; ++i)
                At(Y, n, i, j) = 0;
        }
        for (int j = 1; j <= e; ++j) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (int k = 1; k <= n; ++k) {
                // The product passes over the whole matrix: Stop is heard
                // after each of its columns, the first sweep's too, and the
                // vectors of the last whole sweep stand.
                if (AlscalStopAsked(0, gAlscal.maxit))
                    return;
                const double v = At(V, n, k, j);
                // Starting from unit vectors, this reduces each product of the first sweep to a
                // single column of A.
                if (v == 0)
                    continue;
                const float* col = A + static_cast<long long>(k - 1) * n;
                for (int i = 0; i < n; ++i)
                    acc[static_cast<std::size_t>(i)] += static_cast<double>(col[i]) * v;
            }
            for (int i = 1; i <= n; ++i)
                At(Y, n, i, j) = static_cast<float>(acc[static_cast<std::size_t>(i - 1)]);
        }
        // M = V'Y
        for (int a = 1; a <= e; ++a)
            for (int b = 1; b <= e; ++b) {
                double s = 0;
                for (int i = 1; i <= n; ++i)
                    s += static_cast<double>(At(V, n, i, a)) * At(Y, n, i, b);
                At(M, m, a, b) = static_cast<float>(s);
            }
        AlscalJacobi(M, lambda, e, m);
        // W = Y M
        for (int b = 1; b <= e; ++b)
            for (int i = 1; i <= n; ++i) {
                double s = 0;
                for (int a = 1; a <= e; ++a)
                    s += static_cast<double>(At(Y, n, i, a)) * At(M, m, a, b);
                At(W, n, i, b) = static_cast<float>(s);
            }
        // C = W'W in M's storage, then its Cholesky factor (upper, C = U'U).
        for (int a = 1; a <= e; ++a)
            for (int b = 1; b <= e; ++b) {
                double s = 0;
                for (int i = 1; i <= n; ++i)
                    s += static_cast<double>(At(W, n, i, a)) * At(W, n, i, b);
                At(M, m, a, b) = static_cast<float>(s);
            }
        // A column whose pivot is not positive stays out of the factor: its
        // vector depends on the earlier ones, and it is set to zero rather
        // than divided by that pivot.
        std::array<bool, 64> usable{};
        for (int k = 1; k <= e; ++k) {
            double d = At(M, m, k, k);
            for (int l = 1; l < k; ++l)
                if (usable[static_cast<std::size_t>(l)])
                    d -= static_cast<double>(At(M, m, l, k)) * At(M, m, l, k);
            // Here d is the squared length left in column k once the earlier vectors are taken
            // out. The diagonal cell still holds the full squared length, as the pivot is stored
            // only below.
            usable[static_cast<std::size_t>(k)] = d > 1e-12 * std::max(1.0, static_cast<double>(At(M, m, k, k)));
            if (!usable[static_cast<std::size_t>(k)]) {
                for (int j = k; j <= e; ++j)
                    At(M, m, k, j) = 0;
                continue;
            }
            const double piv = std::sqrt(d);
            At(M, m, k, k) = static_cast<float>(piv);
            for (int j = k + 1; j <= e; ++j) {
                double s = At(M, m, k, j);
                for (int l = 1; l < k; ++l)
                    if (usable[static_cast<std::size_t>(l)])
                        s -= static_cast<double>(At(M, m, l, k)) * At(M, m, l, j);
                At(M, m, k, j) = static_cast<float>(s / piv);
            }
        }
        // Inverse of the triangular factor, in place (upper triangle).
        for (int k = e; k >= 1; --k) {
            if (!usable[static_cast<std::size_t>(k)])
                continue;
            const double dk = 1.0 / At(M, m, k, k);
            for (int j = e; j > k; --j) {
                double s = 0;
                for (int l = k + 1; l <= j; ++l)
                    if (usable[static_cast<std::size_t>(l)])
                        s += static_cast<double>(At(M, m, k, l)) * At(M, m, l, j);
                At(M, m, k, j) = static_cast<float>(-s * dk);
            }
            At(M, m, k, k) = static_cast<float>(dk);
        }
        // Y takes W; W = Y U^-1.
        for (int b = 1; b <= e; ++b)
            for (int i = 1; i <= n; ++i)
                At(Y, n, i, b) = At(W, n, i, b);
        for (int b = 1; b <= e; ++b)
            for (int i = 1; i <= n; ++i) {
                double s = 0;
                if (usable[static_cast<std::size_t>(b)])
                    for (int a = 1; a <= b; ++a)
                        if (usable[static_cast<std::size_t>(a)])
                            s += static_cast<double>(At(Y, n, i, a)) * At(M, m, a, b);
                At(W, n, i, b) = static_cast<float>(s);
            }
        for (int b = 1; b <= e; ++b)
            if (!usable[static_cast<std::size_t>(b)])
                lambda[b - 1] = 0;
        // Only the first e - 1 vectors decide whether another sweep follows; the last is carried
        // along untested.
        bool moved = false;
        for (int b = 1; b < e && !moved; ++b)
            for (int i = 1; i <= n; ++i)
                if (std::fabs(At(W, n, i, b) - At(V, n, i, b)) > 1e-5f) {
                    moved = true;
                    break;
                }
        for (int b = 1; b <= e; ++b)
            for (int i = 1; i <= n; ++i)
                At(V, n, i, b) = At(W, n, i, b);
        if (!moved)
            return;
    }
}

// Inverts the n x n matrix in place and returns false, after a message, when a pivot or
// determinant is not above 1e-20 in size or n exceeds 64. After a failure with n above 2 the
// matrix may hold a half-finished elimination, so callers must not use it.
bool AlscalInvert(float* a, int n, int ld)
{
    auto singular = [] {
        alscal_io::Line("(/,' ALSCAL FATAL ERROR:  INVERSE OF A SINGULAR MATRIX ATTEMPED.')").Twice();
        return false;
    };
    if (n == 1) {
        // Written as a negated comparison so that a NaN counts as singular too.
        if (!(std::fabs(a[0]) > 1e-20f))
            return singular();
        a[0] = 1 / a[0];
        return true;
    }
    if (n == 2) {
        const float p = At(a, ld, 1, 1), q = At(a, ld, 1, 2), r = At(a, ld, 2, 1), s = At(a, ld, 2, 2);
        const float det = p * s - q * r;
        if (!(std::fabs(det) > 1e-20f))
            return singular();
        At(a, ld, 1, 1) = s / det;
        At(a, ld, 1, 2) = -q / det;
        At(a, ld, 2, 1) = -r / det;
        At(a, ld, 2, 2) = p / det;
        return true;
    }
    if (n > 64)
        return singular();
    // Packed copy at leading dimension n; the caller's rows beyond n stay.
    std::array<float, 64 * 64> packed;
    float* const caller = a;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            packed[static_cast<std::size_t>(j * n + i)] = caller[static_cast<long long>(j) * ld + i];
    a = packed.data();
    std::array<int, 64> pivoted{}, rowOf{}, colOf{};
    bool ok = true;
    for (int step = 0; step < n; ++step) {
        float big = 0;
        int prow = -1, pcol = -1;
        // The pivot is the largest cell among rows and columns not yet used. The row exchange
        // below puts it on the diagonal, so one table of flags serves both rows and columns.
        for (int i = 0; i < n; ++i) {
            if (pivoted[static_cast<std::size_t>(i)])
                continue;
            for (int j = 0; j < n; ++j)
                if (!pivoted[static_cast<std::size_t>(j)] && std::fabs(a[j * n + i]) > big) {
                    big = std::fabs(a[j * n + i]);
                    prow = i;
                    pcol = j;
                }
        }
        if (!(big > 1e-20f)) {
            ok = false;
            break;
        }
        pivoted[static_cast<std::size_t>(pcol)] = 1;
        if (prow != pcol)
            for (int j = 0; j < n; ++j)
                std::swap(a[j * n + prow], a[j * n + pcol]);
        rowOf[static_cast<std::size_t>(step)] = prow;
        colOf[static_cast<std::size_t>(step)] = pcol;
        const float inv = 1 / a[pcol * n + pcol];
        // The inverse grows in the place of the matrix: the pivot's column would become a unit
        // column, so its cells are reused. A pivot of 4 becomes 1 and then 0.25.
        a[pcol * n + pcol] = 1;
        for (int j = 0; j < n; ++j)
            a[j * n + pcol] *= inv;
        for (int i = 0; i < n; ++i) {
            if (i == pcol)
                continue;
            // The multiplier must be saved before its cell is cleared to receive a part of the
            // inverse.
            const float f = a[pcol * n + i];
            a[pcol * n + i] = 0;
            for (int j = 0; j < n; ++j)
                a[j * n + i] -= a[j * n + pcol] * f;
        }
    }
    // Exchanging rows of a matrix exchanges columns of its inverse, so the swaps are undone on
    // columns, the last one first.
    if (ok)
        for (int step = n - 1; step >= 0; --step) {
            const int r = rowOf[static_cast<std::size_t>(step)], c = colOf[static_cast<std::size_t>(step)];
            if (r != c)
                for (int i = 0; i < n; ++i)
                    std::swap(a[r * n + i], a[c * n + i]);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            caller[static_cast<long long>(j) * ld + i] = packed[static_cast<std::size_t>(j * n + i)];
    if (!ok)
        return singular();
    return true;
}

// Returns the x that minimises x^4/4 + a2 x^3/3 + a1 x^2/2 + a0 x, by solving the cubic x^3 + a2
// x^2 + a1 x + a0 = 0. Substituting x = t - a2/3 leaves t^3 + p t + q = 0, and the sign of disc
// tells how many real roots there are.
float QuarticMinimum(float a2, float a1, float a0)
{
    const float p = (3 * a1 - a2 * a2) / 3;
    const float q = (2 * a2 * a2 * a2 - 9 * a2 * a1) / 27 + a0;
    const float disc = q * q / 4 + p * p * p / 27;
    auto f = [&](double x) { return x * x * x * x / 4 + a2 * x * x * x / 3 + a1 * x * x / 2 + a0 * x; };
    // One real root, which is the minimum; if disc is zero, a further double root is only a point
    // of inflection. The cube roots take their sign separately because pow gives NaN for a
    // negative base with a fractional exponent.
    if (disc >= 0) {
        const double sd = std::sqrt(static_cast<double>(disc));
        const double u = sd - q / 2.0, v = -sd - q / 2.0;
        const double x = std::copysign(std::pow(std::fabs(u), 1.0 / 3.0), u) +
                         std::copysign(std::pow(std::fabs(v), 1.0 / 3.0), v) - a2 / 3.0;
        return static_cast<float>(x);
    }
    const double m = 2 * std::sqrt(-p / 3.0);
    // Rounding can push the argument just past 1 when disc is barely negative.
    const double arg = std::clamp(-q / (2 * std::sqrt(-static_cast<double>(p) * p * p / 27)), -1.0, 1.0);
    const double theta = std::acos(arg) / 3;
    const double c1 = std::cos(theta), c2 = std::cos(theta + 4.1887903), c3 = std::cos(theta + 2.0943952);
    // Of three real roots the middle one is a local maximum, so only the outer two are compared.
    // For a2 = -1, a1 = -2 and a0 = 0 the roots are -1, 0 and 2; the quartic is about -0.42 at -1
    // and -2.67 at 2, so 2 is returned.
    const double low = m * std::min({c1, c2, c3}) - a2 / 3.0;
    const double high = m * std::max({c1, c2, c3}) - a2 / 3.0;
    return static_cast<float>(f(high) < f(low) ? high : low);
}
