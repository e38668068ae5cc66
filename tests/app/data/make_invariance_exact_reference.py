#!/usr/bin/env python3
"""Digits that the KS test's p keeps under the invariance table's transforms
when it is computed exactly: the data + 1e6 or + 1e9 are rounded to doubles
as they are stored, which moves the exact p of the data as stored by more
than R's own rounding does (R takes x - mean(x) from a mean rounded to one
double). For each transform: the log relative error of the exact p of the
transformed doubles against the exact p of the data as they are (capped at
15), to two decimals. The statistic is the program's: the t distribution
with 999 degrees of freedom at (x - AM) / SD for the normal one, ties as one
step. Exact fractions of the doubles, the tails with mpmath at 60 digits.

Run: python3 make_invariance_exact_reference.py > invariance_exact_reference.txt
(reads the series x of invariance_reference.txt beside it; needs mpmath).
"""

import os
import sys
from fractions import Fraction

import mpmath

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "support"))
from exact_reference import header, ks_p, mean, mp, squares

TRANSFORMS = [(1e6, 1.0), (1e9, 1.0), (0.0, 1e-6), (0.0, 1e6)]


def p(values):
    v = [Fraction(x) for x in values]
    m = mean(v)
    s = mpmath.sqrt(mp(squares(v) / (len(v) - 1)))
    return ks_p(v, lambda x: mp(x - m) / s)


def main():
    with open(os.path.join(here, "invariance_reference.txt")) as f:
        x = next([float(w) for w in line.split()[1:]] for line in f if line.startswith("x "))
    header(os.path.basename(__file__))
    base = p(x)
    kept = []
    for shift, scale in TRANSFORMS:
        q = p([v + shift if shift != 0 else v * scale for v in x])
        kept.append(15.0 if q == base else min(15.0, float(-mpmath.log10(abs(q - base) / base))))
    print("kept ks_p " + " ".join("%.2f" % k for k in kept))


if __name__ == "__main__":
    main()
