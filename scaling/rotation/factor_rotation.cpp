/*
 * Rotates a factor loading matrix toward simple structure, orthogonally or obliquely.
 * RotateFactors copies the loadings and lets VarimaxRotate turn the copy pair by pair while
 * recording the transformation T; for two of the modes an oblique stage then improves T by
 * gradient steps. FinishRotation rescales T and multiplies the untouched input by it, so the
 * result comes from T and not from the turned copy. The stages share one Work, whose matrices are
 * stored column by column, and its w1, l and m are overwritten by each inversion.
 */
#include "scaling/rotation/factor_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "numeric/parallel_chunks.h"
#include "scaling/rotation/rotation_f2c.h"

namespace rotation {

namespace {

// Rotation turns pairs of factors, so it needs at least two.
constexpr int kMinFactors = 2;
constexpr int kMaxFactors = 75;
// In radians; a varimax sweep in which no pair turns further than this is the last.
constexpr float kAngleLimit = 5e-5f;
// The oblique stages end when their step falls this low; the step cap
// ends a stage that keeps growing and shrinking its step without end.
constexpr float kSmallestStep = 1e-6f;
constexpr int kMaxObliqueSteps = 20000;
// Loading size at which a variable's weight in HyperplaneStage has fallen to exp(-1), about 0.37.
constexpr float kHyperplaneWidth = 0.12f;

float F(double x) { return static_cast<float>(x); }

// Work copies of one rotation, sized from the matrix at hand.
struct Work {
    int nf = 0, nv = 0;
    const float* a0;        // loadings as passed (NV by NF), unchanged until the end
    // Working loadings (NV by NF), not zeroed first: the copy of the
    // loadings is the first to touch their memory.
    std::unique_ptr<float[]> x;
    std::vector<float> t;   // transformation (NF by NF)
    std::vector<float> w1, w2;  // NF by NF work matrices
    std::vector<float> v;       // NF floats
    std::vector<int> l, m;      // pivot bookkeeping of MINV

    // w1 and w2 take their size from t, so t must stay declared before them. x stays null until
    // CopyLoadings allocates it.
    Work(const float* loadings, int factors, int variables)
        : nf(factors), nv(variables),
          a0(loadings), t(static_cast<std::size_t>(factors) * factors),
          w1(t.size()), w2(t.size()), v(factors), l(factors), m(factors)
    {
    }
    // The index is widened before multiplying, since variables times factors can exceed an int.
    float A0(int i, int j) const { return a0[static_cast<std::size_t>(j) * nv + i]; }
    float& X(int i, int j) { return x[static_cast<std::size_t>(j) * nv + i]; }
    float& T(int i, int j) { return t[static_cast<std::size_t>(j) * nf + i]; }
};

bool AllFinite(const float* v, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        if (!std::isfinite(v[k]))
            return false;
    return true;
}

bool AllFinite(const std::vector<float>& v) { return AllFinite(v.data(), v.size()); }

// Scales each column of T to length 1, which the oblique steps rely on. A zero column is left as
// it is, as it has no direction to keep.
void UnitColumns(Work& w)
{
    for (int j = 0; j < w.nf; ++j) {
        float s = 0;
        for (int i = 0; i < w.nf; ++i)
            s += w.T(i, j) * w.T(i, j);
        if (s > 0) {
            const float f = F(1.0 / std::sqrt(static_cast<double>(s)));
            for (int i = 0; i < w.nf; ++i)
                w.T(i, j) *= f;
        }
    }
}

// Variables a chunk of a pass takes: in the product, their loadings on
// every factor stay in the cache while each column gathers its terms.
constexpr std::size_t kPatternChunk = 2048;

// Passes over the variables (a million of them take a while): chunks of
// them are shared among worker threads while the messages are served.
// body(begin, end) takes variables [begin, end).
template <class Body>
void OverVariables(int variables, Body body)
{
    // Chunks can run at the same time, so a body may write only to the rows of its own variables.
    const std::size_t nv = static_cast<std::size_t>(variables);
    RunInChunks(nv, kPatternChunk, 0, [&](int&, std::size_t begin, std::size_t end) { body(begin, end); },
                nv > kPatternChunk);
}

// The working loadings start as those passed.
void CopyLoadings(Work& w)
{
    const std::size_t nv = static_cast<std::size_t>(w.nv);
    w.x.reset(new float[nv * static_cast<std::size_t>(w.nf)]);
    OverVariables(w.nv, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(w.nf); ++j)
            std::copy(w.a0 + j * nv + begin, w.a0 + j * nv + end, w.x.get() + j * nv + begin);
    });
}

// out := A0 · T (NV by NF). Each element gathers its terms in the order of
// the factors from 0.
void PatternOf(Work& w, float* out)
{
    const std::size_t nv = static_cast<std::size_t>(w.nv);
    // Float sums depend on the order of their terms; as each row is summed whole within one chunk,
    // the split does not change the result.
    OverVariables(w.nv, [&](std::size_t begin, std::size_t end) {
        for (int j = 0; j < w.nf; ++j) {
            float* o = &out[static_cast<std::size_t>(j) * nv];
            std::fill(o + begin, o + end, 0.0f);
            for (int k = 0; k < w.nf; ++k) {
                const float tkj = w.T(k, j);
                if (tkj == 0)
                    continue;
                const float* a = w.a0 + static_cast<std::size_t>(k) * nv;
                for (std::size_t i = begin; i < end; ++i)
                    o[i] += a[i] * tkj;
            }
        }
    });
}

void PatternOf(Work& w, std::vector<float>& out)
{
    // A caller that passes the same vector at every step pays for the allocation only once.
    out.resize(static_cast<std::size_t>(w.nv) * static_cast<std::size_t>(w.nf));
    PatternOf(w, out.data());
}

// The share shown while sweeps run, whose number is not known before:
// t / (t + 1) of the sweeps t done, so it rises with every pair and nears
// 100 as they pass.
int SweepShare(int sweep, int pair, int pairs)
{
    // Sweep 1 with 3 of 6 pairs done gives t = 1.5 and a share of 60; the lower bound of 1 avoids
    // dividing by zero.
    const double t = sweep + static_cast<double>(pair) / std::max(pairs, 1);
    return static_cast<int>(100.0 * t / (t + 1.0));
}

// Returns the sweeps completed when poll asked to stop, else -1.
int VarimaxRotate(Work& w, float rowExponent, float columnExponent, const ProgressPoll& poll = {})
{
    // T starts as the identity and takes every column operation made on X, so that A0 times T can
    // replace X at the end.
    const int nf = w.nf, nv = w.nv;
    for (int j = 0; j < nf; ++j)
        for (int i = 0; i < nf; ++i)
            w.T(i, j) = i == j ? 1.0f : 0.0f;
    // Brings each column's sum of squares s to s to the power columnExponent: 0 gives unit
    // columns, and 0.5 turns s = 4 into 2 by the factor 0.7071. An exponent of 1 would change
    // nothing and is skipped.
    if (columnExponent < 0.999f) {
        for (int j = 0; j < nf; ++j) {
            float s = 0;
            for (int i = 0; i < nv; ++i)
                s += w.X(i, j) * w.X(i, j);
            if (s > 0) {
                const float f = F(Power(s, (static_cast<double>(columnExponent) - 1.0) / 2.0));
                for (int i = 0; i < nv; ++i)
                    w.X(i, j) *= f;
                w.T(j, j) = f;
            } else {
                // This leaves row j of T zero, and no plane rotation fills it, so FinishRotation
                // later finds T singular and the rotation fails.
                w.T(j, j) = 0;
            }
        }
    }
    // The same scaling for rows, applied after the columns. T cannot record a row factor; the
    // scaling only changes how much each variable weighs in the angles and drops out of the final
    // A0 times T.
    if (rowExponent < 0.999f) {
        for (int i = 0; i < nv; ++i) {
            float h = 0;
            for (int j = 0; j < nf; ++j)
                h += w.X(i, j) * w.X(i, j);
            if (h > 0) {
                const float f = F(Power(h, (static_cast<double>(rowExponent) - 1.0) / 2.0));
                for (int j = 0; j < nf; ++j)
                    w.X(i, j) *= f;
            }
        }
    }
    const float n = static_cast<float>(nv);
    const int pairs = nf * (nf - 1) / 2;
    int stoppedAfter = -1;
    for (int sweep = 0; sweep < kMaxVarimaxSweeps && stoppedAfter < 0; ++sweep) {
        bool moved = false;
        int pair = 0;
        for (int k = 0; k < nf - 1 && stoppedAfter < 0; ++k) {
            for (int l = k + 1; l < nf; ++l, ++pair) {
                // A pair passes over every variable once: the poll's unit.
                if (poll && poll(SweepShare(sweep, pair, pairs))) {
                    // sweep counts from 0 and so equals the sweeps completed. Pairs already turned
                    // in the broken sweep stay in T, which remains a usable rotation.
                    stoppedAfter = sweep;
                    break;
                }
                float* xk = &w.x[static_cast<std::size_t>(k) * nv];
                float* xl = &w.x[static_cast<std::size_t>(l) * nv];
                float A = 0, B = 0, C = 0, D = 0;
                for (int i = 0; i < nv; ++i) {
                    // Sums for Kaiser's closed-form varimax angle of one pair. Rows (0.6, 0.6) and
                    // (0.6, -0.6) give A = B = D = 0 and C = -1.0368, hence phi = pi/4, and the
                    // rows become (0.85, 0) and (0, -0.85).
                    const float u = xk[i] * xk[i] - xl[i] * xl[i];
                    const float v = 2 * xk[i] * xl[i];
                    A += u;
                    B += v;
                    C += u * u - v * v;
                    D += 2 * u * v;
                }
                const float numerator = D - 2 * A * B / n;
                const float denominator = C - (A * A - B * B) / n;
                // atan2 keeps the signs of both parts, which selects the angle of the maximum; a
                // plain quotient could give that of the minimum.
                const float phi = F(std::atan2(static_cast<double>(numerator), static_cast<double>(denominator)) / 4.0);
                if (std::fabs(phi) > kAngleLimit)
                    moved = true;
                const float c = F(std::cos(static_cast<double>(phi)));
                const float s = F(std::sin(static_cast<double>(phi)));
                for (int i = 0; i < nv; ++i) {
                    const float a = xk[i];
                    xk[i] = a * c + xl[i] * s;
                    xl[i] = xl[i] * c - a * s;
                }
                // T gets the same turn as X, or the two would no longer describe the same
                // rotation.
                for (int i = 0; i < nf; ++i) {
                    const float a = w.T(i, k);
                    w.T(i, k) = a * c + w.T(i, l) * s;
                    w.T(i, l) = w.T(i, l) * c - a * s;
                }
            }
        }
        if (!moved)
            break;
    }
    return stoppedAfter;
}

// Removes from every column of the gradient g its component along the
// column's pivot row (the element of T of largest magnitude), so that the
// step keeps the column's length; returns the squared length of the rest.
float ProjectGradient(Work& w, std::vector<float>& g, std::vector<int>& pivot)
{
    // The pivot element is treated as a function of the others through the unit length, which
    // gives the ratio term by the chain rule. In a unit column the largest element is at least
    // 1/sqrt(nf), so the division is well conditioned. The pivot's own gradient entry is left
    // alone and not counted.
    const int nf = w.nf;
    float n2 = 0;
    for (int j = 0; j < nf; ++j) {
        int p = 0;
        for (int m = 1; m < nf; ++m)
            if (std::fabs(w.T(m, j)) > std::fabs(w.T(p, j)))
                p = m;
        pivot[j] = p;
        const float ratio = g[static_cast<std::size_t>(j) * nf + p] / w.T(p, j);
        for (int m = 0; m < nf; ++m) {
            if (m == p)
                continue;
            float& e = g[static_cast<std::size_t>(j) * nf + m];
            e -= ratio * w.T(m, j);
            n2 += e * e;
        }
    }
    return n2;
}

// Moves every column of T along the projected gradient by factor; the pivot
// element follows from the unit length with its old sign. False (T
// unchanged) when a column would leave the unit sphere or the step is not
// finite.
bool StepColumns(Work& w, const std::vector<float>& g, const std::vector<int>& pivot, float factor)
{
    const int nf = w.nf;
    // Works on a copy, so that a failure in a later column leaves T as it was.
    std::vector<float> next(w.t);
    for (int j = 0; j < nf; ++j) {
        const int p = pivot[j];
        float rest = 0;
        for (int m = 0; m < nf; ++m) {
            if (m == p)
                continue;
            float& e = next[static_cast<std::size_t>(j) * nf + m];
            e += factor * g[static_cast<std::size_t>(j) * nf + m];
            rest += e * e;
        }
        // If the other elements have squares summing to 0.36, the pivot becomes 0.8 with its old
        // sign. The negated test also rejects NaN.
        const float left = 1 - rest;
        if (!(left >= 0))
            return false;
        next[static_cast<std::size_t>(j) * nf + p] = F(Sign(std::sqrt(static_cast<double>(left)), w.T(p, j)));
    }
    if (!AllFinite(next))
        return false;
    w.t.swap(next);
    return true;
}

// Raises q, the determinant of M divided by the product of its diagonal, where M holds the cross
// products of the squared loadings. q reaches 1 when no variable loads on two factors at once.
// Every return leaves T at the last accepted step, from which FinishRotation can go on.
void SimplicityStage(Work& w)
{
    const int nf = w.nf, nv = w.nv;
    UnitColumns(w);
    float s = 0.01f, q0 = -1e20f, g0 = 1;
    std::vector<float> L, R(static_cast<std::size_t>(nf) * nf), q2(nf);
    std::vector<int> pivot(nf);
    for (int step = 0; s > kSmallestStep && step < kMaxObliqueSteps; ++step) {
        PatternOf(w, L);
        std::vector<float>& M = w.w1;
        for (int k = 0; k < nf; ++k)
            for (int l = k; l < nf; ++l) {
                const float* lk = &L[static_cast<std::size_t>(k) * nv];
                const float* ll = &L[static_cast<std::size_t>(l) * nv];
                float sum = 0;
                for (int i = 0; i < nv; ++i)
                    sum += lk[i] * lk[i] * ll[i] * ll[i];
                M[static_cast<std::size_t>(l) * nf + k] = M[static_cast<std::size_t>(k) * nf + l] = sum;
            }
        float diagonal = 1;
        for (int k = 0; k < nf; ++k)
            diagonal *= M[static_cast<std::size_t>(k) * nf + k];
        std::vector<float>& G = w.w2;
        // MINV replaces M by its inverse, so the diagonal has to be saved first.
        for (int k = 0; k < nf; ++k)
            w.v[k] = M[static_cast<std::size_t>(k) * nf + k];
        float det = 0;
        if (!MINV(M.data(), nf, det, w.l.data(), w.m.data()))
            return;
        const float q = det / diagonal;
        // G is the derivative of log q with respect to M: the inverse less the reciprocals of the
        // old diagonal.
        for (int j = 0; j < nf; ++j)
            for (int k = 0; k < nf; ++k)
                G[static_cast<std::size_t>(j) * nf + k] =
                    M[static_cast<std::size_t>(j) * nf + k] - (j == k ? 1.0f / w.v[k] : 0.0f);
        // R collects a quarter of the gradient of log q with respect to T; the missing 4 comes
        // back in g and in the step factor.
        std::fill(R.begin(), R.end(), 0.0f);
        for (int i = 0; i < nv; ++i) {
            for (int k = 0; k < nf; ++k)
                q2[k] = L[static_cast<std::size_t>(k) * nv + i] * L[static_cast<std::size_t>(k) * nv + i];
            for (int j = 0; j < nf; ++j) {
                float inner = 0;
                for (int k = 0; k < nf; ++k)
                    inner += G[static_cast<std::size_t>(j) * nf + k] * q2[k];
                const float b = L[static_cast<std::size_t>(j) * nv + i] * inner;
                for (int m = 0; m < nf; ++m)
                    R[static_cast<std::size_t>(j) * nf + m] += w.A0(i, m) * b;
            }
        }
        const float n2 = ProjectGradient(w, R, pivot);
        const float g = F(4.0 * std::sqrt(static_cast<double>(n2)));
        if (!std::isfinite(q) || !std::isfinite(g) || g == 0)
            return;
        // s is still the length of the last step. If q gained no more than 5 percent of what the
        // last slope promised, the length is quartered, else it grows by the fourth root of 2. q0
        // starts so low that the first pass always grows. A poor step is not taken back; the next
        // one is just shorter.
        if (0.05f * s * g0 >= q - q0)
            s *= 0.25f;
        else
            s *= 1.189207f;
        // Dividing by g makes the projected step exactly s long.
        if (!StepColumns(w, R, pivot, 4 * s / g))
            return;
        q0 = q;
        g0 = g;
    }
}

// Raises the sum over the factors of log S, where S adds up weights near 1 for loadings close to
// zero, so that many variables come to lie in each factor's hyperplane. The step control works as
// in SimplicityStage.
void HyperplaneStage(Work& w, float width)
{
    const int nf = w.nf, nv = w.nv;
    const float w2 = width * width;
    UnitColumns(w);
    float s = 0.01f, f0 = -1e20f, g0 = 1;
    std::vector<float> G(static_cast<std::size_t>(nf) * nf), H(nf);
    std::vector<int> pivot(nf);
    for (int step = 0; s > kSmallestStep && step < kMaxObliqueSteps; ++step) {
        std::vector<float>& W = w.w1;
        W = w.t;
        float det = 0;
        if (!MINV(W.data(), nf, det, w.l.data(), w.m.data()))
            return;
        auto Wr = [&](int row, int col) { return W[static_cast<std::size_t>(col) * nf + row]; };
        std::fill(G.begin(), G.end(), 0.0f);
        float f = 0;
        for (int c = 0; c < nf; ++c) {
            // Fc is the squared length of row c of the inverse of T. FinishRotation scales column
            // c by its root, so Fc * y * y is the square of the final loading.
            float Fc = 0;
            for (int k = 0; k < nf; ++k)
                Fc += Wr(c, k) * Wr(c, k);
            float S = 0, Q = 0;
            float* gc = &G[static_cast<std::size_t>(c) * nf];
            for (int i = 0; i < nv; ++i) {
                float y = 0;
                for (int k = 0; k < nf; ++k)
                    y += w.A0(i, k) * w.T(k, c);
                // With width 0.12 a final loading of 0.06 weighs about 0.78 and one of 0.12 about
                // 0.37. From about 0.6 on the exponent passes -25 and the weight is set to 0,
                // which also skips the gradient terms.
                const float e = -Fc * y * y / w2;
                const float K = e > -25 ? F(std::exp(static_cast<double>(e))) : 0.0f;
                if (K != 0)
                    for (int m = 0; m < nf; ++m)
                        gc[m] += K * y * w.A0(i, m);
                S += K;
                Q += K * y * y;
            }
            // H carries the effect of T on S through the inverse, and scale the direct effect
            // through y.
            H[c] = 2 * Q / (w2 * S);
            const float scale = -2 * Fc / (w2 * S);
            for (int m = 0; m < nf; ++m)
                gc[m] = scale * gc[m] + H[c] * Fc * Wr(c, m);
            // Each Fc depends on all columns of T, so every pair of factors exchanges terms.
            // Running m below c ensures that H[m] is known and that both columns were already
            // scaled.
            for (int m = 0; m < c; ++m) {
                float z = 0;
                for (int k = 0; k < nf; ++k)
                    z += Wr(m, k) * Wr(c, k);
                float* gm = &G[static_cast<std::size_t>(m) * nf];
                for (int r = 0; r < nf; ++r) {
                    gm[r] += H[c] * z * Wr(c, r);
                    gc[r] += H[m] * z * Wr(m, r);
                }
            }
            f += F(std::log(static_cast<double>(S)));
        }
        const float n2 = ProjectGradient(w, G, pivot);
        const float g = F(std::sqrt(static_cast<double>(n2)));
        // A factor far from every hyperplane (S = 0) gives no finite criterion.
        if (!std::isfinite(f) || !std::isfinite(g) || g == 0)
            return;
        // A gain below 40 percent of the predicted one shortens the step.
        if (0.4f * s * g0 > f - f0)
            s *= 0.25f;
        else
            s *= 1.189207f;
        if (!StepColumns(w, G, pivot, s / g))
            return;
        f0 = f;
        g0 = g;
    }
}

bool FinishRotation(Work& w, float* result)
{
    // Multiplying column k of T by the length of row k of its inverse gives that row length 1, so
    // factors that were uncorrelated with unit variance keep unit variance when they turn oblique.
    // Columns (1, 0) and (0.6, 0.8) both get the factor 1.25; for an orthogonal T all factors are
    // 1. False means a singular T or a result that is not finite.
    const int nf = w.nf;
    UnitColumns(w);
    std::vector<float>& S = w.w1;
    S = w.t;
    float det = 0;
    if (!MINV(S.data(), nf, det, w.l.data(), w.m.data()))
        return false;
    for (int k = 0; k < nf; ++k) {
        float d = 0;
        for (int j = 0; j < nf; ++j)
            d += S[static_cast<std::size_t>(j) * nf + k] * S[static_cast<std::size_t>(j) * nf + k];
        d = F(std::sqrt(static_cast<double>(d)));
        for (int i = 0; i < nf; ++i)
            w.T(i, k) *= d;
    }
    PatternOf(w, result);
    return AllFinite(result, static_cast<std::size_t>(w.nv) * static_cast<std::size_t>(w.nf));
}

}  // namespace

// Inverts a in place by Gauss-Jordan elimination with full pivoting and gives the determinant as
// the product of the pivots. l and m need n entries each and record the row and column swaps. On
// false det is 0 and a is left partly reduced, so callers must not use it.
bool MINV(float* a, int n, float& det, int* l, int* m)
{
    det = 0;
    if (n < 1)
        return false;
    // 1-based, column-major element (i, j).
    auto A = [a, n](int i, int j) -> float& { return a[static_cast<std::size_t>(j - 1) * n + (i - 1)]; };
    float d = 1;
    for (int k = 1; k <= n; ++k) {
        l[k - 1] = k;
        m[k - 1] = k;
        float biga = A(k, k);
        for (int j = k; j <= n; ++j)
            for (int i = k; i <= n; ++i)
                if (std::fabs(biga) < std::fabs(A(i, j))) {
                    biga = A(i, j);
                    l[k - 1] = i;
                    m[k - 1] = j;
                }
        const int rowSwap = l[k - 1];
        if (rowSwap > k)
            for (int c = 1; c <= n; ++c) {
                // A swap flips the sign of the determinant, and negating one of the two rows flips
                // it back. Rows (0, 2) and (4, 0) become (4, 0) and (0, -2), with product -8 as it
                // should be.
                const float hold = -A(k, c);
                A(k, c) = A(rowSwap, c);
                A(rowSwap, c) = hold;
            }
        const int columnSwap = m[k - 1];
        if (columnSwap > k)
            for (int r = 1; r <= n; ++r) {
                const float hold = -A(r, k);
                A(r, k) = A(r, columnSwap);
                A(r, columnSwap) = hold;
            }
        // The limit is absolute, not relative to the matrix; the negated test also catches a NaN
        // pivot.
        if (!(std::fabs(biga) >= 1e-30f)) {
            det = 0;
            return false;
        }
        // The order matters: column k is divided first to give the multipliers, the other rows are
        // then reduced with row k still undivided, and only afterwards is row k divided.
        for (int i = 1; i <= n; ++i)
            if (i != k)
                A(i, k) /= -biga;
        for (int i = 1; i <= n; ++i) {
            const float hold = A(i, k);
            if (i == k)
                continue;
            for (int j = 1; j <= n; ++j)
                if (j != k)
                    A(i, j) += hold * A(k, j);
        }
        for (int j = 1; j <= n; ++j)
            if (j != k)
                A(k, j) /= biga;
        d *= biga;
        A(k, k) = 1.0f / biga;
    }
    // Undoes the swaps in reverse order. In an inverse rows and columns change roles, so a
    // recorded row swap is undone on columns and a column swap on rows. The last pivot had nothing
    // to swap with, so k starts at n - 1.
    for (int k = n - 1; k >= 1; --k) {
        const int i = l[k - 1];
        if (i > k)
            for (int j = 1; j <= n; ++j) {
                const float hold = A(j, k);
                A(j, k) = -A(j, i);
                A(j, i) = hold;
            }
        const int j = m[k - 1];
        if (j > k)
            for (int r = 1; r <= n; ++r) {
                const float hold = A(k, r);
                A(k, r) = -A(j, r);
                A(j, r) = hold;
            }
    }
    det = d;
    return true;
}

// loadings holds variables by factors, column by column, and is overwritten only on success; only
// the first letter of mode counts, in upper case. poll serves mode V alone. A stop there still
// returns true with the rotation reached so far, and stoppedAfter tells it from a full run, where
// it stays -1.
bool RotateFactors(float* loadings, const char* mode, int factors, int variables, const ProgressPoll& poll,
                   int* stoppedAfter)
{
    if (stoppedAfter)
        *stoppedAfter = -1;
    if (factors < kMinFactors || factors > kMaxFactors || variables < 1 || !loadings || !mode)
        return false;
    const char letter = mode[0];
    if (letter != 'V' && letter != 'O' && letter != 'M' && letter != 'B' && letter != 'P')
        return false;
    Work w(loadings, factors, variables);
    CopyLoadings(w);
    switch (letter) {
    case 'V': {
        // Rows are scaled to unit length for finding the angles, so strongly and weakly explained
        // variables count alike; columns keep their size and T stays orthogonal.
        const int sweeps = VarimaxRotate(w, 0.0f, 1.0f, poll);
        if (stoppedAfter)
            *stoppedAfter = sweeps;
        break;
    }
    // Here columns are scaled instead of rows, fully in O and halfway in M. T is then no longer
    // orthogonal, and the factors may end up correlated.
    case 'O': VarimaxRotate(w, 1.0f, 0.0f); break;
    case 'M': VarimaxRotate(w, 1.0f, 0.5f); break;
    case 'B':
        // The oblique stages only climb from where they start, so the column-scaled rotation
        // supplies the starting T.
        VarimaxRotate(w, 1.0f, 0.0f);
        SimplicityStage(w);
        break;
    case 'P':
        VarimaxRotate(w, 1.0f, 0.0f);
        HyperplaneStage(w, kHyperplaneWidth);
        break;
    }
    // The pattern takes the place of the working loadings, which it no
    // longer needs, and the loadings passed stay as they are until it is
    // whole.
    if (!FinishRotation(w, w.x.get()))
        return false;
    const std::size_t nv = static_cast<std::size_t>(variables);
    // w.a0 points at this same memory, so it may be overwritten only now that the last product has
    // been formed.
    OverVariables(variables, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(factors); ++j)
            std::copy(w.x.get() + j * nv + begin, w.x.get() + j * nv + end, loadings + j * nv + begin);
    });
    return true;
}

}  // namespace rotation
