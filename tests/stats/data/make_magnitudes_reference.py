#!/usr/bin/env python3
"""Reference values of the menu commands that sum squares or products, on
questionnaire-like data scaled to the ends of the doubles: Correlation, Rank
Correlation, Correlation with, Cross Linked Correlation, Autocorrelation,
Multiple Regression and the least-squares polynomial fit. By brute force:
the doubles as stored become exact fractions; means, deviations, sums of
squares and products, matrix inverses and ratios are exact, and only square
roots, cosines and the t and F distributions are taken with mpmath at 60
digits.

Run: python3 make_magnitudes_reference.py > magnitudes_reference.txt
(needs Python 3 with mpmath).

Each case has 25 rows of four items (columns 1 to 4, whole answers 1 to 5
times the case's magnitude). In the case "repeated" items 1 to 3 are plain
answers and item 4 is one value near the largest double in every row. The
cases "o1e8", "o2p40", "o1e15" and "o2p520" hold items about an offset far
beyond their spread (of about 20, and 2^480 about 2^520). Each line: a key, then numbers. A number beyond the doubles (above the largest,
or so close to 0 that it rounds to 0) is written BEYOND: the program must
say "not computable", or leave the cell missing where it stores a column.
NONE marks a statistic that has no value (a correlation with a constant).
"""

import os
import random
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from exact_reference import (ROWS, apart_cases, correlation, header, least_squares, magnitude_cases, mp,
                             offset_cases, out, polynomial, squares)

PAIRS = [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]
CROSS_LAGS = 7
POLYNOMIAL_ORDERS = (2, 4)


def t_two_sided(df, t):
    """P(|T| > |t|) for T with df degrees of freedom."""
    t = mp(t)
    df = mp(df)
    return mpmath.betainc(df / 2, mpmath.mpf(1) / 2, 0, df / (df + t * t), regularized=True)


def f_upper(df1, df2, f):
    """P(F > f) for F with df1 and df2 degrees of freedom."""
    f = mp(f)
    return mpmath.betainc(mpmath.mpf(df2) / 2, mpmath.mpf(df1) / 2, 0, df2 / (df2 + df1 * f), regularized=True)


def correlation_p(r, n):
    """The table's one-tailed p of r over n pairs."""
    if r is None:
        return None
    if abs(r) >= mpmath.mpf("0.99999999"):
        return mpmath.mpf(0)
    t = r * mpmath.sqrt((n - 2) / (1 - r * r))
    return t_two_sided(n - 2, t) / 2


def ranks(xs):
    """Mid-ranks of the values."""
    order = sorted(range(len(xs)), key=lambda i: xs[i])
    r = [Fraction(0)] * len(xs)
    i = 0
    while i < len(order):
        end = i
        while end < len(order) and xs[order[end]] == xs[order[i]]:
            end += 1
        for j in range(i, end):
            r[order[j]] = Fraction(i + 1 + end, 2)
        i = end
    return r


def extremes(rs):
    """Lag and value of the largest and the smallest r from lag 1 on, the
    first lag winning a tie; the next value must lie clearly apart, so that
    the program's rounding cannot pick another lag."""
    taken = [(k, r) for k, r in enumerate(rs) if k >= 1 and r is not None]
    found = []
    for sign in (1, -1):
        best = max(taken, key=lambda kr: (sign * kr[1], -kr[0]))
        for k, r in taken:
            if k != best[0] and r != best[1]:
                assert abs(r - best[1]) > mpmath.mpf("1e-9"), "near tie"
        found += [best[0], best[1]]
    return found


def regression(name, y, predictors):
    """Least squares of y on the predictors that vary (a constant one is
    left out: B 0, no SE, T or p). Intercept row B SE T p; per predictor
    beta B SE T p; then N R R^2 corrected R^2 F p(F)."""
    n = len(y)
    kept = [j for j, x in enumerate(predictors) if squares(x) != 0]
    xs = [predictors[j] for j in kept]
    k = len(xs)
    means, my, sxx, inv, b, intercept = least_squares(y, xs)
    residual = [yi - intercept - sum((bj * x[i] for bj, x in zip(b, xs)), Fraction(0)) for i, yi in enumerate(y)]
    rss = sum((e * e for e in residual), Fraction(0))
    tss = squares(y)
    df = n - k - 1
    mse = rss / df
    var0 = mse * (Fraction(1, n) + sum((means[i] * inv[i][j] * means[j] for i in range(k) for j in range(k)),
                                       Fraction(0)))
    se0 = mpmath.sqrt(mp(var0))
    t0 = mp(intercept) / se0
    out(name + ".intercept", [intercept, se0, t0, t_two_sided(df, t0)])
    for j in range(len(predictors)):
        if j not in kept:
            out(name + ".b%d" % j, [0, 0, None, None, None])
            continue
        i = kept.index(j)
        se = mpmath.sqrt(mp(mse * inv[i][i]))
        t = mp(b[i]) / se
        beta = mp(b[i]) * mpmath.sqrt(mp(sxx[i][i] / tss))
        out(name + ".b%d" % j, [beta, b[i], se, t, t_two_sided(df, t)])
    r2 = 1 - rss / tss
    f = (r2 / k) / ((1 - r2) / df)
    out(name + ".summary", [n, mpmath.sqrt(mp(r2)), r2, 1 - Fraction(n - 1, df) * (1 - r2), f, f_upper(k, df, f)])


def polynomial_fit(name, y, order, x=None):
    """The least-squares polynomial fit: its coefficients, fitted values and
    the correlation of y with them."""
    c, fitted, r = polynomial(y, order, x)
    out(name + ".coefficients", c)
    out(name + ".fitted", fitted)
    out(name + ".r", [r])


def case_statistics(name, items):
    """Every statistic of a case of four items."""
    ranked = [ranks(x) for x in items]
    for i, k in PAIRS:
        r = correlation(items[i], items[k])
        out("%s.pearson%d%d" % (name, i + 1, k + 1), [r, correlation_p(r, ROWS)])
        r = correlation(ranked[i], ranked[k])
        out("%s.rank%d%d" % (name, i + 1, k + 1), [r, correlation_p(r, ROWS)])
    # Cross linked correlation of items 1 and 2: lag k pairs item 1 at
    # j + k with item 2 at j, and the other way round.
    x, y = items[0], items[1]
    leading_x = [correlation(x[k:], y[:ROWS - k]) for k in range(CROSS_LAGS)]
    leading_y = [correlation(y[k:], x[:ROWS - k]) for k in range(CROSS_LAGS)]
    out(name + ".crossx", leading_x)
    out(name + ".crossy", leading_y)
    out(name + ".crossx.extremes", extremes(leading_x))
    out(name + ".crossy.extremes", extremes(leading_y))
    # Autocorrelation of item 1 for lags 0 .. 12.
    out(name + ".autocorrelation", [correlation(x[:ROWS - k], x[k:]) for k in range(ROWS // 2 + 1)])
    regression(name + ".regression", items[0], items[1:])
    for order in POLYNOMIAL_ORDERS:
        polynomial_fit("%s.polynomial%d" % (name, order), items[0], order)


def main():
    rng = random.Random(20260312)
    header("make_magnitudes_reference.py")
    for name, _, items in magnitude_cases(rng):
        case_statistics(name, items)

    # Multiple Regression and the polynomial fit of a criterion on
    # predictors of far apart magnitudes, one way and the other: b, its SE
    # and the coefficients of the powers lie beyond the doubles, while beta,
    # T, p, R, the intercept and the fitted values do not.
    for name, items in apart_cases(rng):
        regression(name + ".regression", items[0], items[1:])
        # The polynomial fit of item 1 on item 2.
        for order in POLYNOMIAL_ORDERS:
            polynomial_fit("%s.xpolynomial%d" % (name, order), items[0], order, items[1])

    # The same statistics about offsets far larger than the spread, and the
    # polynomial fit of item 1 on item 2, both about the offset; a seed of
    # their own leaves the lines above as they were.
    for name, _, items in offset_cases(random.Random(20261216)):
        case_statistics(name, items)
        for order in POLYNOMIAL_ORDERS:
            polynomial_fit("%s.xpolynomial%d" % (name, order), items[0], order, items[1])


if __name__ == "__main__":
    main()
