#!/usr/bin/env python3
"""Reference for the script command "Verhulst": an independent, plain rewrite of
the alternating step search for a and b of x(t+1) = a x(t) - b x(t)^2 on a noisy
logistic-map series, with every search loop limited to 10,000 steps.

Writes verhulst_reference.txt: the series, then the 100 progress values
(a, b, distance per round) with 17 significant digits.
Run: python3 make_verhulst_reference.py > verhulst_reference.txt
"""
import math
import random

STEP_LIMIT = 10000

random.seed(7)
x = [0.3]
for _ in range(59):
    x.append(3.8 * x[-1] * (1.0 - x[-1]))
x = [float("%.6f" % (v + random.uniform(-0.02, 0.02))) for v in x]


def distance(a, b):
    predicted = x[0]
    total = 0.0
    for observed in x[1:]:
        predicted = a * predicted - b * predicted * predicted
        d = predicted - observed
        total += d * d
    return total if math.isfinite(total) else math.inf


a = b = 1.2
h = 0.1
D = 9e99
rounds = []
for _ in range(100):
    for _ in range(STEP_LIMIT):
        Dp = D
        a += h
        D = distance(a, b)
        if D > Dp or D == math.inf:
            a -= h
        if not D < Dp:
            break
    for _ in range(STEP_LIMIT):
        Dp = D
        b += h
        D = distance(a, b)
        if D > Dp or D == math.inf:
            b -= h
        if b < 0:
            b = 0.0
            D = 10 * Dp + 5
        if not D < Dp:
            break
    h *= -0.2
    rounds.append((a, b, D))

print("verhulst_x " + " ".join("%.6f" % v for v in x))
for name, k in (("verhulst_a", 0), ("verhulst_b", 1), ("verhulst_d", 2)):
    print(name + " " + " ".join("%.17g" % r[k] for r in rounds))
