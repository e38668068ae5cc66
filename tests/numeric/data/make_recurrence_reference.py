#!/usr/bin/env python3
"""Writes recurrence_reference.txt by brute force on small series: the series
is z-transformed (mean, SD with divisor n - 1), delay vectors are formed, the
whole recurrence matrix is built from d = sqrt(sum of squares + 1e-19) <= r,
and lines are found by grouping each diagonal of the upper triangle and each
row (main diagonal removed) into runs with itertools.groupby. RR = R/P,
DET = D/R, LAM = V/(2R), RATIO = DET/RR, L/LMAX and TT/VMAX = mean/max of the
line lengths, ENTR = entropy of the diagonal lengths / log2(distinct lengths).
Radii are chosen half-way between two neighbouring distances, so rounding
cannot move a pair across the radius."""
import math
import random
from collections import Counter
from itertools import groupby


def zscore(xs):
    n = len(xs)
    m = sum(xs) / n
    sd = math.sqrt(sum((x - m) ** 2 for x in xs) / (n - 1))
    return [(x - m) / sd for x in xs]


def vectors(y, s, tau, m):
    N = len(y) - tau * (m - 1)
    return [[y[i + k * tau] for k in range(m)] for i in range(0, N, s)]


def dist(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)) + 1e-19)


def runs(flags):
    return [len(list(g)) for key, g in groupby(flags) if key]


def measures(vs, r):
    M = len(vs)
    rec = [[dist(vs[i], vs[j]) <= r for j in range(M)] for i in range(M)]
    P = M * (M - 1) // 2
    R = sum(rec[i][j] for i in range(M) for j in range(i + 1, M))
    diag = []
    for k in range(1, M):
        diag += [L for L in runs([rec[a][a + k] for a in range(M - k)]) if L >= 2]
    vert = []
    for i in range(M):
        vert += [L for L in runs([rec[i][j] for j in range(M) if j != i]) if L >= 2]
    rows = [sum(rec[i][j] for j in range(M) if j != i) for i in range(M)]
    D, V = sum(diag), sum(vert)
    rr, det = R / P, D / R
    c = Counter(diag)
    entr = -sum(n / len(diag) * math.log2(n / len(diag)) for n in c.values()) if len(diag) >= 2 else 0.0
    if len(c) > 1:
        entr /= math.log2(len(c))
    mean = lambda v: sum(v) / len(v) if v else 0.0
    return [rr, det, V / (2 * R), det / rr, mean(diag), max(diag, default=0), mean(vert), max(vert, default=0),
            entr], rows


def safe_radius(ds, target):
    ds = sorted(set(ds))
    k = min(range(len(ds) - 1), key=lambda i: abs(ds[i] - target))
    return (ds[k] + ds[k + 1]) / 2


rng = random.Random(99)
with open("recurrence_reference.txt", "w") as out:
    for line in __doc__.strip().splitlines():
        out.write("# " + line + "\n")
    out.write("# case: n spacing delay dimension mode h | series | RR DET LAM RATIO L LMAX TT VMAX ENTR radius | rows\n")
    x = 0.3
    logistic = []
    for _ in range(70):
        x = 3.9 * x * (1 - x)
        logistic.append(x)
    walk = [0.0]
    for _ in range(59):
        walk.append(walk[-1] + rng.gauss(0, 1))
    sine = [math.sin(0.45 * i) + 0.05 * rng.random() for i in range(48)]
    for series, s, tau, m, mode, share in ((logistic, 1, 1, 2, 2, 0.25), (walk, 1, 2, 3, 4, 0.15),
                                           (sine, 2, 3, 2, 2, 0.3), (logistic, 3, 1, 3, 1, 0.2),
                                           (sine, 1, 1, 1, 4, 0.1)):
        y = zscore(series)
        vs = vectors(y, s, tau, m)
        ds = [dist(vs[i], vs[j]) for i in range(len(vs)) for j in range(i + 1, len(vs))]
        target = sorted(ds)[int(share * len(ds))]
        r = safe_radius(ds, target)
        if mode == 1:
            h = r / max(ds)
            r = h * max(ds)
        else:
            h = r
        res, rows = measures(vs, r)
        out.write("case %d %d %d %d %d %r\n" % (len(series), s, tau, m, mode, h))
        out.write("series " + " ".join(repr(v) for v in series) + "\n")
        out.write("expect " + " ".join(repr(float(v)) for v in res + [r]) + "\n")
        out.write("rows " + " ".join(str(v) for v in rows) + "\n")
