#!/usr/bin/env python3
"""Reference figures of the phase-space viewer, computed straight from the
written rules: layout of the two- and three-dimensional views, rotation
(x, then y, then z axis), oblique projection, shade and near flag, and the
potential-grid counts and greys by testing every point against every cell.

Writes phase_space_reference.txt beside this script. Lines:
  case <name> <threeD> <width> <height> <lag> <ax> <ay> <az> <pivotKind> <swapTB> <swapLR> <swapXY>
  series <v0> <v1> ...
  bounds <lo> <hi> <scaleF> <A> <B> <C> <d>
  point <i> <missing> <x> <y> <sx> <sy> <shade> <near>
  grid <G> <max>
  cell <cx> <cy> <count> <grey>
"""
import math
import os

MISSING = 9999.991111


def layout(three_d, width, height):
    # The width rule, unless the window is too low: the x axis C (1008 k in
    # the plane, about 912 k in space) plus 95 layout units for its ticks and
    # value labels must stay within twice the height.
    k = min(width / 556.0, (2.0 * height - 95) / (912.0 if three_d else 1008.0))
    k = max(k, 0.0)
    if not three_d:
        near = int(150 * k)
        d = int(858 * k)
        return near, near, near + d, d
    near = int(150 * k)
    far = int(658 * k)
    d = far - near
    A = int(10 * k) + 150
    B = near + d // 2
    C = far + d // 2
    return A, B, C, d


def rotate(p, a):
    x, y, z = p
    ax, ay, az = a
    y1 = math.cos(ax) * y - math.sin(ax) * z
    z1 = math.cos(ax) * z + math.sin(ax) * y
    x1 = x
    x2 = math.cos(ay) * x1 + math.sin(ay) * z1
    z2 = math.cos(ay) * z1 - math.sin(ay) * x1
    x3 = math.cos(az) * x2 - math.sin(az) * y1
    y3 = math.cos(az) * y1 + math.sin(az) * x2
    return x3, y3, z2


def oblique(q):
    a = q[1] * math.sqrt(2.0) / 2.0
    angle = 45.0 * 3.14159265358979323846 / 180.0
    return q[0] + a * math.cos(angle), q[2] + a * math.sin(angle)


def value(series, i):
    return series[i] if 0 <= i < len(series) else MISSING


def is_missing(v):
    return 9999.990611 <= v <= 9999.991611


def project(series, i, three_d, lag, angles, A, C, lo, hi, scale, p, swaps, shade_wanted):
    tb, lr, xy = swaps
    if not three_d:
        u, v = value(series, i), value(series, i + lag)
        if is_missing(u) or is_missing(v):
            return None
        if tb:
            v = lo + hi - v
        if lr:
            u = lo + hi - u
        if xy:
            u, v = v, u
        r = rotate((u - p, v - p, 0.0), (0.0, 0.0, angles[2]))
        return A + (r[0] + p - lo) * scale, C - (r[1] + p - lo) * scale, 0, 0
    u, v, w = value(series, i), value(series, i + lag), value(series, i + 2 * lag)
    if is_missing(u) or is_missing(v) or is_missing(w):
        return None
    r = rotate((u - p, v - p, w - p), angles)
    shade, near = 0, 0
    if shade_wanted:
        depth = rotate((u, v, w), angles)[1]
        shade = 203 - math.floor(200 * math.floor(depth - lo) / math.ceil(hi - lo))
        near = 1 if depth <= p else 0
    q = (r[0] + p, r[1] + p, r[2] + p)
    s = oblique(q)
    return A + (s[0] - lo) * scale, C - (s[1] - lo) * scale, shade, near


def grey(c, mx):
    if c >= mx:
        return 0
    q = mx / 6.0
    for level, g in ((5, 35), (4, 70), (3, 105), (2, 140), (1, 175), (0.5, 210)):
        if c >= level * q:
            return g
    return 240


def fmt(x):
    return repr(float(x))


def case(out, name, series, three_d, width, height, lag, angles, pivot_kind, swaps=(0, 0, 0), grid=0, spacing=1):
    valid = [v for v in series if not is_missing(v)]
    lo, hi = math.floor(min(valid)), math.ceil(max(valid))
    A, B, C, d = layout(three_d, width, height)
    scale = d / (hi - lo)
    mean = sum(valid) / len(valid)
    centre = (hi + lo) / 2
    p = {"origin": 0.0, "mean": mean, "center": centre}[pivot_kind]
    out.append("case %s %d %d %d %d %s %s %s %s %d %d %d" % (name, three_d, width, height, lag, fmt(angles[0]),
                                                          fmt(angles[1]), fmt(angles[2]), pivot_kind, *swaps))
    out.append("series " + " ".join(fmt(v) for v in series))
    out.append("bounds %s %s %s %d %d %d %d" % (fmt(lo), fmt(hi), fmt(scale), A, B, C, d))
    dims = 3 if three_d else 2
    for i in range(len(series) - (dims - 1) * lag):
        pt = project(series, i, three_d, lag, angles, A, C, lo, hi, scale, p, swaps, True)
        if pt is None:
            out.append("point %d 1 0 0 0 0 0 0" % i)
        else:
            out.append("point %d 0 %s %s %d %d %d %d" % (i, fmt(pt[0]), fmt(pt[1]), int(pt[0] * 0.5),
                                                       int(pt[1] * 0.5), pt[2], pt[3]))
    if grid:
        # Every point below n - lag - 2 (by the spacing) against every cell.
        w = (hi - lo) / grid
        points = []
        for i in range(0, len(series) - lag - 2, spacing):
            pt = project(series, i, False, lag, angles, A, C, lo, hi, scale, centre, swaps, False)
            if pt is not None:
                points.append(pt)
        counts = {}
        for cx in range(1, grid + 1):
            for cy in range(1, grid + 1):
                x0, x1 = A + (cx - 1) * w * scale, A + cx * w * scale
                y0, y1 = C - cy * w * scale, C - (cy - 1) * w * scale
                counts[cx, cy] = sum(1 for (x, y, _, _) in points if x0 <= x <= x1 and y0 <= y <= y1)
        mx = max(counts.values())
        out.append("grid %d %d" % (grid, mx))
        for cx in range(1, grid + 1):
            for cy in range(1, grid + 1):
                out.append("cell %d %d %d %d" % (cx, cy, counts[cx, cy], grey(counts[cx, cy], mx)))


def main():
    out = []
    # Two-dimensional layout: data from 0 to 10, 0 at screen 75, 10 at 504.
    case(out, "plane", [0, 10, 2.5, 7.5, 5, 0.25, 9.75, 3], False, 556, 558, 1, (0.0, 0.0, 0.0), "center")
    case(out, "plane_turned_swapped", [0, 10, 2.5, 7.5, 5, 0.25, 9.75, 3], False, 556, 558, 1, (1.3, 0.9, 0.35),
         "mean", (1, 1, 1))
    # Three-dimensional view of a 556-pixel window, three pivots, a missing value.
    wave = [round(3 * math.sin(0.7 * k) + 0.4 * k, 6) for k in range(14)]
    wave[9] = MISSING
    case(out, "space_center", wave, True, 556, 558, 1, (0.4, 0.7, 1.1), "center")
    case(out, "space_mean_lag2", wave, True, 556, 558, 2, (2.2, 0.3, 5.9), "mean")
    case(out, "space_origin_wide", wave, True, 900, 900, 1, (0.0, 0.0, 0.0), "origin")
    # Windows lower than the layout is made for: the viewer's own drawing
    # window (556 x 516) and a lower one; a large window grows the plane.
    case(out, "plane_low", [0, 10, 2.5, 7.5, 5, 0.25, 9.75, 3], False, 556, 516, 1, (0.0, 0.0, 0.3), "center")
    case(out, "space_low", wave, True, 556, 400, 1, (0.4, 0.7, 1.1), "center")
    case(out, "space_viewer", wave, True, 556, 516, 1, (0.4, 0.7, 1.1), "center")
    case(out, "plane_large", [0, 10, 2.5, 7.5, 5, 0.25, 9.75, 3], False, 800, 800, 1, (0.0, 0.0, 0.0), "center")
    # Potential grid with points on cell bounds: data 0..8, G = 4 (cells 2 wide).
    walk = [0, 2, 4, 2, 6, 8, 4, 4, 1, 3, 5, 7, 8, 0, 2, 6, 6, 2, 4.5, 8]
    case(out, "grid_bounds", walk, False, 556, 558, 1, (0.0, 0.0, 0.0), "center", grid=4)
    case(out, "grid_bounds_lag2", walk, False, 556, 558, 2, (0.0, 0.0, 0.0), "center", grid=4, spacing=2)
    case(out, "grid_five", walk, False, 556, 558, 1, (0.0, 0.0, 0.0), "center", grid=5)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "phase_space_reference.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
