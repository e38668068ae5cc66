#!/usr/bin/env python3
"""Nearest-neighbour divergence curve of a Henon series by a plain scan over
all positions, written as lyapunov_reference.txt beside this script.

Each reference vector J (not yet used as a neighbour) takes the vector j with
the smallest squared distance + 1e-19 among positions j < J - W and
j >= J + W (the earliest on a tie); that neighbour is marked used. Step k
adds the distance of vectors J + k and j + k while both exist. The curve is
ln(mean distance) per step; the slope is the least-squares slope of the curve
over steps 0 .. 7. Plain Python, no libraries.
"""
import math
import os

N, M, TAU, THEILER, EVOLUTION = 2000, 2, 1, 10, 20
FIT_STEPS = 8


def henon(n, a=1.4, b=0.3, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - a * x * x + y, b * x
        if i >= transient:
            out.append(x)
    return out


def main():
    x = henon(N)
    h = N - (M - 1) * TAU
    used = [False] * h
    counter = [0] * (EVOLUTION + 1)
    total = [0.0] * (EVOLUTION + 1)
    for J in range(h):
        if used[J]:
            continue
        best, chosen = 9999999999.0, -1
        for j in list(range(0, max(J - THEILER, 0))) + list(range(J + THEILER, h)):
            q = 0.0
            for k in range(M):
                d = x[J + k * TAU] - x[j + k * TAU]
                q += d * d
            q += 1e-19
            if q > 0 and q < best:
                best, chosen = q, j
        if chosen < 0:
            continue
        used[chosen] = True
        k = 0
        while k <= EVOLUTION and J + k < h and chosen + k < h:
            q = 0.0
            for c in range(M):
                d = x[J + k + c * TAU] - x[chosen + k + c * TAU]
                q += d * d
            counter[k] += 1
            total[k] += math.sqrt(q)
            k += 1
    curve = [math.log(total[k] / counter[k]) for k in range(EVOLUTION + 1)]
    ks = list(range(FIT_STEPS))
    mk = sum(ks) / FIT_STEPS
    my = sum(curve[k] for k in ks) / FIT_STEPS
    slope = sum((k - mk) * (curve[k] - my) for k in ks) / sum((k - mk) ** 2 for k in ks)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "lyapunov_reference.txt"), "w") as f:
        f.write("# Henon N %d, m %d, tau %d, Theiler %d, evolution %d\n" % (N, M, TAU, THEILER, EVOLUTION))
        f.write("curve " + " ".join(repr(v) for v in curve) + "\n")
        f.write("slope %r\n" % slope)


if __name__ == "__main__":
    main()
