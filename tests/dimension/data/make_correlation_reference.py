#!/usr/bin/env python3
"""Brute-force correlation integrals of a Henon series, written as the
fixture correlation_reference.txt beside this script.

Every pair of delay vectors is compared directly: distance
sqrt(sum of squared component differences) / sqrt(m), logarithmic bins
between the smallest and the largest non-zero distance, cumulative share
C_k, the point (lnMin + k w, ln C_k) for every C_k > 0, and the least-squares
slope of ln C over ln l over the points 1.. inside a fixed region.
Plain Python, no libraries: run it to regenerate the file byte for byte.
"""
import math
import os

N = 2000
ACCURACY = 120
# (m, tau, s, Theiler window, region low, region high, K2 length)
CASES = [
    (2, 1, 1, 1, -4.5, -1.5, -3.0),
    (3, 2, 2, 6, -4.0, -1.5, -2.5),
    (10, 1, 1, 10, -3.5, -1.0, -2.0),
]


def henon(n, a=1.4, b=0.3, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - a * x * x + y, b * x
        if i >= transient:
            out.append(x)
    return out


def curve(x, m, tau, s, theiler):
    v_count = len(x) - (m - 1) * s * tau
    starts = list(range(0, v_count, s))
    dists = []
    for ii, i in enumerate(starts):
        for j in starts[ii + 1:]:
            if abs(j - i) <= theiler - 1:
                continue
            q = 0.0
            for k in range(m):
                d = x[i + k * tau] - x[j + k * tau]
                q += d * d
            dist = math.sqrt(q) / math.sqrt(m)
            if dist != 0:
                dists.append(dist)
    total = len(dists)
    ln_min = math.log(min(dists))
    ln_max = math.log(max(dists))
    w = abs((ln_max - ln_min) / ACCURACY)
    counts = [0] * ACCURACY
    for dist in dists:
        v = (math.log(dist) - ln_min) / w
        b = 0 if not v >= 0 else int(v)
        if b >= ACCURACY:
            b = ACCURACY - 1
        counts[b] += 1
    points = []
    cum = 0
    for k in range(ACCURACY):
        cum += counts[k]
        c = cum / total
        if c > 0:
            points.append((ln_min + k * w, math.log(c)))
    return dists, total, ln_min, ln_max, points


def fit(points, low, high):
    sel = [p for idx, p in enumerate(points) if idx >= 1 and low <= p[0] <= high]
    n = len(sel)
    mx = sum(p[0] for p in sel) / n
    my = sum(p[1] for p in sel) / n
    sxx = sum((p[0] - mx) ** 2 for p in sel)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in sel)
    slope = sxy / sxx
    return slope, my - slope * mx, n


def main():
    x = henon(N)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "correlation_reference.txt"), "w") as f:
        f.write("series %d\n" % N)
        for v in x:
            f.write(repr(v) + "\n")
        for (m, tau, s, theiler, low, high, k2) in CASES:
            dists, total, ln_min, ln_max, points = curve(x, m, tau, s, theiler)
            slope, intercept, used = fit(points, low, high)
            short = sum(1 for d in dists if math.log(d) <= k2)
            f.write("case %d %d %d %d %r %r %r\n" % (m, tau, s, theiler, low, high, k2))
            f.write("total %d\n" % total)
            f.write("range %r %r\n" % (ln_min, ln_max))
            f.write("points %d\n" % len(points))
            for p in points:
                f.write("%r %r\n" % p)
            f.write("fit %r %r %d\n" % (slope, intercept, used))
            f.write("short %r\n" % (math.log(short / total) if short else 99999.9))


if __name__ == "__main__":
    main()
