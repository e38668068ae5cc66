#!/usr/bin/env python3
"""Reference values of every statistic that takes values' deviations from a
mean, on data about offsets far beyond their spread (2^20 to 3.7e17, and
-2^40, with spreads from 1e-6 to 1e3): z-transforms (Z-Transformation,
ZeroMean, IF_Z-Transformation, Hexdra__, the peak events and the recurrence
measures), the t-test with Levene's test, NMSE, the KS test of normality,
Trend, the seasonal adjustment, the percentile interval with its bias
correction, the SD of weighted windows and the standardised predictors of
Cox regression. By brute force: the
doubles as stored become exact fractions; means, deviations, sums of squares
and ratios are exact, and only square roots, the t and F tails and normal
quantiles are taken with mpmath at 60 digits.

Run: python3 make_offset_deviations_reference.py > offset_deviations_reference.txt
(needs Python 3 with mpmath).

Each case holds 30 rows of four columns offset + spread u (u uniform in
[0, 1), the sum rounded to a double as stored), a code column 1, 2, 3, 1, ...
(column 5) and a condition column that is 0 in rows 13 to 15 and 1 elsewhere
(column 6). Each line: a key, then numbers; NONE marks a missing cell.
"""

import os
import random
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from exact_reference import header, ks_p, mean, mp, out, squares, t_cdf, t_upper

ROWS = 30
CASES = [
    ("p20a", 2.0 ** 20, 1e-6), ("p20b", 2.0 ** 20, 1e-2),
    ("p30a", 2.0 ** 30, 1e-6), ("p30b", 2.0 ** 30, 1.0),
    ("p45a", 2.0 ** 45, 1e-2), ("p45b", 2.0 ** 45, 10.0),
    ("p52a", 2.0 ** 52, 10.0), ("p52b", 2.0 ** 52, 1e3),
    ("e15a", 1e15, 0.1), ("e15b", 1e15, 1e2),
    ("e17a", 3.7e17, 1e2), ("e17b", 3.7e17, 1e3),
    ("m40a", -(2.0 ** 40), 1e-3), ("m40b", -(2.0 ** 40), 1.0),
]
CODES = [r % 3 + 1 for r in range(ROWS)]
CONDITION = [0 if 12 <= r <= 14 else 1 for r in range(ROWS)]
# The percentile interval's alpha, and the windows of the weighted SD.
ALPHA = Fraction(1, 8)
WIDTH = 10


def sd(xs):
    """The SD over N - 1 (over N for two values, as the statistics record
    divides)."""
    n = len(xs)
    return mpmath.sqrt(mp(squares(xs) / (n - 1 if n > 2 else n)))


def z_values(xs):
    m, s = mean(xs), sd(xs)
    return [mp(x - m) / s for x in xs]


def f_upper(df, f):
    """The upper tail of F with 1 and df degrees of freedom."""
    return mpmath.betainc(mp(df) / 2, mpmath.mpf(1) / 2, 0, mp(df) / (mp(f) + df), regularized=True)


def t_test(a, b):
    """Levene's F on the absolute deviations from the group means, then the
    pooled test (Levene's p from 0.2 on) or Welch's: F, t and df, and
    Levene's p and the two-tailed p of t."""
    n1, n2 = len(a), len(b)
    m1, m2 = mean(a), mean(b)
    d1 = [abs(x - m1) for x in a]
    d2 = [abs(x - m2) for x in b]
    z1, z2, z = mean(d1), mean(d2), mean(d1 + d2)
    within = squares(d1, z1) + squares(d2, z2)
    between = n1 * (z1 - z) ** 2 + n2 * (z2 - z) ** 2
    df = n1 + n2 - 2
    f = between / within * df
    p = f_upper(df, f)
    v1, v2 = squares(a) / (n1 - 1), squares(b) / (n2 - 1)
    if p < 0.2:
        q1, q2 = v1 / n1, v2 / n2
        q = q1 + q2
        tdf = q * q / (q2 * q2 / (n2 - 1) + q1 * q1 / (n1 - 1))
        t = mp(m1 - m2) / mpmath.sqrt(mp(q))
        two = f_upper(tdf, t * t)
    else:
        tdf = Fraction(df)
        pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / df
        t = mp(m1 - m2) / mpmath.sqrt(mp((Fraction(1, n1) + Fraction(1, n2)) * pooled))
        two = 2 * t_upper(df, t)
    return [f, t, tdf], [p, two]


def nmse(observed, predicted):
    m = mean(observed)
    return (sum(((o - p) ** 2 for o, p in zip(observed, predicted)), Fraction(0)) /
            sum(((o - m) ** 2 for o in observed), Fraction(0)))


def detrended(ys):
    """ys less their least-squares line over the 0-based row numbers."""
    ts = [Fraction(i) for i in range(len(ys))]
    mt, my = mean(ts), mean(ys)
    slope = sum(((t - mt) * (y - my) for t, y in zip(ts, ys)), Fraction(0)) / squares(ts)
    return [y - my - slope * (t - mt) for t, y in zip(ts, ys)]


def seasonally_adjusted(codes, ys):
    """ys less the mean of their season (every code here names a season that
    holds some but not all rows)."""
    means = {c: mean([y for k, y in zip(codes, ys) if k == c]) for c in set(codes)}
    return [y - means[c] for c, y in zip(codes, ys)]


def normal_quantile(p):
    return mpmath.sqrt(2) * mpmath.erfinv(2 * mp(p) - 1)


def order_statistic(s, b):
    """The order-statistic rule: the element at ceil(b) of a fractional b, the
    midpoint of the elements at b and b + 1 of a whole one; none beyond the
    last element. The corrected
    bounds come from tails that the program approximates: b must lie well
    away from a whole number for both to take the same element."""
    if isinstance(b, Fraction) and b.denominator == 1:
        return (s[int(b)] + s[int(b) + 1]) / 2
    b = mp(b)
    assert abs(b - mpmath.nint(b)) > 1e-6, b
    k = int(mpmath.ceil(b))
    return s[k] if k < len(s) else None


def percentile_interval(xs):
    """Lower and upper bounds at ALPHA, and both with the bias correction from
    the share of values not above the mean."""
    s = sorted(xs)
    n = len(s)
    m = mean(xs)
    not_above = sum(1 for x in s if x <= m)
    z0 = -normal_quantile(Fraction(not_above, n))
    za = normal_quantile(ALPHA)
    return [order_statistic(s, n * ALPHA), order_statistic(s, t_cdf(999, 2 * z0 + za) * n),
            order_statistic(s, (1 - ALPHA) * n), order_statistic(s, t_cdf(999, 2 * z0 - za) * n)]


def weighted_window_sds(xs):
    """The SD of each window of WIDTH rows, its values counted WIDTH,
    WIDTH - 1, ... times in their order."""
    result = []
    for g in range(0, len(xs) - WIDTH + 1, WIDTH):
        w = xs[g:g + WIDTH]
        weights = [WIDTH - k for k in range(WIDTH)]
        count = sum(weights)
        m = sum((k * x for k, x in zip(weights, w)), Fraction(0)) / count
        m2 = sum((k * (x - m) ** 2 for k, x in zip(weights, w)), Fraction(0))
        result.append(mpmath.sqrt(mp(m2 / (count - 1))))
    return result


def main():
    rng = random.Random(20261217)
    header(os.path.basename(__file__))
    for name, offset, spread in CASES:
        while True:
            columns = [[offset + spread * rng.random() for _ in range(ROWS)] for _ in range(4)]
            exact = [[Fraction(v) for v in c] for c in columns]
            if all(len(set(c)) > 1 for c in columns):
                break
        for c, values in enumerate(columns, start=1):
            out("%s.c%d" % (name, c), values)
        out(name + ".c5", CODES)
        out(name + ".c6", CONDITION)
        x1, x2 = exact[0], exact[1]
        for c in range(4):
            out("%s.z.c%d" % (name, c + 1), z_values(exact[c]))
        # Columns 1 and 2 one after the other: the recurrence measures take
        # 32 values at least.
        out(name + ".z.joined", z_values(x1 + x2))
        out(name + ".centred", [x - mean(x1) for x in x1])
        segments = [[r for r in range(ROWS) if CONDITION[r] == 1 and (r < 12) == first] for first in (True, False)]
        ifz = [None] * ROWS
        for rows in segments:
            for r, z in zip(rows, z_values([x1[r] for r in rows])):
                ifz[r] = z
        out(name + ".ifz", ifz)
        # Hexdra__ standardises x per code.
        zx = [None] * ROWS
        for code in (1, 2, 3):
            rows = [r for r in range(ROWS) if CODES[r] == code]
            for r, z in zip(rows, z_values([x1[r] for r in rows])):
                zx[r] = z
        out(name + ".hexdra", zx)
        statistics, tails = t_test(x1, x2)
        out(name + ".ttest.statistics", statistics)
        out(name + ".ttest.tails", tails)
        out(name + ".nmse", [nmse(x1, x2)])
        m, s = mean(x1), sd(x1)
        out(name + ".ks", [ks_p(x1, lambda x: mp(x - m) / s)])
        out(name + ".trend", detrended(x1))
        out(name + ".season", seasonally_adjusted(CODES, x1))
        out(name + ".interval", percentile_interval(x1))
        out(name + ".wsd", weighted_window_sds(x1))
        out(name + ".cox.means", [mean(x) for x in exact])
        out(name + ".cox.sds", [mpmath.sqrt(mp(squares(x) / ROWS)) for x in exact])


if __name__ == "__main__":
    main()
