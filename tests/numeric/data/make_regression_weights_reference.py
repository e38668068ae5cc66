#!/usr/bin/env python3
"""Writes regression_weights_reference.txt. For each case random data are drawn
(fixed seed), every variable is scaled to mean 0 and SD 1, and the
least-squares weights of the criterion on the scaled predictors are found by
solving the normal equations exactly with Python fractions. The correlation
table written is the cross-product of the scaled data divided by N - 1.
The multiple correlation of each predictor with the others comes from the
exact inverse of the predictors' correlation block: R_i^2 = 1 - 1/inv[i][i]."""
from fractions import Fraction
import math
import random


def solve(a, b):
    n = len(a)
    m = [[Fraction(x) for x in row] + [Fraction(y)] for row, y in zip(a, b)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        m[c] = [x / m[c][c] for x in m[c]]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [row[n] for row in m]


def scaled(col):
    n = len(col)
    mean = sum(col) / n
    sd = math.sqrt(sum((x - mean) ** 2 for x in col) / (n - 1))
    return [(x - mean) / sd for x in col]


def case(rng, predictors, n):
    base = [[rng.gauss(0, 1) for _ in range(n)] for _ in range(predictors)]
    # Mix the predictors so that they correlate with each other.
    xs = []
    for i in range(predictors):
        xs.append([base[i][k] + 0.4 * base[(i + 1) % predictors][k] for k in range(n)])
    y = [sum((0.5 - 0.1 * i) * xs[i][k] for i in range(predictors)) + rng.gauss(0, 1) for k in range(n)]
    z = [scaled(c) for c in xs] + [scaled(y)]
    fz = [[Fraction(v) for v in c] for c in z]
    m = predictors + 1
    corr = [[float(sum(a * b for a, b in zip(fz[i], fz[j])) / (n - 1)) for j in range(m)] for i in range(m)]
    xtx = [[sum(a * b for a, b in zip(fz[i], fz[j])) for j in range(predictors)] for i in range(predictors)]
    xty = [sum(a * b for a, b in zip(fz[i], fz[predictors])) for i in range(predictors)]
    beta = solve(xtx, xty)
    r2 = sum(b * t for b, t in zip(beta, xty)) / sum(v * v for v in fz[predictors])
    # Predictor multiple correlations from the exact inverse of the correlation block.
    block = [[Fraction(corr[i][j]) for j in range(predictors)] for i in range(predictors)]
    rmult = []
    for i in range(predictors):
        e = [Fraction(int(k == i)) for k in range(predictors)]
        inv_col = solve(block, e)
        rmult.append(math.sqrt(float(1 - 1 / inv_col[i])))
    return corr, [float(b) for b in beta], math.sqrt(float(r2)), rmult


rng = random.Random(20261214)
with open("regression_weights_reference.txt", "w") as out:
    out.write("# Regression weights reference, written by make_regression_weights_reference.py:\n")
    out.write("# exact least squares (fractions) on scaled random data; correlations = scaled\n")
    out.write("# cross-products / (N - 1); predictor R_i from the exact inverse of the correlation block.\n")
    for predictors, n in ((3, 50), (6, 120), (15, 200)):
        corr, beta, r, rmult = case(rng, predictors, n)
        out.write("case %d\n" % (predictors + 1))
        for row in corr:
            out.write(" ".join(repr(v) for v in row) + "\n")
        out.write("beta " + " ".join(repr(v) for v in beta) + "\n")
        out.write("R " + repr(r) + "\n")
        out.write("Rpred " + " ".join(repr(v) for v in rmult) + "\n")
