#!/usr/bin/env python3
"""Writes roc_reference.txt. Cases are drawn with a fixed seed (predictor
values on a coarse grid so that ties occur, plus a few pairs closer than
1e-5). Everything is computed by brute force over explicit pairs and triples:
- auc: the mean of psi over all negative-positive pairs, psi = 1 when the
  positive's value is larger, 0.5 when |a - b| <= 1e-5, else 0 (Mann-Whitney);
- the variance terms as explicit means over (i, j, k != i) and (i, j, l != j)
  triples, and SD = sqrt((v + (n1-1) c01 + (n0-1) c10) / ((n0-1)(n1-1)));
- the covariance of two predictors the same way with mixed products;
- empirical: the curve from (0, 0) through one point per distinct predictor
  value (cases above value - 1e-12 called positive), trapezoidal area."""
import math
import random


def psi(a, b):
    if b > a:
        return 1.0
    return 0.5 if abs(a - b) <= 1e-5 else 0.0


def terms(neg_a, pos_a, neg_b, pos_b):
    n0, n1 = len(neg_a), len(pos_a)
    pairs = n0 * n1
    A = sum(psi(x, y) for x in neg_a for y in pos_a) / pairs
    B = sum(psi(x, y) for x in neg_b for y in pos_b) / pairs
    w = sum(psi(neg_a[i], pos_a[j]) * psi(neg_b[i], pos_b[j]) for i in range(n0) for j in range(n1)) / pairs - A * B
    s10 = sum(psi(neg_a[i], pos_a[j]) * psi(neg_b[k], pos_b[j])
              for i in range(n0) for j in range(n1) for k in range(n0) if k != i) / (pairs * (n0 - 1)) - A * B
    s01 = sum(psi(neg_a[i], pos_a[j]) * psi(neg_b[i], pos_b[l])
              for i in range(n0) for j in range(n1) for l in range(n1) if l != j) / (pairs * (n1 - 1)) - A * B
    return A, B, (w + (n1 - 1) * s01 + (n0 - 1) * s10) / ((n0 - 1) * (n1 - 1))


def empirical(state, pred):
    pts = [(0.0, 0.0)]
    for v in sorted(set(pred)):
        t = v - 1e-12
        tp = sum(1 for s, p in zip(state, pred) if s == 1 and p > t)
        fn = sum(1 for s, p in zip(state, pred) if s == 1 and p <= t)
        fp = sum(1 for s, p in zip(state, pred) if s == 0 and p > t)
        tn = sum(1 for s, p in zip(state, pred) if s == 0 and p <= t)
        sens = tp / (tp + fn) if tp else 0.0
        specificity = tn / (tn + fp) if tn else 0.0
        pts.append((1 - specificity, sens))
    pts.sort()
    return sum((pts[k][0] - pts[k - 1][0]) * (pts[k - 1][1] + pts[k][1]) / 2 for k in range(1, len(pts)))


rng = random.Random(4711)
with open("roc_reference.txt", "w") as out:
    for line in __doc__.strip().splitlines():
        out.write("# " + line + "\n")
    for n0, n1 in ((12, 9), (20, 25), (7, 30)):
        state = [0] * n0 + [1] * n1
        rng.shuffle(state)
        p1 = [round(rng.gauss(1.0 if s else 0.0, 1.0) * 4) / 4 for s in state]
        p2 = [round(rng.gauss(0.6 if s else 0.0, 1.0) * 2) / 2 + (3e-6 if i % 5 == 0 else 0.0) for i, s in enumerate(state)]
        neg1 = [p for s, p in zip(state, p1) if s == 0]
        pos1 = [p for s, p in zip(state, p1) if s == 1]
        neg2 = [p for s, p in zip(state, p2) if s == 0]
        pos2 = [p for s, p in zip(state, p2) if s == 1]
        a1, _, var1 = terms(neg1, pos1, neg1, pos1)
        a2, _, var2 = terms(neg2, pos2, neg2, pos2)
        _, _, cov = terms(neg1, pos1, neg2, pos2)
        out.write("state " + " ".join(str(s) for s in state) + "\n")
        out.write("p1 " + " ".join(repr(v) for v in p1) + "\n")
        out.write("p2 " + " ".join(repr(v) for v in p2) + "\n")
        out.write("expect %r %r %r %r %r %r %r\n" % (
            empirical(state, p1), a1, math.sqrt(var1), a2, math.sqrt(var2), cov, empirical(state, p2)))
