#!/usr/bin/env python3
"""Reference values of the T-Test and ANOVA reports on values near the ends of
the doubles, by brute force: the doubles as stored become exact fractions,
means, sums of squares, variances and ratios are exact, and only square roots
and the incomplete beta function (for p) are taken with mpmath at 60 digits.

Run: python3 make_extremes_reference.py > extremes_reference.txt
(needs Python 3 with mpmath).

Each case has a grouping column g (levels 1, 2, 3) and values y. The T-Test
compares the values of level 1 with those of level 2, the ANOVA takes all
three levels. Each line: a key, then numbers. A number that lies beyond the
doubles (above the largest, or so close to 0 that it rounds to 0) is written
BEYOND: the report must say "not computable".
"""

import random
import sys
from fractions import Fraction

import mpmath

mpmath.mp.dps = 60

DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
# Half the smallest subnormal double: at and below it a number rounds to 0.
ROUNDS_TO_ZERO = Fraction(2) ** -1075


def beyond(q):
    a = abs(q)
    return a > Fraction(DBL_MAX) or (a != 0 and a <= ROUNDS_TO_ZERO)


def mp(q):
    if isinstance(q, Fraction):
        return mpmath.mpf(q.numerator) / q.denominator
    return q


def text(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, int):
        return str(v)
    if isinstance(v, Fraction):
        if beyond(v):
            return "BEYOND"
        v = mp(v)
    # mpf (a root or a p value)
    if v != 0 and (abs(v) > DBL_MAX or abs(v) <= mp(ROUNDS_TO_ZERO)):
        return "BEYOND"
    return mpmath.nstr(v, 20, strip_zeros=False, min_fixed=-4, max_fixed=21) if v != 0 else "0"


def out(key, values):
    print(key, " ".join(text(v) for v in values))


def sqrt(q):
    return mpmath.sqrt(mp(q))


def beta_upper(df_num, df_den, f):
    """P(F > f) for F with df_num and df_den degrees of freedom."""
    x = mp(df_den) / (mp(df_den) + mp(df_num) * mp(f))
    return mpmath.betainc(mp(df_den) / 2, mp(df_num) / 2, 0, x, regularized=True)


def mean(xs):
    return sum(xs, Fraction(0)) / len(xs)


def squares(xs, m):
    return sum(((x - m) ** 2 for x in xs), Fraction(0))


def median(xs):
    s = sorted(xs)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


def two_samples(key, a, b):
    n1, n2 = len(a), len(b)
    m1, m2 = mean(a), mean(b)
    ss1, ss2 = squares(a, m1), squares(b, m2)
    v1, v2 = ss1 / (n1 - 1), ss2 / (n2 - 1)
    out(key + ".n", [n1, n2])
    out(key + ".mean", [m1, m2])
    out(key + ".sd", [sqrt(v1), sqrt(v2)])
    # Levene's F on absolute deviations from the group means.
    z1 = [abs(x - m1) for x in a]
    z2 = [abs(x - m2) for x in b]
    zm1, zm2, zm = mean(z1), mean(z2), mean(z1 + z2)
    between = n1 * (zm1 - zm) ** 2 + n2 * (zm2 - zm) ** 2
    within = squares(z1, zm1) + squares(z2, zm2)
    df = n1 + n2 - 2
    levene = between / within * df
    levene_p = beta_upper(1, df, levene)
    out(key + ".levene", [levene, levene_p])
    unequal = levene_p < mpmath.mpf("0.2")
    out(key + ".unequal", [1 if unequal else 0])
    pooled = (ss1 + ss2) / df
    standard_error_squared = (Fraction(1, n1) + Fraction(1, n2)) * pooled
    out(key + ".pooled", [sqrt(standard_error_squared), sqrt(pooled)])
    diff = m1 - m2
    if unequal:
        q1, q2 = v1 / n1, v2 / n2
        q = q1 + q2
        t_df = q * q / (q2 * q2 / (n2 - 1) + q1 * q1 / (n1 - 1))
        t_squared = diff * diff / q
        t = mpmath.sign(mp(diff)) * sqrt(t_squared)
        p2 = beta_upper(1, t_df, t_squared)
        p1 = p2 / 2
    else:
        t_df = Fraction(df)
        t_squared = diff * diff / standard_error_squared
        t = mpmath.sign(mp(diff)) * sqrt(t_squared)
        p1 = beta_upper(1, t_df, t_squared) / 2
        p2 = 2 * p1
    out(key + ".t", [t, t_df, p1, p2])
    effect = t_squared / (t_squared + n1 + n2 - 2)
    out(key + ".effect", [effect, sqrt(effect)])


def anova(key, g, y):
    levels = sorted(set(g))
    groups = [[v for gv, v in zip(g, y) if gv == level] for level in levels]
    n, k = len(y), len(levels)
    grand = mean(y)
    between_ss = Fraction(0)
    within_ss = Fraction(0)
    for level, xs in zip(levels, groups):
        m = mean(xs)
        ss = squares(xs, m)
        between_ss += len(xs) * (m - grand) ** 2
        within_ss += ss
        out(key + ".level%d" % level, [level, m, sqrt(ss / (len(xs) - 1)), len(xs), 0, median(xs), min(xs), max(xs)])
    total_ss = squares(y, grand)
    between_v, within_v, total_v = between_ss / (k - 1), within_ss / (n - k), total_ss / (n - 1)
    f = between_v / within_v
    out(key + ".anova", [n, k, between_v, within_v, total_v, between_ss, k - 1, f, beta_upper(k - 1, n - k, f),
                         within_ss, n - k, total_ss, n - 1, 100 * between_ss / total_ss])


# Per level: sizes, then values as scale * (centre + shift + spread * u),
# u uniform in -1..1.
CASES = [
    # Near the largest double; level 2 spreads wider than level 1.
    ("huge", 1.5e308, 1.0, [(30, 0.0, 0.08), (28, 0.03, 0.12), (26, -0.02, 0.1)]),
    # The same below 0, with similar spreads.
    ("negative", -1.5e308, 1.0, [(30, 0.0, 0.1), (29, -0.035, 0.1), (25, 0.02, 0.09)]),
    # Both signs, up to 1.6e308 either way.
    ("mixed", 1.6e308, 0.0, [(30, 0.1, 0.9), (28, -0.3, 0.7), (27, 0.35, 0.6)]),
    # Near the smallest normal double, some values below it (subnormal).
    ("tiny", DBL_MIN, 1.2, [(30, 0.0, 0.5), (29, 0.25, 0.5), (26, -0.1, 0.3)]),
]


def main():
    rng = random.Random(20240613)
    print("# made by make_extremes_reference.py with Python %s and mpmath %s"
          % (sys.version.split()[0], mpmath.__version__))
    for name, scale, centre, levels in CASES:
        g, y = [], []
        for level, (size, shift, spread) in enumerate(levels, start=1):
            for _ in range(size):
                v = scale * (centre + shift + spread * rng.uniform(-1, 1))
                assert abs(v) <= DBL_MAX and v != 0
                g.append(level)
                y.append(v)
        # Rows of the levels interleaved, as measured cases come.
        order = list(range(len(y)))
        rng.shuffle(order)
        g = [g[i] for i in order]
        y = [y[i] for i in order]
        out(name + ".g", g)
        out(name + ".y", y)
        exact = [Fraction(v) for v in y]
        two_samples(name, [v for gv, v in zip(g, exact) if gv == 1], [v for gv, v in zip(g, exact) if gv == 2])
        anova(name, g, exact)


if __name__ == "__main__":
    main()
