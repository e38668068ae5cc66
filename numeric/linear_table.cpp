/*
 * Brackets a value between knots and evaluates a rational function through all of them. Both
 * searches bisect a bracket lo, hi whose outer ends -1 and n are never read as knots, and compare
 * each test with the table's direction, so one loop serves both orders. They need x sorted; the
 * interpolation builds its tableau from every knot without searching.
 */
#include "numeric/linear_table.h"

#include <cmath>
#include <limits>

LinearTable::LinearTable(const double* xs, const double* ys, int count)
    : x(xs, xs + (count > 0 ? count : 0)), y(ys, ys + (count > 0 ? count : 0)), n(count > 0 ? count : 0)
{
}

int LinearTable::Locate(double v) const
{
    if (n < 2)
        return -1;
    const bool ascending = x[n - 1] >= x[0];
    int lo = -1, hi = n;
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        if ((v >= x[mid]) == ascending)
            lo = mid;
        else
            hi = mid;
    }
    // In a descending table equality fails the test, so v == x[0] would end at -1. In an ascending
    // one the last knot would give n - 1, leaving no knot j + 1.
    if (v == x[0])
        return 0;
    if (v == x[n - 1])
        return n - 2;
    return lo;
}

void LinearTable::Hunt(double v, int& j) const
{
    if (n < 2) {
        j = -1;
        return;
    }
    const bool ascending = x[n - 1] >= x[0];
    int lo = j, hi = 0;
    if (lo < 0 || lo > n - 1) {
        lo = -1;
        hi = n;
    } else {
        int step = 1;
        if ((v >= x[lo]) == ascending) {
            if (lo == n - 1) {
                j = (v == x[n - 1]) ? n - 2 : lo;
                return;
            }
            // The step doubles until v is bracketed: from j = 3 upwards the brackets are 3-4, 4-6,
            // 6-10, cut off at n.
            hi = lo + 1;
            while ((v >= x[hi]) == ascending) {
                lo = hi;
                step += step;
                hi = lo + step;
                if (hi > n - 1) {
                    hi = n;
                    break;
                }
            }
        } else {
            if (lo == 0) {
                j = -1;
                return;
            }
            hi = lo--;
            while ((v < x[lo]) == ascending) {
                hi = lo;
                step <<= 1;
                if (step >= hi) {
                    lo = -1;
                    break;
                }
                lo = hi - step;
            }
        }
    }
    while (hi - lo != 1) {
        const int mid = (hi + lo) >> 1;
        if ((v >= x[mid]) == ascending)
            lo = mid;
        else
            hi = mid;
    }
    if (v == x[n - 1])
        lo = n - 2;
    if (v == x[0])
        lo = 0;
    j = lo;
}

double LinearTable::RationalInterpolate(double v, double& err) const
{
    constexpr double kTiny = 1.6e-24;
    err = 0.0;
    if (n < 1)
        return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> c(y), d(static_cast<std::size_t>(n));
    int nearest = 0;
    double closest = std::fabs(v - x[0]);
    for (int i = 0; i < n; ++i) {
        const double h = std::fabs(v - x[i]);
        if (h == 0.0)
            return y[i];
        if (h < closest) {
            nearest = i;
            closest = h;
        }
        // Keeps neighbouring zero ordinates from making dd 0 and being taken for a pole; added to
        // an ordinate such as 1 it rounds away.
        d[i] = y[i] + kTiny;
    }
    double result = y[nearest--];
    double dy = 0.0;
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double w = c[i + 1] - d[i];
            const double h = x[i + m] - v;
            const double t = (x[i] - v) * d[i] / h;
            double dd = t - c[i + 1];
            if (dd == 0.0) {
                err = std::numeric_limits<double>::quiet_NaN();
                return err;
            }
            dd = w / dd;
            d[i] = c[i + 1] * dd;
            c[i] = t * dd;
        }
        // Steps through the tableau from the nearest knot, keeping near its middle; d also moves
        // the index down one.
        dy = (2 * (nearest + 1) < (n - m)) ? c[nearest + 1] : d[nearest--];
        result += dy;
    }
    err = dy;
    return result;
}
