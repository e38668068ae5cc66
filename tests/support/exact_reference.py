"""Exact arithmetic shared by the reference scripts: the doubles as stored
become fractions; roots, logarithms and tails are taken with mpmath at 60
digits. A script imports it after adding this folder to sys.path."""

import sys
from fractions import Fraction

import mpmath

mpmath.mp.dps = 60

DBL_MAX = sys.float_info.max
# Half the smallest subnormal double: at and below it a number rounds to 0.
ROUNDS_TO_ZERO = Fraction(2) ** -1075
ROWS = 25


def mp(q):
    if isinstance(q, Fraction):
        return mpmath.mpf(q.numerator) / q.denominator
    return mpmath.mpf(q)


def beyond(q):
    """Whether an exact value lies above the largest double or rounds to 0."""
    a = abs(q)
    return a > Fraction(DBL_MAX) or (a != 0 and a <= ROUNDS_TO_ZERO)


def text(v):
    """A value as a fixture writes it: NONE for no value, BEYOND for one
    beyond the doubles, else 20 significant digits."""
    if v is None:
        return "NONE"
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, int):
        return str(v)
    if isinstance(v, Fraction):
        if beyond(v):
            return "BEYOND"
        v = mp(v)
    if v != 0 and (abs(v) > DBL_MAX or abs(v) <= mp(ROUNDS_TO_ZERO)):
        return "BEYOND"
    return mpmath.nstr(v, 20, strip_zeros=False, min_fixed=-4, max_fixed=21) if v != 0 else "0"


def out(key, values):
    print(key, " ".join(text(v) for v in values))


def header(script):
    print("# made by %s with Python %s and mpmath %s" % (script, sys.version.split()[0], mpmath.__version__))


def mean(xs):
    return sum(xs, Fraction(0)) / len(xs)


def squares(xs, m=None):
    """The sum of squared deviations from m (the values' own mean if none)."""
    if m is None:
        m = mean(xs)
    return sum(((x - m) ** 2 for x in xs), Fraction(0))


def products(xs, ys):
    mx, my = mean(xs), mean(ys)
    return sum(((a - mx) * (b - my) for a, b in zip(xs, ys)), Fraction(0))


def correlation(xs, ys):
    """r, or None where one of the two is constant (or has no pair)."""
    if len(xs) < 2:
        return None
    sxx, syy = squares(xs), squares(ys)
    if sxx == 0 or syy == 0:
        return None
    sxy = products(xs, ys)
    return mpmath.sign(mp(sxy)) * mpmath.sqrt(mp(sxy * sxy / (sxx * syy)))


def t_upper(df, t):
    """P(T > |t|) for T with df degrees of freedom."""
    t = mp(t)
    return mpmath.betainc(mp(df) / 2, mpmath.mpf(1) / 2, 0, mp(df) / (mp(df) + t * t), regularized=True) / 2


def t_cdf(df, z):
    """P(T <= z) for T with df degrees of freedom."""
    upper = t_upper(df, z)
    return 1 - upper if z >= 0 else upper


def ks_p(values, z):
    """The program's KS p: the largest distance D of the empirical
    distribution of the values (before and after each distinct value) from
    the t distribution with 999 df at z(x), and p = 1 - sum over k from -999
    to 999 of (-1)^k exp(-2 k^2 (N - 1) D^2)."""
    n = len(values)
    ordered = sorted(values)
    d = mpmath.mpf(0)
    i = 0
    while i < n:
        end = i
        while end < n and ordered[end] == ordered[i]:
            end += 1
        phi = t_cdf(999, z(ordered[i]))
        d = max(d, abs(mpmath.mpf(end) / n - phi), abs(mpmath.mpf(i) / n - phi))
        i = end
    lambda2 = (n - 1) * d * d
    total = mpmath.fsum((-1) ** (k % 2) * mpmath.exp(-2 * k * k * lambda2) for k in range(-999, 1000))
    return 1 - total


def inverse(a):
    """The inverse of a square matrix, by Gauss-Jordan elimination over
    fractions."""
    n = len(a)
    m = [[Fraction(v) for v in row] + [Fraction(int(i == j)) for j in range(n)] for i, row in enumerate(a)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        pivot = m[c][c]
        m[c] = [v / pivot for v in m[c]]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c]
                m[r] = [v - f * w for v, w in zip(m[r], m[c])]
    return [row[n:] for row in m]


def least_squares(y, xs):
    """Least squares of y on the predictors xs: their means, the mean of y,
    the cross products of deviations sxx, the inverse of sxx, the slopes b
    and the intercept."""
    k = len(xs)
    means = [mean(x) for x in xs]
    my = mean(y)
    sxx = [[sum(((a - mi) * (b - mj) for a, b in zip(xi, xj)), Fraction(0)) for xj, mj in zip(xs, means)]
           for xi, mi in zip(xs, means)]
    sxy = [sum(((a - mi) * (b - my) for a, b in zip(xi, y)), Fraction(0)) for xi, mi in zip(xs, means)]
    inv = inverse(sxx)
    b = [sum((inv[i][j] * sxy[j] for j in range(k)), Fraction(0)) for i in range(k)]
    intercept = my - sum((bi * mi for bi, mi in zip(b, means)), Fraction(0))
    return means, my, sxx, inv, b, intercept


def polynomial(y, order, x=None):
    """Least squares of y on 1, x, ..., x^(order - 1), x numbered 1..n where
    none is given: the coefficients, the fitted values and the correlation of
    y with them."""
    n = len(y)
    if x is None:
        x = [Fraction(i + 1) for i in range(n)]
    a = [[sum((xi ** (i + j) for xi in x), Fraction(0)) for j in range(order)] for i in range(order)]
    rhs = [sum((xi ** i * yi for xi, yi in zip(x, y)), Fraction(0)) for i in range(order)]
    inv = inverse(a)
    c = [sum((inv[i][j] * rhs[j] for j in range(order)), Fraction(0)) for i in range(order)]
    fitted = [sum((c[i] * xi ** i for i in range(order)), Fraction(0)) for xi in x]
    return c, fitted, correlation(y, fitted)


def answers(rng):
    """Four items of ROWS whole answers 1..5 that share a latent part."""
    items = [[], [], [], []]
    for _ in range(ROWS):
        latent = rng.uniform(-1.6, 1.6)
        for item in items:
            item.append(min(5, max(1, round(3 + latent + rng.uniform(-1.3, 1.3)))))
    return items


def magnitude_cases(rng):
    """The answers scaled to the ends of the doubles, and in "repeated" one
    item near the largest double beside plain ones: writes each case's
    columns and yields its name, magnitude (None for "repeated") and items
    as fractions."""
    cases = [("e154", 1e154), ("e300", 1e300), ("em160", 1e-160), ("em300", 1e-300), ("top", 3.5e307)]
    for name, magnitude in cases + [("repeated", None)]:
        base = answers(rng)
        if magnitude is None:
            columns = [[float(v) for v in base[i]] for i in range(3)] + [[1.7e308] * ROWS]
        else:
            columns = [[v * magnitude for v in item] for item in base]
        for c, values in enumerate(columns, start=1):
            assert all(abs(v) <= DBL_MAX and v != 0 for v in values)
            out("%s.c%d" % (name, c), values)
        yield name, magnitude, [[Fraction(v) for v in values] for values in columns]


def apart_cases(rng):
    """A criterion and predictors of far apart magnitudes, one way ("up") and
    the other ("down"): writes the columns and yields the name and items as
    fractions."""
    base = answers(rng)
    for name, criterion, predictors in (("up", 1e300, 1e-300), ("down", 1e-300, 1e300)):
        columns = [[v * criterion for v in base[0]]] + [[v * predictors for v in item] for item in base[1:]]
        for c, values in enumerate(columns, start=1):
            out("%s.c%d" % (name, c), values)
        yield name, [[Fraction(v) for v in values] for values in columns]


# Offsets where data lie far from 0 beside a small spread (epoch
# milliseconds, say): name, offset and the unit of the answers' steps.
OFFSETS = [("o1e8", 1e8, 5.0), ("o2p40", 2.0 ** 40, 5.0), ("o1e15", 1e15, 5.0), ("o2p520", 2.0 ** 520, 2.0 ** 478)]


def offset_cases(rng):
    """The answers with a fraction of a step added, in steps of the case's
    unit, about an offset far larger than their spread: writes each case's
    columns and yields its name, offset and items as fractions. Only the
    doubles as stored count: the sum rounds, and the fractions are taken of
    its result."""
    for name, offset, unit in OFFSETS:
        base = answers(rng)
        columns = [[offset + unit * (v + rng.uniform(-0.5, 0.5)) for v in item] for item in base]
        for c, values in enumerate(columns, start=1):
            out("%s.c%d" % (name, c), values)
        yield name, offset, [[Fraction(v) for v in values] for values in columns]
