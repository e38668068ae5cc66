#!/usr/bin/env python3
"""Writes distribution_reference.txt: reference values for the distribution
functions, computed with mpmath at 40 significant digits (regularised
incomplete beta and gamma functions by mpmath's own hypergeometric series,
inverse error function, log-gamma) and with exact rational arithmetic
(Python fractions) for the counting probabilities. None of these numbers come
from the C++ code under test. Run: python3 make_distribution_reference.py
"""
from fractions import Fraction
from math import comb
import mpmath as mp

mp.mp.dps = 40


def t_cdf(t, df):
    """P(T <= t) for Student's t, from the regularised incomplete beta."""
    t = mp.mpf(t)
    tail = mp.betainc(mp.mpf(df) / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2
    return 1 - tail if t >= 0 else tail


def t_upper_quantile(p, df):
    """t > 0 with P(T > t) = p, by bisection in 40-digit arithmetic."""
    lo, hi = mp.mpf(0), mp.mpf(1)
    while 1 - t_cdf(hi, df) > p:
        hi *= 2
    for _ in range(200):
        mid = (lo + hi) / 2
        if 1 - t_cdf(mid, df) > p:
            lo = mid
        else:
            hi = mid
    return hi


def normal_quantile(p):
    return mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1)


def chisq_upper(x, df):
    return mp.gammainc(mp.mpf(df) / 2, mp.mpf(x) / 2, mp.inf, regularized=True)


def chisq_lower(x, df):
    return mp.gammainc(mp.mpf(df) / 2, 0, mp.mpf(x) / 2, regularized=True)


def f_upper(f, d1, d2):
    """P(F > f) = 1 - I_{d1 f/(d1 f + d2)}(d1/2, d2/2)."""
    f = mp.mpf(f)
    return 1 - mp.betainc(mp.mpf(d1) / 2, mp.mpf(d2) / 2, 0, d1 * f / (d1 * f + d2), regularized=True)


def hypergeometric(N, K, n, m):
    return Fraction(comb(K, m) * comb(N - K, n - m), comb(N, n))


def poisson(lam, k):
    lam = mp.mpf(lam)
    return mp.exp(-lam) * lam ** k / mp.factorial(k)


def fisher_two_sided(n1, n2, p1, p2):
    """Two-sided Fisher exact p: sum of the probabilities of all tables with the
    observed margins that are not more probable than the observed table."""
    import math
    k1 = math.ceil(n1 * p1 - 0.49)
    k2 = math.ceil(n2 * p2 - 0.49)
    K, N = k1 + k2, n1 + n2
    def prob(a):  # a successes in group 1
        return Fraction(comb(n1, a) * comb(n2, K - a), comb(N, K))
    observed = prob(k1)
    return sum(prob(a) for a in range(max(0, K - n2), min(n1, K) + 1) if prob(a) <= observed)


def kolmogorov_tail(n, d):
    lam2 = (mp.mpf(n) - 1) * mp.mpf(d) ** 2
    return 1 - (1 + 2 * mp.nsum(lambda k: (-1) ** int(k) * mp.exp(-2 * k * k * lam2), [1, mp.inf]))


rows = []


def add(name, args, value):
    if isinstance(value, Fraction):
        value = mp.mpf(value.numerator) / value.denominator
    rows.append("%s %s %s" % (name, " ".join(repr(a) for a in args), mp.nstr(mp.mpf(value), 20)))


for df in (1, 2, 3, 4, 5, 7, 10, 15, 30, 999, 90000):
    for t in (0.1, 0.5, 1.0, 1.96, 2.5, 4.0, 8.0):
        add("TDistributionCdf", (t, df), t_cdf(t, df))
for df in (1, 2, 5, 10, 30, 999):
    for p in (0.5, 0.25, 0.1, 0.05, 0.025, 0.01, 0.001):
        add("TQuantile", (p, df), t_upper_quantile(p, df))
for p in (0.0001, 0.001, 0.01, 0.02425, 0.05, 0.2, 0.5, 0.7, 0.975, 0.999, 0.99999):
    add("NormalQuantile", (p,), normal_quantile(p))
for z in (0.0, 0.5, 1.0, 1.96, 3.0, 5.0, 6.9, 7.5, 9.0):
    add("NormalTwoSidedP", (z,), mp.erfc(mp.mpf(z) / mp.sqrt(2)))
for df in (1, 2, 3, 5, 10, 25, 100, 500):
    for x in (0.01, 0.5, 1.0, 3.84, 10.0, 30.0, 150.0):
        add("ChiSquarePApprox", (x, df), chisq_upper(x, df))
        add("ChiSquarePValue", (x, df), chisq_upper(x, df))
        add("ChiSquareCdf", (x, df), chisq_lower(x, df))
for x, df in ((1500.0, 1400), (1200.0, 1300), (2000.0, 2000), (50.0, 1500)):
    add("ChiSquarePApprox", (x, df), chisq_upper(x, df))
for d1, d2 in ((1, 1), (1, 10), (3, 7), (5, 20), (10, 10), (30, 4), (100, 100)):
    for f in (0.2, 1.0, 2.5, 6.0):
        add("FTestP", (f, d1, d2), f_upper(f, d1, d2))
for a, b in ((0.5, 0.5), (1, 1), (2, 5), (5, 2), (10, 30), (0.3, 4), (50, 60)):
    for x in (0.01, 0.2, 0.5, 0.8, 0.99):
        add("IncompleteBeta", (a, b, x), mp.betainc(a, b, 0, x, regularized=True))
for a in (0.5, 1.0, 2.5, 10.0, 40.0):
    for x in (0.1, 1.0, 3.0, 12.0, 45.0):
        add("GammaP", (a, x), mp.gammainc(a, 0, x, regularized=True))
for x in (0.1, 0.5, 1.0, 2.5, 10.0, 100.0, 1000.0):
    add("LogGamma", (x,), mp.loggamma(x))
for N, K, n, m in ((20, 7, 12, 4), (50, 25, 10, 0), (100, 30, 40, 12), (1000, 400, 300, 120), (10, 5, 5, 5)):
    add("HypergeometricProbability", (N, K, n, m), hypergeometric(N, K, n, m))
for lam, k in ((0.5, 0), (1.0, 3), (4.0, 2), (12.5, 10), (80.0, 75), (3.0, 20)):
    add("PoissonProbability", (lam, 1.0, k), poisson(lam, k))
for n1, n2, p1, p2 in ((10, 12, 0.3, 0.75), (25, 30, 0.2, 0.5), (40, 15, 0.9, 0.4), (7, 9, 0.0, 0.5555555556)):
    add("FisherExactFromRates", (n1, n2, p1, p2), fisher_two_sided(n1, n2, p1, p2))
for r, n in ((0.1, 30), (0.3, 20), (0.5, 12), (-0.45, 50), (0.9, 5)):
    rr = mp.mpf(r)
    t = rr * mp.sqrt((n - 2) / (1 - rr * rr))
    add("CorrelationPValue", (r, n), 1 - t_cdf(abs(t), n - 2))
for n, d in ((20, 0.1), (50, 0.2), (100, 0.05), (500, 0.03)):
    add("KolmogorovSmirnovP", (n, d), kolmogorov_tail(n, d))

with open("distribution_reference.txt", "w") as out:
    out.write("# Reference values for the distribution functions.\n")
    out.write("# Computed once by make_distribution_reference.py in this folder with mpmath\n")
    out.write("# (40 significant digits: regularised incomplete beta and gamma, erfinv,\n")
    out.write("# loggamma, bisection for the t quantile) and exact fractions for the\n")
    out.write("# hypergeometric and Fisher probabilities; independent of the C++ code.\n")
    out.write("# Line: function name, arguments, exact value. Argument order:\n")
    out.write("#   TDistributionCdf t df | TQuantile p df (upper tail p) | NormalQuantile p\n")
    out.write("#   NormalTwoSidedP z | ChiSquare* x df | FTestP F df1 df2 (upper tail)\n")
    out.write("#   IncompleteBeta a b x | GammaP a x | LogGamma x\n")
    out.write("#   HypergeometricProbability N K n m | PoissonProbability a b k (lambda = a b)\n")
    out.write("#   FisherExactFromRates n1 n2 p1 p2 | CorrelationPValue r n | KolmogorovSmirnovP N D\n")
    for row in rows:
        out.write(row + "\n")
print(len(rows), "rows")
