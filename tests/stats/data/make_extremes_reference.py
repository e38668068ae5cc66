#!/usr/bin/env python3
"""Reference values of the statistics reports on values near the ends of the
doubles (T-Test, ANOVA, Paired Samples T-Test, the KS test for normality and
the descriptive statistics), by brute force: the doubles as stored become
exact fractions, means, differences, sums of squares, variances and ratios are
exact, and only square roots, exponentials and the incomplete beta function
(for p and the t distribution) are taken with mpmath at 60 digits.

Run: python3 make_extremes_reference.py > extremes_reference.txt
(needs Python 3 with mpmath).

Each case has a grouping column g (levels 1, 2, 3) and values y. The T-Test
compares the values of level 1 with those of level 2, the ANOVA takes all
three levels, the KS test and the descriptive statistics take y as one
column. The paired cases have two columns x and y of pairs. Each line: a key,
then numbers. A number that lies beyond the doubles (above the largest, or so
close to 0 that it rounds to 0) is written BEYOND: the report must say
"not computable".
"""

import os
import random
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from exact_reference import DBL_MAX, header, ks_p, mean, mp, out, squares, t_upper

DBL_MIN = sys.float_info.min


def sqrt(q):
    return mpmath.sqrt(mp(q))


def beta_upper(df_num, df_den, f):
    """P(F > f) for F with df_num and df_den degrees of freedom."""
    x = mp(df_den) / (mp(df_den) + mp(df_num) * mp(f))
    return mpmath.betainc(mp(df_den) / 2, mp(df_num) / 2, 0, x, regularized=True)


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


def signed_root(sign_of, square):
    """The root of an exact square with the sign of sign_of."""
    return mpmath.sign(mp(sign_of)) * sqrt(square)


def paired(key, x, y):
    """The paired t-test: the differences' mean and SD, t with N - 1 df and
    the upper tail of |t| (and twice it), r of the pairs with the upper tail of
    its t with N - 2 df, and the 95% interval of Cohen's d of the raw scores
    as the program defines it (d = AM/SD * sqrt(2 (1 - r)), half width
    1.95996 * sqrt(d^2 / (2 (N - 1)) + 2 (1 - r) / N))."""
    d = [a - b for a, b in zip(x, y)]
    n = len(d)
    m = mean(d)
    v = squares(d, m) / (n - 1)
    out(key + ".differences", [m, sqrt(v), n])
    t_squared = m * m * n / v
    t = signed_root(m, t_squared)
    p1 = t_upper(n - 1, t)
    out(key + ".t", [t, n - 1, p1, 2 * p1])
    mx, my = mean(x), mean(y)
    sxy = sum(((a - mx) * (b - my) for a, b in zip(x, y)), Fraction(0))
    r_squared = sxy * sxy / (squares(x, mx) * squares(y, my))
    r = signed_root(sxy, r_squared)
    assert r_squared < Fraction(99999999, 100000000) ** 2
    p_r = t_upper(n - 2, sqrt(r_squared * (n - 2) / (1 - r_squared)))
    out(key + ".r", [r, p_r])
    effect = mp(m) / sqrt(v) * mpmath.sqrt(2 * (1 - r))
    half = mpmath.mpf("1.95996") * mpmath.sqrt(effect ** 2 / (2 * (n - 1)) + 2 * (1 - r) / n)
    out(key + ".d", [effect - half, effect + half])


def ks_normality(key, values):
    """AM, SD, N and the program's KS p at (x - AM) / SD."""
    n = len(values)
    m = mean(values)
    sd = sqrt(squares(values, m) / (n - 1))
    out(key + ".ks", [m, sd, n, ks_p(values, lambda x: (mp(x) - mp(m)) / sd)])


def interpolated(sorted_values, q):
    """The value at position (N + 1) q of the ascending values, between order
    statistics by linear interpolation."""
    h = (len(sorted_values) + 1) * q
    k = int(h)
    f = h - k
    return (1 - f) * sorted_values[k - 1] + f * sorted_values[k]


def describe(key, values):
    """N, AM, SD, VAR (over N - 1), MD, Q25, Q50, Q75, range, the distance
    of Q25 and Q75, min and max."""
    n = len(values)
    m = mean(values)
    v = squares(values, m) / (n - 1)
    s = sorted(values)
    q25, q50, q75 = (interpolated(s, Fraction(p, 4)) for p in (1, 2, 3))
    out(key + ".describe", [n, m, sqrt(v), v, median(values), q25, q50, q75, s[-1] - s[0], abs(q75 - q25), s[0],
                            s[-1]])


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
    header("make_extremes_reference.py")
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
        ks_normality(name, exact)
        describe(name, exact)

    # Further cases from a generator of their own, so that the values above
    # stay as they were.
    rng = random.Random(20241107)
    # Values near the largest double, half of each sign: their SD lies
    # beyond it.
    signs = [1, -1] * 15
    rng.shuffle(signs)
    wide = [sign * 1.785e308 * (1 + 0.005 * rng.uniform(-1, 1)) for sign in signs]
    assert all(abs(v) <= DBL_MAX for v in wide)
    out("wide.y", wide)
    exact = [Fraction(v) for v in wide]
    assert squares(exact, mean(exact)) / 29 > Fraction(DBL_MAX) ** 2
    ks_normality("wide", exact)
    describe("wide", exact)

    for name, x, y in PAIRS(rng):
        assert all(abs(v) <= DBL_MAX and v != 0 for v in x + y)
        out(name + ".pairs.x", x)
        out(name + ".pairs.y", y)
        paired(name + ".pairs", [Fraction(v) for v in x], [Fraction(v) for v in y])


def PAIRS(rng):
    """Pairs (x, y) that share a part u, so that r > 0: x = s (c + a u),
    y = s (c + shift + b u + w v), u and v uniform in -1..1."""
    cases = [
        # Near the largest double.
        ("huge", 1.5e308, 1.0, 0.08, 0.02, 0.06, 0.04),
        # The same below 0.
        ("negative", -1.5e308, 1.0, 0.08, -0.02, 0.06, 0.04),
        # Both signs up to 1.57e308: some differences lie beyond the doubles,
        # their mean and SD do not.
        ("mixed", 1.65e308, 0.0, 0.95, 0.0, 0.15, 0.8),
        # Near the smallest normal double, some values below it.
        ("tiny", DBL_MIN, 1.2, 0.5, 0.1, 0.3, 0.3),
    ]
    for name, s, c, a, shift, b, w in cases:
        x, y = [], []
        for _ in range(30):
            u, v = rng.uniform(-1, 1), rng.uniform(-1, 1)
            x.append(s * (c + a * u))
            y.append(s * (c + shift + b * u + w * v))
        yield name, x, y
    # x near +1.6e308, y near -1.6e308: the mean difference lies beyond the
    # doubles, t, p, r and d do not.
    x, y = [], []
    for _ in range(30):
        u, v = rng.uniform(-1, 1), rng.uniform(-1, 1)
        x.append(1.6e308 * (1 + 0.05 * u))
        y.append(1.6e308 * (-1 + 0.03 * u + 0.03 * v))
    yield "apart", x, y


if __name__ == "__main__":
    main()
