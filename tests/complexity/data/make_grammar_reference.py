#!/usr/bin/env python3
"""Grammar complexity by brute force: symbols are texts, n-grams tuples of
texts counted in a dictionary. Run: python3 make_grammar_reference.py > grammar_reference.txt

Rules: orders start + 1 .. end (start 1, end 3); threshold 2 for pairs, 1
above; the most frequent n-gram (overlapping count), ties to the greatest
concatenated text in unsigned byte order (equal concatenations: by the texts
in turn); it becomes a rule when its count without overlap also exceeds the
threshold; an order ends at the first failure and the whole compression when
the failing count is below 2. Complexity: symbols left (runs of equal
non-terminals as one) + rule costs + trunc(sum of log2 run lengths)."""

import math
import random


def terminal(v):
    t = "%04.0f" % v
    if t.startswith("-") and set(t[1:]) == {"0"}:
        return "0000"
    return t


def log2(m):
    return math.log10(m) / math.log10(2)


def key(gram):
    return ("".join(gram).encode("latin-1"), tuple(s.encode("latin-1") for s in gram))


def is_nonterminal(s):
    return s.startswith("A")


def rule_costs(gram):
    count, logs, u = len(gram), 0.0, 0
    while u < len(gram) - 1:
        m = 1
        if is_nonterminal(gram[u]):
            while u + m < len(gram) and gram[u + m] == gram[u]:
                m += 1
        if m >= 2:
            count -= m - 1
            logs += log2(m)
            u += m
        else:
            u += 1
    return count, logs


def compress(values, start=1, end=3):
    seq = [terminal(v) for v in values]
    slow = fast = 13
    rules_count, rules_logs = 0, 0.0
    finished = False
    for order in range(start + 1, end + 1):
        if finished:
            break
        threshold = 2 if order <= 2 else 1
        while True:
            n = len(seq)
            if n < order:
                failed = 0
                break
            counts = {}
            for k in range(n - order + 1):
                g = tuple(seq[k:k + order])
                if sum(len(s) for s in g) >= 200:
                    return -1
                counts[g] = counts.get(g, 0) + 1
            best = max(counts.values())
            candidates = [g for g, c in counts.items() if c == best]
            cand = max(candidates, key=key)
            if best <= threshold:
                failed = best
                break
            separate, k = 0, 0
            while k + order <= n:
                if tuple(seq[k:k + order]) == cand:
                    separate += 1
                    k += order
                else:
                    k += 1
            if separate <= threshold:
                failed = separate
                break
            fast += 1
            if fast == 48:
                fast = 58
            if fast >= 255:
                fast = 13
                slow += 1
                if slow == 48:
                    slow = 58
            symbol = "AA" + chr(slow) + chr(fast)
            c, l = rule_costs(cand)
            rules_count += c
            rules_logs += l
            out, r = [], 0
            while r < n:
                if r + order <= n and tuple(seq[r:r + order]) == cand:
                    out.append(symbol)
                    r += order
                else:
                    out.append(seq[r])
                    r += 1
            seq = out
        if failed < 2:
            finished = True
    length, run_logs, i = 0, 0.0, 0
    while i < len(seq):
        m = 1
        if is_nonterminal(seq[i]):
            while i + m < len(seq) and seq[i + m] == seq[i]:
                m += 1
        if m >= 2:
            run_logs += log2(m)
        length += 1
        i += m
    return length + rules_count + math.trunc(run_logs + rules_logs)


def classes(values, k):
    lo, hi = min(values), max(values)
    w = (hi - lo) / k
    out = []
    for x in values:
        c = math.floor((x - lo) / w + 0.5) + 1
        out.append(min(k, c))
    return out


def fmt(v):
    return " ".join("MISSING" if x == 9999.991111 else repr(float(x)) for x in v)


cases = {
    "alternating": [1, 2, 1, 2, 1, 2],
    "sortedAlternating": [1, 1, 1, 2, 2, 2],
    "eightEqual": [4] * 8,
    "sixEqual": [4] * 6,
    "fourEqual": [4] * 4,
    "countUp": [1, 2, 3] * 4,
    "single": [7],
    "twoDifferent": [7, 8],
    "threeEqual": [1, 1, 1],
    "missing": [9999.991111, 3, 9999.991111, 3, 9999.991111, 3],
    "negative": [-5, 3, -12, -5, 3, -12, 7, -5, 3, 2, -12, 7, -0.4, 0, -5, 3],
    "mixedWidths": [12345, 6, 1234, 50006, 12345, 6, 1234, 50006, 12345, 6, 1234, 50006, 7, 12345, 6],
}
random.seed(30)
ar, x = [], 0.0
for _ in range(120):
    x = 0.7 * x + random.gauss(0, 1)
    ar.append(x)
cases["arClasses"] = classes(ar, 5)

print("# Grammar complexity by brute force, see make_grammar_reference.py")
for name, values in cases.items():
    print(name + "Series", fmt(values))
    print(name + "GC", compress(values))
    print(name + "Sorted", compress(sorted(values)))
window = 40
series = cases["arClasses"]
print("windowGC", " ".join(str(compress(series[k:k + window])) for k in range(0, len(series) - window + 1)))
print("windowSorted", " ".join(str(compress(sorted(series[k:k + window]))) for k in range(0, len(series) - window + 1)))
print("window3GC", " ".join(str(compress(series[k:k + window])) for k in range(0, len(series) - window + 1, 3)))
