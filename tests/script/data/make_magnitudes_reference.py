#!/usr/bin/env python3
"""Reference values of the statistics that sum squares or products, on
questionnaire-like data scaled to the ends of the doubles: the script
commands Reliability, SD and Mean (row statistics), EuklidBetweenCases,
MeanCorrelationWindow, AbschKorrelieren, WordGrafik and Erweiterte WordGrafik,
Korrelieren_, Multiple Regression, Berechnungen Abschnittsweise (SD of
windows), Spektralanalyse and Polynom (least squares of order 8), and the
Reliability dialog's alpha report. By brute force: the doubles as stored
become exact fractions; means,
deviations, sums of squares and products, variances, matrix inverses and
ratios are exact, and only square roots, logarithms, tanh, cosines and the t
distribution are taken with mpmath at 60 digits.

Run: python3 make_magnitudes_reference.py > magnitudes_reference.txt
(needs Python 3 with mpmath).

Each case has 25 rows of four items (columns 1 to 4, whole answers 1 to 5
times the case's magnitude) and codes of three runs (column 5). In the case
"repeated" items 1 to 3 are plain answers and item 4 is one value near the
largest double in every row. The cases "o1e8", "o2p40", "o1e15" and
"o2p520" hold items about an offset far beyond their spread (of about 20, and
2^480 about 2^520), with the distances of EuklidBetweenCases to the first
three rows only. Each line: a key, then numbers. A number beyond
the doubles (above the largest, or so close to 0 that it rounds to 0) is
written BEYOND: the program must say "not computable", or leave the cell
missing where it stores a column. NONE marks a statistic that has no value
(a correlation with a constant).
"""

import os
import random
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from exact_reference import (ROWS, apart_cases, correlation, header, ks_p, least_squares, magnitude_cases, mean, mp,
                             offset_cases, out, polynomial, products, squares, t_upper)

# The runs of codes for AbschKorrelieren.
CODES = [1] * 9 + [2] * 8 + [3] * 8


def sd(xs):
    """The SD over N - 1 (over N for two values, as the statistics record
    divides)."""
    n = len(xs)
    return mpmath.sqrt(mp(squares(xs, mean(xs)) / (n - 1 if n > 2 else n)))


def ks_normality(values):
    """The program's KS p of the values at (x - AM) / SD."""
    m = mean(values)
    s = sd(values)
    # x - AM exactly first: at 60 digits a value near 1e308 would round away
    # a spread of ones.
    return ks_p(values, lambda x: mp(x - m) / s)


def fisher_mean(rs):
    """tanh of the mean Fisher z of the correlations that exist."""
    zs = [mpmath.atanh(r) for r in rs if r is not None]
    return mpmath.tanh(mpmath.fsum(zs) / len(zs))


def alpha(items):
    """Cronbach's alpha with item variances and the scale's variance over the
    same rows (no item has a gap here)."""
    k = len(items)
    scale = [sum(row, Fraction(0)) for row in zip(*items)]
    total = squares(scale, mean(scale))
    if total == 0:
        return Fraction(0)
    a = Fraction(k, k - 1) * (1 - sum((squares(x, mean(x)) for x in items), Fraction(0)) / total)
    return min(a, Fraction(1))


def dialog_report(name, items):
    """The alpha report: alpha, N, mean, SD and 95% band of the scale, the
    same divided by the number of items, KS of the scale scores, the mean
    item discrimination power (corrected item-total r), the
    intercorrelation and alpha from it."""
    k = len(items)
    scale = [sum(row, Fraction(0)) for row in zip(*items)]
    a = alpha(items)
    m = mean(scale)
    s = sd(scale)
    band = mpmath.mpf("1.96") * s * mpmath.sqrt(mp(1 - a))
    out(name + ".dialog.alpha", [a, len(scale), m, s, band, m / k, s / k, band / k])
    out(name + ".dialog.ks", [ks_normality(scale)])
    rest = [[sum(row, Fraction(0)) - row[i] for row in zip(*items)] for i in range(k)]
    discrimination = fisher_mean([correlation(items[i], rest[i]) for i in range(k)])
    pairs = [correlation(items[i], items[j]) for i in range(k) for j in range(i + 1, k)]
    inter = fisher_mean(pairs)
    out(name + ".dialog.r", [discrimination, inter, k * inter / ((k - 1) * inter + 1)])


def row_statistics(name, items, references):
    rows = list(zip(*items))
    out(name + ".row.mean", [mean(list(r)) for r in rows])
    out(name + ".row.sd", [sd(list(r)) for r in rows])
    # EuklidBetweenCases: one column per reference row, of the first
    # references rows.
    for ref in range(references):
        out(name + ".euklid%d" % ref,
            [mpmath.sqrt(mp(sum(((a - b) ** 2 for a, b in zip(r, rows[ref])), Fraction(0)))) for r in rows])


def window_correlation(name, items, width, step):
    """MeanCorrelationWindow over items 1 to 3: per window start the mean
    Fisher z of the pairs' r, back through tanh; NONE where the window runs
    past the rows."""
    result = []
    for g in range(0, ROWS, step):
        if g + width > ROWS:
            result.append(None)
            continue
        w = [x[g:g + width] for x in items[:3]]
        result.append(fisher_mean([correlation(w[i], w[j]) for i in range(3) for j in range(i + 1, 3)]))
    out(name + ".window", result)


def runs_correlation(name, x, y):
    """AbschKorrelieren: per row the r of its run of equal codes and the
    one-tailed p of t = r sqrt((n - 2) / (1 - r^2)) with n - 2 df."""
    rs, ps = [], []
    for i in range(ROWS):
        rows = [j for j in range(ROWS) if CODES[j] == CODES[i]]
        r = correlation([x[j] for j in rows], [y[j] for j in rows])
        n = len(rows)
        rs.append(r)
        ps.append(None if r is None else t_upper(n - 2, r * mpmath.sqrt((n - 2) / (1 - r * r))))
    out(name + ".runs.r", rs)
    out(name + ".runs.p", ps)


def pair_statistics(name, x, y):
    """Korrelieren_ in full: AM, SD, n, Min and Max of x and of y, then r,
    its one-tailed p, r^2, the slope a and the intercept b of y on x."""
    for side, v in (("x", x), ("y", y)):
        out(name + ".pair." + side, [mean(v), sd(v), len(v), min(v), max(v)])
    r = correlation(x, y)
    n = len(x)
    slope = products(x, y) / squares(x, mean(x))
    out(name + ".pair.r", [r, t_upper(n - 2, r * mpmath.sqrt((n - 2) / (1 - r * r))), r * r, slope,
                           mean(y) - slope * mean(x)])


def regression(name, y, predictors):
    """Multiple Regression of y on the predictors: per predictor beta, b,
    SE of b, T and the two-tailed p with N - k - 1 df; R and the intercept;
    the prediction of every row. NONE when a predictor has no spread (the
    command says why it cannot compute)."""
    if any(squares(x, mean(x)) == 0 for x in predictors):
        out(name + ".regression.R", [None])
        return
    n, k = len(y), len(predictors)
    _, my, sxx, inv, b, intercept = least_squares(y, predictors)
    fitted = [intercept + sum((bj * x[i] for bj, x in zip(b, predictors)), Fraction(0)) for i in range(n)]
    rss = sum(((yi - f) ** 2 for yi, f in zip(y, fitted)), Fraction(0))
    tss = squares(y, my)
    df = n - k - 1
    for i in range(k):
        se = mpmath.sqrt(mp(rss / df * inv[i][i]))
        t = mp(b[i]) / se
        out(name + ".regression.b%d" % i,
            [mp(b[i]) * mpmath.sqrt(mp(sxx[i][i] / tss)), b[i], se, t, 2 * t_upper(df, t)])
    out(name + ".regression.R", [mpmath.sqrt(mp(1 - rss / tss)), intercept])
    out(name + ".regression.fitted", fitted)


def window_sd(name, x, width):
    """Berechnungen Abschnittsweise, SD of each window of the width moved by
    one value."""
    out(name + ".windows", [sd(x[g:g + width]) for g in range(len(x) - width + 1)])


def spectrum(name, x):
    """Spektralanalyse: the Blackman-Tukey estimate with the Parzen window up
    to lag M = trunc(0.8 n) of the covariances over N pairs at each lag (0
    where a side of the lag has no spread), for the frequencies 1 .. M."""
    n = len(x)
    lags = int(0.8 * n)
    cov = []
    for g in range(lags + 1):
        a, b = x[:n - g], x[g:]
        cov.append(Fraction(0) if squares(a, mean(a)) == 0 or squares(b, mean(b)) == 0
                   else products(a, b) / (n - g))
    variance = squares(x, mean(x)) / (n - 1)
    result = []
    for e in range(1, lags + 1):
        total = mpmath.mpf(0)
        for g in range(1, lags + 1):
            t = Fraction(g, lags)
            w = 1 - 6 * t * t + 6 * t ** 3 if 2 * g <= lags else 2 * (1 - t) ** 3
            total += mp(w * cov[g]) * mpmath.cos(mpmath.pi * g * e / lags)
        result.append(mp(variance) / (2 * mpmath.pi) + total / mpmath.pi)
    out(name + ".spectrum", result)


def case_statistics(name, items, shown, references=ROWS):
    """Every statistic of a case of four items; the word-processor commands
    describe the item shown, and the distances are written for the first
    references rows."""
    dialog_report(name, items)
    # Script Reliability: all four items, then 1 and 2 with 3 and 4
    # reversed about 0 (0 - x is exact, as c - x would not be).
    out(name + ".script.alpha", [alpha(items), alpha(items[:2] + [[-v for v in x] for x in items[2:]])])
    row_statistics(name, items, references)
    window_correlation(name, items, 8, 4)
    runs_correlation(name, items[0], items[1])
    # WordGrafik: AM, SD, N.
    out(name + ".word", [mean(shown), sd(shown), len(shown)])
    pair_statistics(name, items[0], items[1])
    regression(name, items[0], items[1:])
    window_sd(name, items[0], 8)
    spectrum(name, items[0])
    # Polynom of item 1 on its row numbers: r, then the coefficients.
    coefficients, _, r = polynomial(items[0], 8)
    out(name + ".polynom", [r] + coefficients)


def main():
    rng = random.Random(20260312)
    header("make_magnitudes_reference.py")
    for name, magnitude, items in magnitude_cases(rng):
        # WordGrafik of item 1 (of the repeated item in "repeated").
        case_statistics(name, items, items[3] if magnitude is None else items[0])

    # Multiple Regression and Korrelieren_ of a criterion and predictors of
    # far apart magnitudes, one way and the other: b and its SE lie beyond
    # the doubles, while beta, T, p, R, the intercept and the predictions do
    # not.
    for name, items in apart_cases(rng):
        regression(name, items[0], items[1:])
        # Korrelieren_ of item 2 (x) and item 1 (y): the slope lies beyond
        # the doubles, the intercept does not.
        pair_statistics(name, items[1], items[0])

    # The same statistics about offsets far larger than the spread, with the
    # distances to three rows (differences of the data, which the offset
    # leaves whole); a seed of their own leaves the lines above as they were.
    for name, _, items in offset_cases(random.Random(20261216)):
        case_statistics(name, items, items[0], 3)


if __name__ == "__main__":
    main()
