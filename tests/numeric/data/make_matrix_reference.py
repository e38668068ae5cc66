#!/usr/bin/env python3
"""Writes matrix_reference.txt: inverses and linear solutions by exact Gaussian
elimination over fractions, eigenvalues and unit eigenvectors by cyclic Jacobi
rotations in plain floating point. Independent of the C++ sweep and power
iteration that the tests check."""
from fractions import Fraction
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from exact_reference import inverse as exact_inverse

CASES = [
    [[4, 1, 2], [1, 3, 0.5], [2, 0.5, 5]],
    [[10, 2, 3, 1], [2, 8, 1, 0.25], [3, 1, 6, 2], [1, 0.25, 2, 4]],
    [[2.5, -1, 0.5, 0, 1], [-1, 6, 1.5, 2, 0], [0.5, 1.5, 7, -2, 1], [0, 2, -2, 9, 3], [1, 0, 1, 3, 11]],
]
RHS = [
    [1, 2, 3],
    [1, -1, 2, 0.5],
    [3, 1, 4, 1, 5],
]


def exact_solve(a, b):
    inv = exact_inverse(a)
    return [sum(inv[i][j] * Fraction(b[j]) for j in range(len(b))) for i in range(len(b))]


def jacobi_eigen(a):
    n = len(a)
    a = [[float(x) for x in row] for row in a]
    v = [[float(i == j) for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = sum(a[i][j] ** 2 for i in range(n) for j in range(n) if i != j)
        if off < 1e-30:
            break
        for p in range(n):
            for q in range(p + 1, n):
                if abs(a[p][q]) < 1e-300:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = (1 if theta >= 0 else -1) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p] = c * akp - s * akq
                    a[k][q] = s * akp + c * akq
                for k in range(n):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k] = c * apk - s * aqk
                    a[q][k] = s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p] = c * vkp - s * vkq
                    v[k][q] = s * vkp + c * vkq
    pairs = sorted(((a[i][i], [v[k][i] for k in range(n)]) for i in range(n)), key=lambda e: -e[0])
    return pairs


def fmt(xs):
    return " ".join(repr(float(x)) for x in xs)


with open("matrix_reference.txt", "w") as out:
    out.write("# Matrix reference values, written by make_matrix_reference.py.\n")
    out.write("# inverse/solve: exact Gaussian elimination with Python fractions, rounded to double.\n")
    out.write("# eigen: cyclic Jacobi rotations (plain floats); values descending, vectors of unit length.\n")
    for a, b in zip(CASES, RHS):
        n = len(a)
        out.write("case %d\n" % n)
        for row in a:
            out.write(fmt(row) + "\n")
        out.write("inverse\n")
        for row in exact_inverse(a):
            out.write(fmt(row) + "\n")
        out.write("rhs " + fmt(b) + "\n")
        out.write("solution " + fmt(exact_solve(a, b)) + "\n")
        for value, vec in jacobi_eigen(a):
            out.write("eigen " + repr(value) + " " + fmt(vec) + "\n")
