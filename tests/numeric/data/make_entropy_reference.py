#!/usr/bin/env python3
"""Writes entropy_reference.txt. Series are drawn with a fixed seed; every
value is a small whole or half number, so single precision changes nothing.
- shannon: -sum p log2 p over a Counter of the non-missing values; max: log2 of
  the number of distinct values.
- permutation n: each window is coded as the tuple of its dense ranks (index
  in sorted(set(window))); entropy of the Counter of tuples.
- symbols n type: tuples of three-way comparisons (neighbours, against the
  first value, against the window mean); entropy of the Counter of tuples.
- mutual: H(X) + H(Y) - H(X,Y) from the explicit contingency Counter of the
  complete pairs (a formula different from the kernel's sum over cells).
The missing code 9999.991111 is written as the word MISSING."""
import math
import random
from collections import Counter

MISSING = "MISSING"


def entropy(counter):
    total = sum(counter.values())
    if total < 2:
        return 0.0
    return -sum((c / total) * math.log2(c / total) for c in counter.values())


def valid(xs):
    return [x for x in xs if x != MISSING]


def perm_entropy(xs, n):
    keys = Counter()
    for s in range(len(xs) - n + 1):
        w = xs[s:s + n]
        order = sorted(set(w))
        keys[tuple(order.index(v) for v in w)] += 1
    return entropy(keys)


def cmp3(a, b, less, equal, greater):
    return less if a < b else (equal if a == b else greater)


def symbol_entropy(xs, n, t):
    keys = Counter()
    for s in range(len(xs) - n + 1):
        w = xs[s:s + n]
        if t == 0:
            key = tuple(cmp3(w[k], w[k + 1], 0, 1, 2) for k in range(n - 1))
        elif t == 1:
            key = tuple(cmp3(w[0], w[k], 0, 1, 2) for k in range(1, n))
        else:
            m = sum(w) / n
            key = tuple(cmp3(w[k], m, 2, 1, 0) for k in range(n))
        keys[key] += 1
    return entropy(keys)


def mutual(xs, ys):
    pairs = [(a, b) for a, b in zip(xs, ys) if a != MISSING and b != MISSING]
    hx = entropy(Counter(a for a, _ in pairs))
    hy = entropy(Counter(b for _, b in pairs))
    hxy = entropy(Counter(pairs))
    return hx + hy - hxy, hx, hy, len(pairs)


rng = random.Random(1214)
series = {
    "dice": [rng.randint(1, 6) for _ in range(300)],
    "halves": [rng.randint(-4, 4) / 2 for _ in range(200)],
    "walk": [],
    "gappy": [rng.choice([1, 2, 3, MISSING]) for _ in range(150)],
}
v = 0
for _ in range(400):
    v += rng.choice([-1, 0, 1, 1])
    series["walk"].append(v)
partner = {
    "dice": [(x + rng.randint(0, 2)) % 4 for x in series["dice"]],
    "gappy": [rng.choice([0, 1, MISSING]) if x == MISSING else (x * 2 if rng.random() < 0.7 else 5) for x in series["gappy"]],
}


def fmt(x):
    return MISSING if x == MISSING else repr(float(x))


with open("entropy_reference.txt", "w") as out:
    for line in __doc__.strip().splitlines():
        out.write("# " + line + "\n")
    for name, xs in series.items():
        out.write("series %s %s\n" % (name, " ".join(fmt(x) for x in xs)))
    for name, ys in partner.items():
        out.write("series %s_y %s\n" % (name, " ".join(fmt(x) for x in ys)))
    for name, xs in series.items():
        vx = valid(xs)
        out.write("shannon %s %r %r\n" % (name, entropy(Counter(vx)), math.log2(len(set(vx)))))
        if MISSING in xs:
            continue
        for n in (2, 3, 4, 5):
            out.write("permutation %s %d %r\n" % (name, n, perm_entropy(xs, n)))
            for t in (0, 1, 2):
                out.write("symbols %s %d %d %r\n" % (name, n, t, symbol_entropy(xs, n, t)))
    for name, ys in partner.items():
        mi, hx, hy, n = mutual(series[name], ys)
        out.write("mutual %s %r %r %r %d\n" % (name, mi, hx, hy, n))
