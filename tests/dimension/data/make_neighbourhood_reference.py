#!/usr/bin/env python3
"""Neighbourhood divergence curves of a Henon series by plain all-pairs
sums, written as neighbourhood_reference.txt beside this script.

For each neighbourhood size eps and each reference a (0 .. H-1), the
neighbours are all positions p with p < a - W or p > a + W whose delay vector
lies within eps (squared distance over all m components <= eps^2). Step t
averages the squared distances of the evolved pairs (a + t, p + t) that are
above 0; the curve at t is the mean over references of 0.5 ln of that average.
The slope per size is the least-squares slope over steps 0 .. 4; the result
is their mean. Plain Python, no libraries.
"""
import math
import os

N, M, TAU, EVOLUTION, THEILER = 1500, 2, 1, 10, 5
SIZES, EPS_MIN, EPS_MAX = 3, 0.01, 0.05
FIT = 5


def henon(n, a=1.4, b=0.3, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - a * x * x + y, b * x
        if i >= transient:
            out.append(x)
    return out


def sq(x, u, v):
    q = 0.0
    for c in range(M):
        d = x[u + c * TAU] - x[v + c * TAU]
        q += d * d
    return q


def main():
    x = henon(N)
    h = N - EVOLUTION - (M - 1) * TAU
    q = (EPS_MAX / EPS_MIN) ** (1.0 / (SIZES - 1))
    lines, slopes = [], []
    for l in range(SIZES):
        eps = EPS_MIN * q ** l
        lim = eps * eps
        steps = [0.0] * (EVOLUTION + 1)
        lyap = [0.0] * (EVOLUTION + 1)
        for a in range(h):
            near = [p for p in range(h) if (p < a - THEILER or p > a + THEILER) and sq(x, a, p) <= lim]
            if not near:
                continue
            for t in range(EVOLUTION + 1):
                cnt, tot = 0, 0.0
                for p in near:
                    if a + t + (M - 1) * TAU >= N or p + t + (M - 1) * TAU >= N:
                        continue
                    d = sq(x, a + t, p + t)
                    if d > 0:
                        cnt += 1
                        tot += d
                if cnt > 0:
                    steps[t] += 1
                    lyap[t] += 0.5 * math.log(tot / cnt)
        curve = [lyap[t] / steps[t] for t in range(EVOLUTION) if steps[t] > 0 and lyap[t] / steps[t] != 0]
        lines.append(curve)
        mk = (FIT - 1) / 2
        my = sum(curve[:FIT]) / FIT
        slopes.append(sum((k - mk) * (curve[k] - my) for k in range(FIT)) / sum((k - mk) ** 2 for k in range(FIT)))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "neighbourhood_reference.txt"), "w") as f:
        f.write("# Henon N %d, m %d, tau %d, evolution %d, Theiler %d, sizes %d from %r to %r\n"
                % (N, M, TAU, EVOLUTION, THEILER, SIZES, EPS_MIN, EPS_MAX))
        for curve in lines:
            f.write("curve " + " ".join(repr(v) for v in curve) + "\n")
        f.write("mean %r\n" % (sum(slopes) / len(slopes)))


if __name__ == "__main__":
    main()
