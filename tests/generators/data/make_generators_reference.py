#!/usr/bin/env python3
"""Reference series of the model generators, computed independently of the
program: every model is iterated here in plain Python, step by step, in the
evaluation order of the model's equations. fmod, pow, sin, cos and tanh are
the C library's (through ctypes), so each operation rounds exactly as the
program's. The 15-bit random source is rebuilt here for the seeded runs of
the two random simulation models.

Writes generators_reference.txt beside this script:
    case <name>
    column <name> <length>
    <index> <value>        (the first 200 values, then every 97th, and the last)
Values are Python's repr, which reads back to the same double.

Run: python3 make_generators_reference.py
"""

import ctypes
import os

libm = ctypes.CDLL("libm.so.6")
for _name in ("sin", "cos", "tanh"):
    getattr(libm, _name).restype = ctypes.c_double
    getattr(libm, _name).argtypes = [ctypes.c_double]
for _name in ("fmod", "pow"):
    getattr(libm, _name).restype = ctypes.c_double
    getattr(libm, _name).argtypes = [ctypes.c_double, ctypes.c_double]
sin, cos, tanh, fmod, cpow = libm.sin, libm.cos, libm.tanh, libm.fmod, libm.pow

TWO_PI = 6.283185307179586
PI = 3.141592653589793
SINE_TWO_PI = 6.283185308
MISSING = 9999.991111


class Source15:
    """The program's 15-bit linear congruential source."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def draw(self):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


# --- discrete maps -------------------------------------------------------

def henon(x, y, a, b, n, s):
    xs, ys = [], []
    for i in range(0, n + s + 1):
        xn = y + 1 - a * x * x
        yn = b * x
        if i > s:
            xs.append(xn)
            ys.append(yn)
        x, y = xn, yn
    return [("henon-x", xs), ("henon-y", ys)]


def logistic(x, r, n, s):
    xs = []
    for i in range(0, n + s + 1):
        x = r * x - r * x * x
        if i > s:
            xs.append(x)
    return [("verhulst_x", xs)]


def cat_map(sigma, n, s):
    x, y = 0.1, 0.2
    xs, ys = [], []
    for i in range(0, n + s):
        u = x + y + sigma * cos(TWO_PI * y)
        xn = abs(fmod(u, 1.0))
        yn = abs(fmod(2 * y + u, 1.0))
        if i > s:
            xs.append(xn)
            ys.append(yn)
        x, y = xn, yn
    return [("arnold_x", xs), ("arnold_y", ys)]


def circle_map(omega, k, n, s):
    theta = 0.5
    kk = k * 0.5 * PI
    xs = []
    for i in range(0, n + s):
        theta = fmod(abs(theta + omega - kk * sin(TWO_PI * theta)), 1.0)
        if i > s:
            xs.append(theta)
    return [("circle_x", xs)]


def sna(w, lam, n, s):
    x, theta = 0.5, 0.5
    xs, ts = [], []
    for i in range(0, n + s):
        xn = cos(TWO_PI * theta) * tanh(x) * 2 * lam
        tn = abs(fmod(theta + w, 1.0))
        if i > s:
            xs.append(xn)
            ts.append(tn)
        x, theta = xn, tn
    return [("sna_x", xs), ("sna_y", ts)]


# --- flows -----------------------------------------------------------------

def lorenz_rhs(r, sigma, b, x, y, z):
    return (sigma * y - sigma * x, r * x - z * x - y, y * x - b * z)


def roessler_rhs(a, b, c, x, y, z):
    return (-1 * y - z, a * y + x, b - c * z + z * x)


def euler(f, q, dt):
    fx, fy, fz = f(*q)
    return (q[0] + fx * dt, q[1] + fy * dt, q[2] + fz * dt)


def midpoint(f, q, dt):
    fx, fy, fz = f(*q)
    kx, ky, kz = fx * dt, fy * dt, fz * dt
    gx, gy, gz = f(kx + q[0], ky + q[1], kz + q[2])
    return (q[0] + (gx * dt + kx) * 0.5, q[1] + (gy * dt + ky) * 0.5, q[2] + (gz * dt + kz) * 0.5)


def rk4(f, q, dt):
    a = f(*q)
    k1 = [dt * v for v in a]
    b = f(*[q[i] + k1[i] * 0.5 for i in range(3)])
    k2 = [dt * v for v in b]
    c = f(*[q[i] + k2[i] * 0.5 for i in range(3)])
    k3 = [dt * v for v in c]
    d = f(*[q[i] + k3[i] for i in range(3)])
    k4 = [dt * v for v in d]
    return tuple(q[i] + (2 * k2[i] + k1[i] + 2 * k3[i] + k4[i]) / 6 for i in range(3))


class FlowRun:
    def __init__(self):
        self.c = 0
        self.cols = {"r": [], "x": [], "y": [], "z": []}

    def run(self, method, f, q, dt, n, s, k, r=None):
        for j in range(0, n + s):
            q = method(f, q, dt)
            self.c += 1
            if self.c == k:
                if j >= s:
                    if r is not None:
                        self.cols["r"].append(r)
                    self.cols["x"].append(q[0])
                    self.cols["y"].append(q[1])
                    self.cols["z"].append(q[2])
                self.c = 0
        return q


def lorenz(method, r, sigma, b, n, s, k, dt):
    run = FlowRun()
    run.run(method, lambda x, y, z: lorenz_rhs(r, sigma, b, x, y, z), (0.2, 0.2, 0.2), dt, n, s, k)
    return [("lorenz_x", run.cols["x"]), ("lorenz_y", run.cols["y"]), ("lorenz_z", run.cols["z"])]


def lorenz_rk_sweep(sigma, b, rmin, rmax, rstep, n, s, k, dt):
    run = FlowRun()
    q = (0.2, 0.2, 0.2)
    r = rmax
    while r >= rmin:
        q = run.run(rk4, lambda x, y, z, r=r: lorenz_rhs(r, sigma, b, x, y, z), q, dt, n, s, k, r)
        r -= rstep
    return [("lorenz_r", run.cols["r"]), ("lorenz_x", run.cols["x"]), ("lorenz_y", run.cols["y"]),
            ("lorenz_z", run.cols["z"])]


def roessler(a, b, c, n, s, k, dt):
    run = FlowRun()
    run.run(midpoint, lambda x, y, z: roessler_rhs(a, b, c, x, y, z), (3.3, 0.0, 0.0), dt, n, s, k)
    return [("roessler_x", run.cols["x"]), ("roessler_y", run.cols["y"]), ("roessler_z", run.cols["z"])]


def sinus(F, A, n, s, dt):
    T = n * dt
    t = 0.0
    w = (1 / F) * SINE_TWO_PI
    i = 0
    out = []
    while t < T:
        i += 1
        u = sin(w * t) * A
        if i > s:
            out.append(u)
        t += dt
    return [("sinus", out)]


def additive_sinus(F1, A1, F2, A2, n, s, dt):
    T = n * dt
    t = 0.0
    w1 = (1 / F1) * SINE_TWO_PI
    w2 = (1 / F2) * SINE_TWO_PI
    i = 0
    a, b, c = [], [], []
    while t < T:
        u1 = sin(w1 * t) * A1
        i += 1
        if i > s:
            u2 = sin((t - s * dt) * w2) * A2
            a.append(u1)
            b.append(u2)
            c.append(u1 + u2)
        t += dt
    return [("sinus_1", a), ("sinus_2", b), ("sin_sum", c)]


# --- simulation models -------------------------------------------------------

def schizophrenia(p_, dt, n, s, source):
    d, p, si, bC, bS, bW, bE, bD, F, C, S, W, E, D = p_
    rows = [[C], [S], [W], [E], [D]]

    def shown(v):
        return v if (v > -10 and v < 99999) else MISSING

    for i in range(1, n + s + 1):
        fS = F if source.draw() % 2 == 0 else 0
        fE = F if source.draw() % 2 == 0 else 0
        dC = (S * p * C + C * d - C * bC * C) * dt
        dS = (E * d * S + S * si + C * p * S - (D + W + S) * bS * S + fS) * dt
        dW = (W * si + S * si * W + W * (E * si) + W * (D * p) - W * bW * W) * dt
        dE = (E * d + E * si - (E + W) * bE * E + fE) * dt
        dD = (C * d * D + D * p - D * bD * D) * dt
        C += dC
        S += dS
        W += dW
        E += dE
        D += dD
        if i >= s:
            for col, v in zip(rows, (C, S, W, E, D)):
                col.append(shown(v))
    return list(zip(["Cog.Disord", "Stress", "Withdrawal", "Expressd E", "Delusion"], rows))


def game_addiction(p_, stop_switch, stop_step, dt, n, source):
    k = [None] + list(p_[0:8])
    P, T, SC, A, PL, CE, NE, F = p_[8:16]
    rows = [[v] for v in (P, T, SC, A, PL, CE, NE)]
    maxSC, maxNE = 40.0, 70.0
    x = k[6] * k[2]
    h = k[7] * 0.5
    q = k[7] * 4
    for i in range(0, n):
        dP = (CE * k[8] * P - (SC * k[1] + NE * k[3])) * dt
        if stop_switch != 0 and stop_step >= 0 and i >= stop_step:
            P = 1.0
            dP = 0.0
        SCn = SC + (PL * k[3] + T * k[4] - CE * k[4] * CE + A * k[2]) * 0.1 * dt
        Tn = T + (A * k[2] - (P * k[8] + CE * k[8])) * dt
        Pn = P + dP
        An = A + (NE * k[2] + T * k[2] + PL * k[2] - CE * k[7] + SC * k[3]) * 0.5 * dt
        CEn = CE + (h * P * P - (NE * k[3] * SC + A * k[3])) * dt
        PLn = PL + (A * k[2] + NE * k[3] - CE * k[7]) * dt
        NEn = NE + (k[2] / cpow(NE / maxNE, x) + ((1 - SC / maxSC) * (SC / maxSC) - k[5]) * q * SC
                    + (A * k[2] - P * k[8])) * dt
        vals = [max(v, 1.0) if v < 1 else v for v in (Pn, Tn, SCn, An, PLn, CEn, NEn)]
        Pn, Tn, SCn, An, PLn, CEn, NEn = vals
        Pn, Tn, SCn, An, CEn, NEn = [200.0 if v > 200 else v for v in (Pn, Tn, SCn, An, CEn, NEn)]
        if PLn > 100:
            PLn = 100.0
        if SCn > maxSC:
            maxSC = SCn
        if NEn > maxNE:
            maxNE = NEn
        if source.draw() % 2 == 0:
            CEn += F
        if CEn > 200:
            CEn = 200.0
        P, T, SC, A, PL, CE, NE = Pn, Tn, SCn, An, PLn, CEn, NEn
        for col, v in zip(rows, (P, T, SC, A, PL, CE, NE)):
            col.append(v)
    return list(zip(["Playing", "Trustwor", "SocialC", "Assert", "Planing", "CEmotions", "Needs"], rows))


def therapy(p_, tau, dt, n):
    In, Mo, Su, Em, Pr, a, c, e, m, r = p_
    rows = [[In], [Mo], [Su], [Em], [Pr]]

    def value_at(col, j):
        v = col[j]
        return MISSING if v != v or v in (float("inf"), float("-inf")) else v

    H = m + a + r
    K1 = a * 400 * c
    K2 = a * 50 * c
    K3 = c * 400 * c

    def sq(v):
        return v * v

    def fourth(v):
        s2 = v * v
        return s2 * s2

    for i in range(0, n):
        j = max(i - tau, 0)
        Su_d, Em_d, Pr_d = value_at(rows[2], j), value_at(rows[3], j), value_at(rows[4], j)
        G = cpow(e, K2 - c * a * Em)
        K = cpow(e, c * 50 - c * Su)
        dIn = (K3 * K / sq(1 / c + K) + K1 * G / sq(c / a + G) + c * a * Su) * dt
        Q = cpow(e, (Su - 50) * (r + m) * 0.5)
        R = (Pr - 80) * 10 * (Pr - 80)
        V = Pr * 79 - 8000
        dMo = (cpow(e, R / (V * V)) * (m * 711000) * (Pr * Pr - Pr * 16000 + 774400) / (V * V)
               + Q * 100 * fourth(r + m) / sq(Q * 2 + (r + m))) * dt
        B = cpow(e, -H / ((In - 50) * 3))
        Z = cpow(e, -Em / 5)
        dSu = (c * 100 * m * Z - c * 50 * m * Em * Z + (r + m) * Su_d * 0.5 + Pr * -2 / (m + c)
               + m * a * r * Mo + fourth(H) * 100 / 3 * B / sq(B * (H / 3) + 1)) * dt
        Y = cpow(e, m * Su - 10)
        dEm = (cpow(e, R / V) * 900 * (Pr * 79 * Pr - Pr * 16000 + 7744400) / (V * (m * c) * V)
               - m * 400 * Y / sq(Y + m) + Em_d * (0.5 - c) * 2 + In * 5 / (r + c)) * dt
        U = cpow(e, r * Su - 10)
        dPr = (r * 100 / (U + r) - 100 + (Pr_d / (m * 10) + Em / (c * 10))) * dt
        In, Mo, Su, Em, Pr = In + dIn, Mo + dMo, Su + dSu, Em + dEm, Pr + dPr
        vals = []
        for v in (In, Mo, Su, Em, Pr):
            if v < 0:
                v = 0.0
            if v > 100:
                v = 100.0
            vals.append(v)
        In, Mo, Su, Em, Pr = vals
        for col, v in zip(rows, vals):
            col.append(v)
    return list(zip(["I", "M", "S", "E", "P"], rows))


def logistic_sweep_orbit(rmin, rmax, rstep, n, s):
    x = 0.6
    xs, rs = [], []
    r = rmin
    while True:
        for j in range(0, n + s + 1):
            x = r * x - r * x * x
            if j > s:
                xs.append(x)
                rs.append(r)
        r += rstep
        if not r < rmax:
            break
    return [("verhulst_x", xs), ("verhulst_r", rs)]


SCHIZO = [0.055, 0.041, 0.034, 0.050, 0.030, 0.100, 0.009, 0.080, 0.0, 7.0, 6.0, 1.0, 18.0, 1.0]
GAME = [0.06, 0.025, 0.02, 0.1, 0.15, 80.0, 0.035, 0.080, 10.0, 50.0, 40.0, 80.0, 90.0, 20.0, 70.0, 5.0]
THERAPY = [1.0, 1.0, 1.0, 1.0, 1.0, 0.1, 0.1, 0.1, 0.1, 0.1]
SEED = 20261214


def cases():
    yield "henon_default", henon(0.6, 0.2, 1.4, 0.3, 1000, 500)
    yield "verhulst_default", logistic(0.6, 3.99, 1000, 500)
    yield "verhulst_r45", logistic(0.6, 4.5, 100, 0)
    yield "catmap_default", cat_map(1.7, 30000, 1000)
    yield "circle_default", circle_map(0.7, 1.7, 10000, 1000)
    # The field holds 14 characters of the golden-ratio default.
    yield "sna_default", sna(float("0.618033988749"), 1.5, 30000, 1000)
    yield "lorenz_euler_default", lorenz(euler, 29, 10, 2.6666667, 10000, 5000, 5, 0.005)
    yield "lorenz_midpoint_default", lorenz(midpoint, 29, 10, 2.6666667, 10000, 5000, 5, 0.005)
    yield "lorenz_rk_default", lorenz(rk4, 29, 10, 2.6666667, 10000, 5000, 5, 0.005)
    yield "lorenz_rk_sweep", lorenz_rk_sweep(10, 2.6666667, 20, 30, 5, 1000, 100, 1, 0.005)
    yield "roessler_default", roessler(0.38, 0.3, 4.5, 40000, 5000, 5, 0.005)
    yield "sinus_default", sinus(1, 10, 1000, 0, 0.01)
    yield "additive_sinus_default", additive_sinus(6, 10, 0.15, 2.5, 10000, 500, 0.01)
    yield "schizophrenia_default", schizophrenia(SCHIZO, 1.0, 200, 1, Source15(1))
    seeded = list(SCHIZO)
    seeded[8] = 0.5
    yield "schizophrenia_seeded", schizophrenia(seeded, 1.0, 200, 1, Source15(SEED))
    no_fluct = list(GAME)
    no_fluct[15] = 0.0
    yield "game_f0", game_addiction(no_fluct, 0, 75, 1.0, 150, Source15(1))
    yield "game_f0_stop75", game_addiction(no_fluct, 1, 75, 1.0, 150, Source15(1))
    yield "game_seeded", game_addiction(GAME, 0, 75, 1.0, 150, Source15(SEED))
    yield "therapy_default", therapy(THERAPY, 0, 0.1, 2000)
    yield "therapy_tau5", therapy(THERAPY, 5, 0.1, 2000)
    yield "verhulst_sweep", logistic_sweep_orbit(3.5, 4.0, 0.01, 1000, 500)


def sample_indexes(length):
    idx = list(range(min(length, 200)))
    idx += list(range(200, length, 97))
    if length > 0 and idx[-1] != length - 1:
        idx.append(length - 1)
    return idx


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generators_reference.txt")
    with open(path, "w") as out:
        for name, columns in cases():
            out.write("case %s\n" % name)
            for col, values in columns:
                out.write("column %s %d\n" % (col, len(values)))
                for i in sample_indexes(len(values)):
                    out.write("%d %r\n" % (i, values[i]))


if __name__ == "__main__":
    main()
