#!/usr/bin/env python3
"""Reference least-squares polynomials (raw powers of x), for the curve-fit tests.

The normal equations sum_i x_i^(j+l) a_l = sum_i x_i^j y_i are formed and solved
exactly in fractions.Fraction (each double input taken at its exact value), so
the coefficients are those of the exact least-squares polynomial, rounded once.
The fitted values are the exact polynomial at each x, rounded once.
"""
from fractions import Fraction as F
import math
import sys


def lcg(seed):
    state = seed
    while True:
        state = (1103515245 * state + 12345) % 2147483648
        yield state / 2147483648.0


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [u - f * v for u, v in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(xs, ys, k):
    fx = [F(v) for v in xs]; fy = [F(v) for v in ys]
    sums = [sum(x ** p for x in fx) for p in range(2 * k - 1)]
    a = [[sums[j + l] for l in range(k)] for j in range(k)]
    b = [sum(x ** j * y for x, y in zip(fx, fy)) for j in range(k)]
    coef = solve(a, b)
    fitted = [sum(c * x ** p for p, c in enumerate(coef)) for x in fx]
    return coef, fitted


def case(f, name, xs, ys, k):
    coef, fitted = fit(xs, ys, k)
    f.write("case %s %d %d\n" % (name, k, len(xs)))
    for x, y in zip(xs, ys):
        f.write("%.17g %.17g\n" % (x, y))
    f.write(" ".join("%.17g" % float(c) for c in coef) + "\n")
    for v in fitted:
        f.write("%.17g\n" % float(v))


def main(path):
    r = lcg(7)
    with open(path, "w") as f:
        f.write("# Least-squares polynomials in raw powers of x, solved exactly with Python\n")
        f.write("# fractions (tests/numeric/reference/make_polyfit_fixture.py).\n")
        f.write("# Block: 'case name order count', count lines 'x y', one line of\n")
        f.write("# coefficients a0..a(order-1), count lines of fitted values.\n")
        xs = [float(i) for i in range(1, 6)]
        case(f, "quadratic", xs, [1 + 2 * x + 3 * x * x for x in xs], 3)
        xs = [i * 0.5 for i in range(0, 40)]
        case(f, "order5", xs, [math.sin(x) * 3 + (next(r) - 0.5) for x in xs], 5)
        xs = [10000.0 * i for i in range(1, 101)]
        ys = []
        for x in xs:
            t = x / 1e6
            ys.append(5 - 40 * t + 300 * t ** 3 - 500 * t ** 5 + 250 * t ** 7 + (next(r) - 0.5))
        case(f, "million_order8", xs, ys, 8)
        xs = [990000.0 + 100.0 * i for i in range(0, 101)]
        case(f, "offset_order4", xs, [math.cos(i / 15.0) + 0.1 * next(r) for i in range(101)], 4)
        # Orders above 8, up to the 20 coefficients the fit holds.
        xs = [float(i) for i in range(1, 31)]
        case(f, "wave_order12", xs, [math.sin(0.3 * x) for x in xs], 12)
        xs = [i * 0.25 for i in range(0, 80)]
        case(f, "wave_order20", xs, [math.sin(x) + 0.05 * (next(r) - 0.5) for x in xs], 20)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/numeric/data/polyfit_exact.txt")
