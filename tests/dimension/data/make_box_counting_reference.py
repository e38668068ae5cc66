#!/usr/bin/env python3
"""Exact box counts by brute force, written as box_counting_reference.txt
beside this script. Plain Python, no libraries.

Each value becomes a grid coordinate g = trunc((x - min) / (max - min) * K /
offset + (offset - 1) * K / (2 offset)), K = 2^32 - 1. A delay vector v has
the coordinates g[v s + j delay], j = 0 .. m-1. The count for box size 2^k
is the number of distinct tuples (g_j >> k) over all vectors (k = 0 .. 31);
for k = 32 it is 1. No bit codes, no sorting: a set of tuples per size.
"""
import math
import os

K = 4294967295.0


def henon(n, a=1.4, b=0.3, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - a * x * x + y, b * x
        if i >= transient:
            out.append(x)
    return out


def counts(series, m, delay, s, offset):
    lo, hi = min(series), max(series)
    g = [int((v - lo) / (hi - lo) * K / offset + (offset - 1) * K / (2 * offset)) for v in series]
    vectors = (len(series) - 1 - delay * (m - 1)) // s + 1
    tuples = [tuple(g[v * s + j * delay] for j in range(m)) for v in range(vectors)]
    out = []
    for k in range(32):
        out.append(len({tuple(c >> k for c in t) for t in tuples}))
    out.append(1)
    return out


def slope(xs, ys):
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxy = sum((a - mx) * (b - my) for a, b in zip(xs, ys))
    sxx = sum((a - mx) ** 2 for a in xs)
    return sxy / sxx


def main():
    out = ["# key counts n[0..32] (see make_box_counting_reference.py)"]
    ramp = [float(i) for i in range(1000)]
    out.append("ramp " + " ".join(str(c) for c in counts(ramp, 1, 1, 1, 1.0)))

    x = henon(20000)
    henon_counts = counts(x, 2, 1, 1, 1.0)
    out.append("henon " + " ".join(str(c) for c in henon_counts))
    # The dimension over log2 r 24 .. 29 (one grid): minus the slope.
    ks = list(range(24, 30))
    dim = -slope(ks, [math.log(henon_counts[k]) / math.log(2) for k in ks])
    out.append("henon-dimension %.12f" % dim)

    # Three shifted grids, offsets 2^(i/3).
    for i in range(3):
        offset = 2.0 ** (i / 3)
        out.append("henon-offset%d " % i + " ".join(str(c) for c in counts(x, 2, 1, 1, offset)))

    # m 3, delay 2, spacing 3 on the first 5,000 values.
    out.append("henon-m3 " + " ".join(str(c) for c in counts(x[:5000], 3, 2, 3, 1.0)))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "box_counting_reference.txt")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
