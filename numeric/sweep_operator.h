#pragma once
// The sweep operator on a square matrix stored row by row, in any floating
// type: Matrix sweeps doubles, the regression dialog sweeps its scaled
// cross products in long double.

#include <cmath>
#include <cstddef>

// A pivot whose magnitude is no more than this share of its diagonal element
// as the matrix came in counts as zero. For a cross-product matrix that
// element is the squared length of the variable's column, so the bound
// follows the variable's own units: a predictor measured around 1e-5 is
// swept like one around 1e5, while a constant or an exact combination of
// earlier columns (a pivot of rounding noise) is still left out.
inline constexpr double kRelativePivotBound = 1e-8;

// Sweeps pivot p (0-based) of the order x order matrix a in place. A pivot
// at or below `bound` in magnitude sets row p and column p to zero instead,
// which gives a generalised inverse of a singular symmetric matrix. Returns
// whether the pivot was swept.
template <class Real>
bool SweepPivot(Real* a, int order, int p, Real bound)
{
    const auto at = [a, order](int i, int j) -> Real& {
        return a[static_cast<std::size_t>(i) * static_cast<std::size_t>(order) + static_cast<std::size_t>(j)];
    };
    const Real d = at(p, p);
    if (std::fabs(d) <= bound) {
        for (int k = 0; k < order; ++k) {
            at(p, k) = 0;
            at(k, p) = 0;
        }
        return false;
    }
    at(p, p) = 1 / d;
    for (int k = 0; k < order; ++k)
        if (k != p)
            at(k, p) = -at(k, p) / d;
    for (int i = 0; i < order; ++i)
        if (i != p)
            at(p, i) = at(p, i) / d;
    for (int l = 0; l < order; ++l) {
        if (l == p)
            continue;
        const Real lp = at(l, p);
        for (int m = 0; m < order; ++m)
            if (m != p)
                at(l, m) = at(l, m) + lp * at(p, m) * d;
    }
    return true;
}

// The bound for pivot p, taken before the first pivot is swept: the
// diagonal element then is the column's own scale.
template <class Real>
Real PivotBound(const Real* a, int order, int p)
{
    return static_cast<Real>(kRelativePivotBound) *
           std::fabs(a[static_cast<std::size_t>(p) * static_cast<std::size_t>(order) + static_cast<std::size_t>(p)]);
}
