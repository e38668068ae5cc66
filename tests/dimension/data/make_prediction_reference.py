#!/usr/bin/env python3
"""Nearest-neighbour prediction of missing values, written literally as
prediction_reference.txt beside this script. Plain Python, no libraries.

Per reference position P (0, s, 2s, ... below V - F, V = N - (m-1)tau,
F = s*L): in missing-only mode the reference is searched only when the
vector at P + F holds the missing code (component e = its first one, left
out of the distance in the main pass with L = 0). A search scans every
candidate Q != P that is not used and not the code at Q, and whose compared
components hold no code, with d = sqrt(sum of squares + 1e-19); the nearest
(first on a tie) with d below R is marked used and taken when its target
vector at Q + F (Q + F + m*tau < N) holds no code; the search repeats until
100 neighbours were taken or none qualifies. Targets T = P + F + j*tau are
predicted by the weighted mean (main pass, w = 1/d) or the plain mean
(forecast pass). A target holding the code gets the prediction when at
least m neighbours were taken; otherwise, in the full mode, the prediction
is summed per position and its squared error per reference.
"""
import math
import os

MISSING = 9999.991111
MARK = -9999.991111


def henon(n, a=1.4, b=0.3, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - a * x * x + y, b * x
        if i >= transient:
            out.append(x)
    return out


def run_pass(x, m, tau, s, lag, radius, code, has_code, missing_only, forecast):
    n = len(x)
    v = n - (m - 1) * tau
    f = s * lag
    sums = [MISSING] * n
    counts = [0] * n
    missing = sum(1 for t in x if t == code)
    for i in range(n):
        if x[i] == code:
            sums[i] = MARK
    if missing == 0:
        missing_only = False
    lines, errors = [], []
    predicted = non_predicted = 0
    g = 0.0
    most_inside = 0
    p_ref = 0
    while p_ref < v - f:
        e = -1
        search = True
        if missing_only:
            first = [j for j in range(m) if x[p_ref + f + j * tau] == code]
            search = bool(first)
            if search and not forecast and lag == 0:
                e = first[0]
        compared = [j for j in range(m) if j != e]
        used = set()
        k = 0
        buf = [0.0] * m
        wsum = 0.0
        inside = 0
        while search and k < 100:
            best, best_q = radius, -1
            q = 0
            while q < v:
                if q != p_ref and q not in used and x[q] != code:
                    if all(x[p_ref + j * tau] != code and x[q + j * tau] != code for j in compared):
                        d = math.sqrt(sum((x[p_ref + j * tau] - x[q + j * tau]) ** 2 for j in compared) + 1e-19)
                        g = max(g, d)
                        if not used and d < radius:
                            inside += 1
                        if d < best:
                            best, best_q = d, q
                q += s
            if best_q < 0:
                break
            used.add(best_q)
            t0 = best_q + f
            if has_code and t0 + m * tau < n and all(x[t0 + j * tau] != code for j in range(m)):
                k += 1
                w = 1.0 if forecast else 1.0 / best
                for j in range(m):
                    buf[j] += w * x[t0 + j * tau]
                wsum += w
        most_inside = max(most_inside, inside)
        squares = 0.0
        for j in range(m):
            t = p_ref + f + j * tau
            p = 0.0
            if k > 0:
                p = buf[j] / (k if forecast else wsum)
            if has_code and x[t] == code:
                if not missing_only or k > 0:
                    lines.append("***%i.%i:%f (%.0f) - Original: %f" % (p_ref + lag, j + 1, p, k, x[t]))
                if k >= m:
                    x[t] = p
                    predicted += 1
                else:
                    non_predicted += 1
            elif not missing_only:
                lines.append("%i.%i:%f (%.0f) - Original: %f" % (p_ref + lag, j + 1, p, k, x[t]))
                if k >= m:
                    if sums[t] != MARK:
                        if sums[t] == MISSING:
                            sums[t] = 0.0
                        sums[t] += p
                        counts[t] += 1
                    squares += (p - x[t]) ** 2
        errors.append(math.sqrt(squares) if k >= m and squares > 0 else MISSING)
        p_ref += s
    for i in range(n):
        if sums[i] == MARK or counts[i] == 0:
            sums[i] = MISSING
        else:
            sums[i] /= counts[i]
    return dict(lines=lines, errors=errors, sums=sums, series=x, predicted=predicted,
                non_predicted=non_predicted, missing=missing, g=g, most_inside=most_inside)


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    out = ["# key values (see make_prediction_reference.py)"]

    # Two adjacent gaps, m 3, radius 0.2: more than 100 neighbours lie
    # inside the radius, and the second gap is compared with the first fill.
    x = henon(2000)
    original = x[:]
    x[1000] = MISSING
    x[1001] = MISSING
    r = run_pass(x, 3, 1, 1, 0, 0.2, MISSING, True, True, False)
    assert r["most_inside"] > 100, r["most_inside"]
    assert r["predicted"] == 2 and r["non_predicted"] == 0
    out.append("gaps-original " + numbers([original[1000], original[1001]]))
    out.append("gaps-filled " + numbers([r["series"][1000], r["series"][1001]]))
    out.append("gaps-counts %d %d %d" % (r["missing"], r["predicted"], r["non_predicted"]))
    for line in r["lines"]:
        out.append("gaps-line " + line)

    # No gap, m 3, lag 0, radius 0.3: every reference predicted from its
    # neighbours' own vectors; errors, mean predictions, largest distance.
    y = henon(200)
    r = run_pass(y[:], 3, 1, 1, 0, 0.3, MISSING, True, True, False)
    out.append("full-errors " + numbers(r["errors"]))
    out.append("full-prediction " + numbers(r["sums"]))
    out.append("full-largest " + repr(r["g"]))
    out.append("full-lines %d" % len(r["lines"]))
    out.append("full-line0 " + r["lines"][0])

    # Forecast pass, m 2, lag 2, spacing 1, radius 0.2, box off: plain
    # means of the neighbours' vectors two steps ahead.
    r = run_pass(y[:], 2, 1, 1, 2, 0.2, MISSING, True, False, True)
    out.append("forecast-errors " + numbers(r["errors"]))
    out.append("forecast-prediction " + numbers(r["sums"]))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "prediction_reference.txt")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
