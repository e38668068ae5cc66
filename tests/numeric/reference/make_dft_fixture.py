#!/usr/bin/env python3
"""Reference DFTs by direct summation, for the FFT tests.

X[k] = sum_j x[j] * exp(s * 2*pi*i * j*k / n), s = sign of isn, no scaling.
Each sum is taken term by term with math.fsum; the angle uses (j*k) mod n so
that it stays small and exact. Inputs come from a fixed linear congruential
generator, so the file is reproducible.
"""
import math
import sys

CASES = [(2, -1), (3, -1), (5, 1), (12, -1), (16, 1), (48, -1), (97, -1), (100, 1),
         (101, -1), (210, -1), (1000, -1), (1009, 1)]


def inputs(n, seed):
    state = seed
    out = []
    for _ in range(n):
        vals = []
        for _ in range(2):
            state = (1103515245 * state + 12345) % 2147483648
            vals.append(state / 2147483648.0 * 20.0 - 10.0)
        out.append(tuple(vals))
    return out


def dft(x, isn):
    n = len(x)
    s = 1.0 if isn > 0 else -1.0
    res = []
    for k in range(n):
        re_terms, im_terms = [], []
        for j, (a, b) in enumerate(x):
            ang = s * 2.0 * math.pi * ((j * k) % n) / n
            c, d = math.cos(ang), math.sin(ang)
            re_terms.append(a * c - b * d)
            im_terms.append(a * d + b * c)
        res.append((math.fsum(re_terms), math.fsum(im_terms)))
    return res


def main(path):
    with open(path, "w") as f:
        f.write("# Reference DFTs computed by direct O(n^2) summation in plain Python 3\n")
        f.write("# (tests/numeric/reference/make_dft_fixture.py): math.fsum over the terms,\n")
        f.write("# angles 2*pi*((j*k) mod n)/n. Block: 'case n isn', n input lines 're im',\n")
        f.write("# n output lines 're im'.\n")
        for idx, (n, isn) in enumerate(CASES):
            x = inputs(n, 1000 + idx)
            f.write("case %d %d\n" % (n, isn))
            for a, b in x:
                f.write("%.17g %.17g\n" % (a, b))
            for a, b in dft(x, isn):
                f.write("%.17g %.17g\n" % (a, b))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/numeric/data/dft_direct.txt")
