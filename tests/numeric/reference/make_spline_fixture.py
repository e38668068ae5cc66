#!/usr/bin/env python3
"""Reference cubic splines in exact rational arithmetic, for the interpolation tests.

The second derivatives M come from the moment equations
  h[i-1]*M[i-1] + 2*(h[i-1]+h[i])*M[i] + h[i]*M[i+1] = 6*(d[i] - d[i-1])
(d the interval slopes), with M = 0 at a natural end or
  2*h*M[0] + h*M[1] = 6*(d[0] - slope1)   (and the mirror at the last knot)
for a given end slope; the tridiagonal system is solved by Gaussian elimination
in fractions.Fraction. The grid is built by repeated float addition, exactly as
a double loop would; each grid value is evaluated exactly and rounded once.
"""
from fractions import Fraction as F
import sys

NATURAL = None
MISSING = 9999.991111


def spline_moments(xs, ys, s1, sn):
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    a = [F(0)] * n; b = [F(0)] * n; c = [F(0)] * n; r = [F(0)] * n
    if s1 is NATURAL:
        b[0] = F(1)
    else:
        b[0] = 2 * h[0]; c[0] = h[0]; r[0] = 6 * (d[0] - s1)
    for i in range(1, n - 1):
        a[i] = h[i - 1]; b[i] = 2 * (h[i - 1] + h[i]); c[i] = h[i]; r[i] = 6 * (d[i] - d[i - 1])
    if sn is NATURAL:
        b[n - 1] = F(1)
    else:
        a[n - 1] = h[n - 2]; b[n - 1] = 2 * h[n - 2]; r[n - 1] = 6 * (sn - d[n - 2])
    for i in range(1, n):
        f = a[i] / b[i - 1]
        b[i] -= f * c[i - 1]
        r[i] -= f * r[i - 1]
    m = [F(0)] * n
    m[n - 1] = r[n - 1] / b[n - 1]
    for i in range(n - 2, -1, -1):
        m[i] = (r[i] - c[i] * m[i + 1]) / b[i]
    return m


def evaluate(xs, ys, m, v):
    n = len(xs)
    j = 0
    while j < n - 2 and v >= xs[j + 1]:
        j += 1
    h = xs[j + 1] - xs[j]
    a = (xs[j + 1] - v) / h
    b = (v - xs[j]) / h
    return a * ys[j] + b * ys[j + 1] + ((a ** 3 - a) * m[j] + (b ** 3 - b) * m[j + 1]) * h * h / 6


def case(f, name, x, y, s1, sn, step):
    pairs = [(F(a), F(b)) for a, b in zip(x, y) if a != MISSING and b != MISSING]
    xs = [p[0] for p in pairs]; ys = [p[1] for p in pairs]
    m = spline_moments(xs, ys, None if s1 is None else F(s1), None if sn is None else F(sn))
    lo = min(v for v in x if v != MISSING); hi = max(v for v in x if v != MISSING)
    grid = []
    v = lo
    while v <= hi:
        grid.append(v)
        v = v + step
    f.write("case %s %s %s %r\n" % (name, "natural" if s1 is None else repr(s1),
                                   "natural" if sn is None else repr(sn), step))
    f.write("knots %d\n" % len(x))
    for a, b in zip(x, y):
        f.write("%.17g %.17g\n" % (a, b))
    f.write("values %d\n" % len(grid))
    for g in grid:
        f.write("%.17g\n" % float(evaluate(xs, ys, m, F(g))))


def main(path):
    with open(path, "w") as f:
        f.write("# Cubic splines computed exactly with Python fractions (tests/numeric/reference/\n")
        f.write("# make_spline_fixture.py): moment equations solved by tridiagonal elimination.\n")
        f.write("# Block: 'case name slope1 slopeN step', 'knots k' + k lines 'x y'\n")
        f.write("# (9999.991111 = missing, pair left out), 'values m' + m grid values from min x.\n")
        case(f, "squares", [float(i) for i in range(1, 11)], [float(i * i) for i in range(1, 11)],
             None, None, 0.1)
        xs = [0.0, 0.5, 1.25, 2.0, 3.5, 4.0, 5.5, 7.0]
        ys = [1.0, -2.0, 0.75, 3.0, 2.5, -1.0, 0.0, 4.0]
        case(f, "flat_ends", xs, ys, 0.0, 0.0, 0.25)
        case(f, "mixed_ends", xs, ys, None, 1.5, 0.3)
        xm = [1.0, 2.0, MISSING, 4.0, 5.0, 6.5, 8.0, 9.0]
        ym = [2.0, MISSING, 7.0, 1.0, 3.0, 2.0, -1.0, 0.5]
        case(f, "with_missing", xm, ym, None, None, 0.5)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/numeric/data/spline_exact.txt")
