#!/usr/bin/env python3
"""Recurrence measures of moving windows by brute force, as the recurrence
dialog computes them: the whole series' radius (mode 2: the distance typed)
is used for every window, and each window is z-transformed anew. The
measures follow tests/numeric/data/make_recurrence_reference.py (whole
recurrence matrix, lines by grouping runs). The radius is chosen so that no
distance of the whole series or of any window lies within 1e-6 of it.
Run: python3 make_recurrence_window_reference.py > recurrence_window_reference.txt"""
import math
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
    D, V = sum(diag), sum(vert)
    rr, det = R / P, D / R
    c = Counter(diag)
    entr = -sum(n / len(diag) * math.log2(n / len(diag)) for n in c.values()) if len(diag) >= 2 else 0.0
    if len(c) > 1:
        entr /= math.log2(len(c))
    mean = lambda v: sum(v) / len(v) if v else 0.0
    return [rr, det, V / (2 * R), det / rr, mean(diag), max(diag, default=0), mean(vert), max(vert, default=0),
            entr]


x = 0.3
series = []
for _ in range(60):
    x = 3.9 * x * (1 - x)
    series.append(round(x, 6))
W, step, m, tau = 40, 4, 2, 1
z = zscore(series)
windows = [zscore(z[k:k + W]) for k in range(0, len(z) - W + 1, step)]
all_d = []
for y in [z] + windows:
    vs = vectors(y, 1, tau, m)
    all_d += [dist(vs[i], vs[j]) for i in range(len(vs)) for j in range(i + 1, len(vs))]
best, gap = None, -1
for k in range(400, 701):
    r = k / 1000
    g = min(abs(d - r) for d in all_d)
    if g > gap:
        best, gap = r, g
assert gap > 1e-6
print("# Recurrence windows by brute force, see make_recurrence_window_reference.py")
print("windowSeries", " ".join(repr(v) for v in series))
print("windowRadius", repr(best))
print("windowWhole", " ".join(repr(float(v)) for v in measures(vectors(z, 1, tau, m), best)))
for j in range(9):
    print("windowMeasure%d" % j, " ".join(repr(float(measures(vectors(y, 1, tau, m), best)[j])) for y in windows))
