#!/usr/bin/env python3
"""Fixed-evolution-time Lyapunov estimates of Henon and logistic-map
series by a plain step-by-step run, written as fixed_evolution_reference.txt
beside this script.

Delay vectors are numbered 1 .. npt. Every vector is filed in the grid cell of
its components (resolution cells per axis over the range padded by 1 % on both
sides), the latest first. A search around fiducial i visits rings r0 .. R of
cells; ring r enumerates all (2r+1)^m offsets by a counter whose digits (base
2r+1, first coordinate most significant) minus r are the offsets, keeping for
r > 1 only cells with an offset of exactly +-r. Candidates near i or near the
end are excluded; the nearest admissible one (and, when replacing, the better
oriented one) wins. The run evolves pairs by the evolution time, sums
ln(d_f / d_i) and replaces neighbours that drift beyond the maximum
separation. Plain Python, no libraries.
"""
import math
import os


def henon(n, transient=1000):
    x, y = 0.1, 0.1
    out = []
    for i in range(transient + n):
        x, y = 1.0 - 1.4 * x * x + y, 0.3 * x
        if i >= transient:
            out.append(x)
    return out


def logistic(n, transient=1000):
    v = 0.3
    out = []
    for i in range(transient + n):
        v = 4.0 * v * (1.0 - v)
        if i >= transient:
            out.append(v)
    return out


def run(series, m, tau, res, minsep, maxsep, maxorient, evol):
    n = len(series)
    x = [0.0] + list(series)
    npt = n - (m - 1) * tau
    lo, hi = min(series), max(series)
    rng = hi - lo
    pmin = lo - 0.01 * rng
    cell = (hi + 0.01 * rng - pmin) / res

    def coords(i):
        return tuple(min(res - 1, max(0, int(math.floor((x[i + k * tau] - pmin) / cell)))) for k in range(m))

    cells = {}
    for i in range(1, npt + 1):
        cells.setdefault(coords(i), []).insert(0, i)

    def dist(a, b):
        return math.sqrt(sum((x[a + k * tau] - x[b + k * tau]) ** 2 for k in range(m)))

    last_usable = npt - evol

    def search(replace, i, j, maxdist):
        fc = coords(i)
        r0 = max(1, int(math.floor(minsep / cell)))
        rmax = int(math.floor(maxdist / cell + 0.5))
        best, bestd, besto = 0, maxdist, maxorient
        r = r0
        while True:
            side = 2 * r + 1
            for counter in range(side ** m):
                off = []
                c = counter
                for _ in range(m):
                    off.insert(0, c % side - r)
                    c //= side
                if r > 1 and max(abs(o) for o in off) != r:
                    continue
                cc = tuple(fc[k] + off[k] for k in range(m))
                if any(v < 0 or v > res - 1 for v in cc):
                    continue
                for cand in cells.get(cc, []):
                    if abs(cand - i) < evol or abs(cand - last_usable) < 2 * evol:
                        continue
                    d = dist(i, cand)
                    if not (minsep <= d and d < bestd and d != 0):
                        continue
                    o = 0.0
                    if replace:
                        dot = sum((x[i + k * tau] - x[j + k * tau]) * (x[i + k * tau] - x[cand + k * tau])
                                  for k in range(m))
                        o = math.acos(min(1.0, abs(dot) / (d * dist(i, j)))) * 57.3
                        if not o < besto:
                            continue
                        besto = o
                    best, bestd = cand, d
            r += 1
            if r > rmax:
                return best, bestd

    i, steps, total, estimate = 1, 0, 0.0, None
    fresh = True
    while True:
        if fresh:
            reach = maxsep
            while True:
                j, di = search(False, i, 0, reach)
                if j:
                    break
                reach *= 2
            fresh = False
        i += evol
        j += evol
        if i >= last_usable:
            return estimate, steps
        if j >= last_usable:
            i -= evol
            fresh = True
            continue
        df = max(dist(i, j), 0.1 * minsep)
        steps += 1
        total += math.log(df / di)
        estimate = total / (steps * evol)
        if df <= maxsep:
            di = df
            continue
        j2, d2 = search(True, i, j, maxsep)
        if j2:
            j, di = j2, d2
        else:
            fresh = True


def overflow_at(series, m, tau, res, most=19999):
    """Vector being filed when the box records would pass `most`, or 0.

    The records form one chain per level: a walk at level l follows the
    chain from the current record for the vector's coordinate l; a missing
    one is appended as a copy of the chain's last record with coordinate l
    set."""
    x = [0.0] + list(series)
    npt = len(series) - (m - 1) * tau
    lo, hi = min(series), max(series)
    rng = hi - lo
    pmin = lo - 0.01 * rng
    cell = (hi + 0.01 * rng - pmin) / res
    coords, succ = [None, [0] * m], [None, [0] * m]
    for i in range(1, npt + 1):
        c = [min(res - 1, max(0, int(math.floor((x[i + k * tau] - pmin) / cell)))) for k in range(m)]
        rec = 1
        for l in range(m):
            w, last, found = rec, rec, 0
            while w:
                if coords[w][l] == c[l]:
                    found = w
                    break
                last, w = w, succ[w][l]
            if not found:
                if len(coords) - 1 + 1 > most:
                    return i
                coords.append(list(coords[last]))
                coords[-1][l] = c[l]
                succ.append([0] * m)
                found = len(coords) - 1
                succ[last][l] = found
            rec = found
    return 0


CASES = [
    # name, series, m, tau, resolution, minsep, maxsep, max orientation, evolution
    ("henon-m2", henon(2000), 2, 1, 20, 0.001, 0.1, 30.0, 2),
    ("henon-m3", henon(1500), 3, 1, 12, 0.0005, 0.08, 45.0, 1),
    ("logistic-m1", logistic(1000), 1, 1, 50, 0.0001, 0.02, 30.0, 1),
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixed_evolution_reference.txt")
    with open(out, "w") as f:
        f.write("# name m tau resolution minsep maxsep orientation evolution -> estimate steps\n")
        for name, series, m, tau, res, minsep, maxsep, orient, evol in CASES:
            est, steps = run(series, m, tau, res, minsep, maxsep, orient, evol)
            f.write("%s %d %d %d %r %r %r %d %r %d\n" % (name, m, tau, res, minsep, maxsep, orient, evol, est, steps))
        # Henon N 20000, m 3, tau 1, resolution 1000: the vector at which the grid overflows
        f.write("overflow %d\n" % overflow_at(henon(20000), 3, 1, 1000))


if __name__ == "__main__":
    main()
