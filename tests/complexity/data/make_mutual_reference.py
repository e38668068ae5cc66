# Reference curves of the adaptive-partition mutual information, computed
# with an independent plain-Python implementation: the box recursion splits
# explicit point lists instead of scanning rank ranges, and the ranks come
# from the descending Hoare split written out again here.
# Run: python3 make_mutual_reference.py > mutual_reference.txt
import math


def hoare_sort_desc(values, index, lo, hi):
    stack = [(lo, hi)]
    while stack:
        lo, hi = stack.pop()
        if lo >= hi:
            continue
        pivot = values[lo]
        i, j = lo - 1, hi + 1
        while True:
            j -= 1
            while pivot > values[j]:
                j -= 1
            i += 1
            while values[i] > pivot:
                i += 1
            if i < j:
                values[i], values[j] = values[j], values[i]
                index[i], index[j] = index[j], index[i]
            else:
                break
        stack.append((j + 1, hi))
        stack.append((lo, j))


def ranks_by_position(v):
    values = list(v)
    index = list(range(len(v)))
    hoare_sort_desc(values, index, 0, len(v) - 1)
    return index


def box_f(points, x0, y0, side):
    c = len(points)
    if c <= 1:
        return 0
    if c == 2:
        return 4
    h = side // 2
    total = 2 * c
    for upper_y in (False, True):
        for upper_x in (False, True):
            sub = [(px, py) for (px, py) in points
                   if (px >= x0 + h) == upper_x and (py >= y0 + h) == upper_y]
            total += box_f(sub, x0 + h if upper_x else x0, y0 + h if upper_y else y0, h)
    return total


def curve(x, max_lag):
    N = len(x)
    n = 1
    while n + max_lag <= N:
        n *= 2
    n //= 2
    a = ranks_by_position(x[:n])
    out = []
    for lag in range(max_lag + 1):
        order = ranks_by_position(x[lag:lag + n])
        b = [0] * n
        for k, t in enumerate(order):
            b[t] = k
        points = [(k, b[a[k]]) for k in range(n)]
        # The root box always counts n pairs.
        f = 4 if n == 2 else (0 if n < 2 else 2 * n + sum(
            box_f([(px, py) for (px, py) in points if (px >= n // 2) == ux and (py >= n // 2) == uy],
                  n // 2 if ux else 0, n // 2 if uy else 0, n // 2)
            for uy in (False, True) for ux in (False, True)))
        out.append(f / n - math.log2(n))
    return out


def first_minimum(c):
    for lag in range(2, len(c)):
        if c[lag - 2] > c[lag - 1] and c[lag] > c[lag - 1]:
            return lag - 1
    return 0


def emit(key, series, max_lag):
    c = curve(series, max_lag)
    print(key + "Series", " ".join(repr(v) for v in series))
    print(key + "Curve", " ".join("%.15g" % v for v in c))
    print(key + "Minimum", first_minimum(c))


print("# Independent plain-Python reference, see make_mutual_reference.py")
r, scores = 0.3, []
for _ in range(300):
    r = 3.9 * r * (1 - r)
    scores.append(float(round(6 * r)))  # item scores 0..6 with many ties
emit("scores", scores, 12)
wave = [round(math.sin(2 * math.pi * t / 40) + 0.3 * math.sin(2 * math.pi * t / 7.3), 6) for t in range(400)]
emit("wave", wave, 30)
