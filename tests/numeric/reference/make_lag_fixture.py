#!/usr/bin/env python3
"""Reference correlations by lag and spectra, for the spectrum tests.

- 'autocorrelation': Pearson r of the pairs (x[j], y[j+k]) without a missing
  value, from direct sums in fractions.Fraction (r = cov / (sd_x * sd_y)).
- 'fourier': |X[k]| / n by direct O(n^2) summation with math.fsum, gaps filled
  by the last valid value, then rescaled to 0..1 over k = 0..n/2-1
  (entry 0 is the signed mean).
- 'parzen': S[e] = v/(2 pi) + (1/pi) * sum_g w(g) c[g] cos(pi g e / M), with c[g]
  the population covariance of (x[j], x[j+g]), v the sample variance, the
  Parzen weights, M = trunc(0.8 n); sums taken directly with math.fsum.
"""
from fractions import Fraction as F
import math
import sys

MISSING = 9999.991111


def series(n, seed, gaps):
    state = seed
    out = []
    for i in range(n):
        state = (1103515245 * state + 12345) % 2147483648
        out.append(math.sin(0.45 * i) * 2.0 + state / 2147483648.0)
    for g in gaps:
        out[g] = MISSING
    return out


def pearson(pairs):
    if len(pairs) < 2:
        return None
    n = len(pairs)
    sx = sum(F(a) for a, _ in pairs); sy = sum(F(b) for _, b in pairs)
    sxx = sum(F(a) * F(a) for a, _ in pairs) - sx * sx / n
    syy = sum(F(b) * F(b) for _, b in pairs) - sy * sy / n
    sxy = sum(F(a) * F(b) for a, b in pairs) - sx * sy / n
    if sxx == 0 or syy == 0:
        return None
    return float(sxy) / math.sqrt(float(sxx) * float(syy))


def filled(x):
    first = next(v for v in x if v != MISSING)
    out, last = [], first
    for v in x:
        if v != MISSING:
            last = v
        out.append(last)
    return out


def main(path):
    x = series(40, 17, [5, 23])
    y = series(40, 99, [31])
    with open(path, "w") as f:
        f.write("# Correlations by lag and spectra by direct sums in plain Python 3\n")
        f.write("# (tests/numeric/reference/make_lag_fixture.py); 9.99 = not computable.\n")
        f.write("# Lines: 'x' + 40 values, 'y' + 40 values, then result blocks 'name count' + values.\n")
        f.write("x " + " ".join("%.17g" % v for v in x) + "\n")
        f.write("y " + " ".join("%.17g" % v for v in y) + "\n")
        for name, a, b in (("autocorrelation_xx", x, x), ("correlation_xy", x, y)):
            vals = []
            for k in range(0, 43):
                pairs = [(a[j], b[j + k]) for j in range(40 - k) if a[j] != MISSING and b[j + k] != MISSING] if k < 40 else []
                r = pearson(pairs)
                vals.append(9.99 if r is None else r)
            f.write("%s %d %s\n" % (name, len(vals), " ".join("%.17g" % v for v in vals)))
        z = filled(x)
        n = len(z)
        amps = []
        for k in range(n // 2):
            re = math.fsum(z[j] * math.cos(2 * math.pi * ((j * k) % n) / n) for j in range(n))
            im = math.fsum(-z[j] * math.sin(2 * math.pi * ((j * k) % n) / n) for j in range(n))
            amps.append(math.hypot(re, im) / n if k else re / n)
        lo, hi = min(amps), max(amps)
        f.write("fourier %d %s\n" % (len(amps), " ".join("%.17g" % ((a - lo) / (hi - lo)) for a in amps)))
        m = int(0.8 * n)
        mean = math.fsum(z) / n
        v = math.fsum((t - mean) ** 2 for t in z) / (n - 1)
        c = []
        for g in range(m + 1):
            a = z[:n - g]; b = z[g:]
            ma = math.fsum(a) / len(a); mb = math.fsum(b) / len(b)
            c.append(math.fsum((p - ma) * (q - mb) for p, q in zip(a, b)) / len(a))
        spec = []
        for e in range(1, m + 1):
            terms = []
            for g in range(1, m + 1):
                t = g / m
                w = 1 - 6 * t * t + 6 * t ** 3 if g <= m / 2 else 2 * (1 - t) ** 3
                terms.append(w * c[g] * math.cos(math.pi * ((g * e) % (2 * m)) / m))
            spec.append(v / (2 * math.pi) + math.fsum(terms) / math.pi)
        f.write("parzen %d %s\n" % (len(spec), " ".join("%.17g" % s for s in spec)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/numeric/data/lag_direct.txt")
