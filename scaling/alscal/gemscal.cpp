/*
 * Fits one subject's generalized weight matrix W = C C' to that subject's disparities, with the
 * stimulus coordinates X held fixed. The disparities are squared, a least-squares start for C
 * comes from their scalar products, and sweeps then improve one coefficient of C at a time while
 * the model's squared distances M are kept in step. After the fit measures, W is decomposed into
 * orthogonal principal directions and into oblique axes, and each table goes to the report unit.
 * The helpers share one `Gemscal` and depend on their order: squaring precedes the start and the
 * sweeps, and the roots taken for the fit measures come after them.
 */
#include "scaling/alscal/gemscal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

// Bounds r and d, and with them the fixed arrays here and on the stack. Six columns also fit the
// seven that the table formats provide.
constexpr int kMax = 6;

// Working set of one subject. Indices in the accessors run from 1 and matrices are stored by
// columns. C is what the sweeps change; W and M derive from it, and W is stale until
// `ModelDistances` runs again.
struct Gemscal {
    const float* X;
    // The caller's S x S disparities, overwritten: squared by `PrepareData`, turned back by roots
    // in `FinalFit`.
    float* B;
    int S, r, d, matrix;
    bool asymmetric;
    // Sum of the squares of the squared disparities, the divisor under SSTRESS: a disparity of 2
    // is squared to 4 and adds 16.
    double norm = 0;
    float C[kMax * kMax] = {};  // C(a, k) at (k - 1) * kMax + a - 1
    float W[kMax * kMax] = {};
    std::vector<float> M;       // model squared distances, lower triangle used
    // Laid out as C; 1 marks a coefficient that the sweeps skip until all are thawed.
    std::vector<char> frozen;

    float x(int i, int a) const { return X[static_cast<long long>(a - 1) * S + (i - 1)]; }
    float& b(int i, int j) { return B[static_cast<long long>(j - 1) * S + (i - 1)]; }
    float& m(int i, int j) { return M[static_cast<std::size_t>(j - 1) * S + (i - 1)]; }
    // The column step is kMax whatever r is, unlike the local matrices handed to `AlscalInvert`
    // and `AlscalJacobi`, which are packed with step r.
    float& c(int a, int k) { return C[(k - 1) * kMax + (a - 1)]; }
    float& w(int a, int b2) { return W[(b2 - 1) * kMax + (a - 1)]; }
};

// Squares B in place, so it must run once per subject. For symmetric data only the lower triangle
// is read and counted; it is then mirrored, because `InitialDirections` sums whole rows.
void PrepareData(Gemscal& G)
{
    const int S = G.S;
    // The disparities are dissimilarities already: no conversion here, and
    // the diagonal stays out of the squares and the norm.
    G.norm = 0;
    for (int j = 1; j <= S; ++j)
        for (int i = 1; i <= S; ++i) {
            if (i == j) {
                G.b(i, i) = 0;
                continue;
            }
            if (!G.asymmetric && i < j)
                continue;
            G.b(i, j) *= G.b(i, j);
            G.norm += static_cast<double>(G.b(i, j)) * G.b(i, j);
        }
    if (!G.asymmetric)
        for (int j = 1; j <= S; ++j)
            for (int i = j + 1; i <= S; ++i)
                G.b(j, i) = G.b(i, j);
}

// False when X'X is singular.
bool InitialDirections(Gemscal& G, float* P)
{
    // P is scratch of S * S words. It first holds the scalar products, then their eigenvectors, of
    // which the first d columns become the target configuration Y. C is the regression of Y on X,
    // (X'X)^-1 X'Y, and is left untouched when the inverse fails.
    const int S = G.S;
    auto p = [&](int i, int j) -> float& { return P[static_cast<long long>(j - 1) * S + (i - 1)]; };
    std::vector<double> mean(static_cast<std::size_t>(S) + 1, 0.0);
    double grand = 0;
    for (int i = 1; i <= S; ++i) {
        for (int j = 1; j <= S; ++j)
            mean[static_cast<std::size_t>(i)] += G.b(i, j);
        mean[static_cast<std::size_t>(i)] /= S;
        grand += mean[static_cast<std::size_t>(i)];
    }
    grand /= S;
    // Double centring turns squared distances into scalar products about the centroid. Two stimuli
    // at distance 2 have squares 4, row means 2 and grand mean 2, so the diagonal gets 1 and the
    // other cells -1: the products of coordinates 1 and -1.
    for (int j = 1; j <= S; ++j)
        for (int i = 1; i <= S; ++i)
            p(i, j) = static_cast<float>(-0.5 * (G.b(i, j) - mean[static_cast<std::size_t>(i)] -
                                                 mean[static_cast<std::size_t>(j)] + grand));
    // Both halves take their average, since the eigenvectors wanted are those of a symmetric
    // matrix.
    if (G.asymmetric)
        for (int j = 1; j <= S; ++j)
            for (int i = j + 1; i <= S; ++i)
                p(i, j) = p(j, i) = (p(i, j) + p(j, i)) / 2;
    std::vector<float> lambda(static_cast<std::size_t>(S));
    AlscalJacobi(P, lambda.data(), S, S);
    // Y (S x d) into the first d columns of P, scaled.
    for (int k = 1; k <= G.d; ++k) {
        // A negative root has no real coordinate; it counts as 0 and its column vanishes.
        const float s = std::sqrt(std::max(lambda[static_cast<std::size_t>(k - 1)], 0.0f));
        for (int i = 1; i <= S; ++i)
            p(i, k) *= s;
    }
    float xtx[kMax * kMax];
    for (int a = 1; a <= G.r; ++a)
        for (int b2 = 1; b2 <= G.r; ++b2) {
            double s = 0;
            for (int i = 1; i <= S; ++i)
                s += static_cast<double>(G.x(i, a)) * G.x(i, b2);
            xtx[(b2 - 1) * G.r + (a - 1)] = static_cast<float>(s);
        }
    if (!AlscalInvert(xtx, G.r, G.r))
        return false;
    for (int a = 1; a <= G.r; ++a)
        for (int k = 1; k <= G.d; ++k) {
            double s = 0;
            for (int b2 = 1; b2 <= G.r; ++b2) {
                double xy = 0;
                for (int i = 1; i <= S; ++i)
                    xy += static_cast<double>(G.x(i, b2)) * p(i, k);
                s += xtx[(b2 - 1) * G.r + (a - 1)] * xy;
            }
            G.c(a, k) = static_cast<float>(s);
        }
    return true;
}

// Rebuilds W from C, then M(i,j) = (xi - xj)' W (xi - xj) for i > j. These are squared distances,
// comparable with B only while B is squared.
void ModelDistances(Gemscal& G)
{
    for (int a = 1; a <= G.r; ++a)
        for (int b2 = 1; b2 <= G.r; ++b2) {
            double s = 0;
            for (int k = 1; k <= G.d; ++k)
                s += static_cast<double>(G.c(a, k)) * G.c(b2, k);
            G.w(a, b2) = static_cast<float>(s);
        }
    for (int j = 1; j <= G.S; ++j)
        for (int i = j + 1; i <= G.S; ++i) {
            double s = 0;
            for (int a = 1; a <= G.r; ++a)
                for (int b2 = 1; b2 <= G.r; ++b2)
                    s += (static_cast<double>(G.x(i, a)) - G.x(j, a)) * (static_cast<double>(G.x(i, b2)) - G.x(j, b2)) *
                         G.w(a, b2);
            G.m(i, j) = static_cast<float>(s);
        }
}

// Sum of squared errors on the squared distances. With asymmetric data both disparities of a pair
// are held against its single model distance.
double Fit(Gemscal& G)
{
    double s = 0;
    for (int j = 1; j <= G.S; ++j)
        for (int i = j + 1; i <= G.S; ++i) {
            const double e = static_cast<double>(G.b(i, j)) - G.m(i, j);
            s += e * e;
            if (G.asymmetric) {
                const double e2 = static_cast<double>(G.b(j, i)) - G.m(i, j);
                s += e2 * e2;
            }
        }
    return s;
}

// Moves B and M from squares to distances in place, so `Fit` and `UpdateCoefficient` no longer
// apply afterwards. Stress is the root of the squared errors over the disparities' sum of squares;
// rsq is the squared correlation.
void FinalFit(Gemscal& G, float& stress, float& rsq)
{
    // The in-place float updates can leave a tiny distance just below zero; keeping the sign
    // avoids a NaN in the sums.
    auto root = [](float v) { return v >= 0 ? std::sqrt(v) : -std::sqrt(-v); };
    double se = 0, sb = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    long long n = 0;
    auto add = [&](double bv, double mv) {
        se += (bv - mv) * (bv - mv);
        sb += bv * bv;
        sx += bv;
        sy += mv;
        sxx += bv * bv;
        syy += mv * mv;
        sxy += bv * mv;
        ++n;
    };
    for (int j = 1; j <= G.S; ++j)
        for (int i = j + 1; i <= G.S; ++i) {
            G.m(i, j) = root(G.m(i, j));
            G.b(i, j) = root(G.b(i, j));
            add(G.b(i, j), G.m(i, j));
            if (G.asymmetric) {
                G.b(j, i) = root(G.b(j, i));
                add(G.b(j, i), G.m(i, j));
            }
        }
    stress = sb > 0 ? static_cast<float>(std::sqrt(se / sb)) : 0.0f;
    // With a single stimulus n is 0 and these become NaN; the comparisons below then fail and rsq
    // is 0, as it is when either side does not vary.
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
    rsq = vx > 0 && vy > 0 ? static_cast<float>(cxy * cxy / (vx * vy)) : 0.0f;
}

// Finds the c that minimises the error with every other coefficient fixed, stores it, brings M up
// to date and returns the change. For each pair the projection on direction k is y = c t + v,
// where t is the difference on dimension a and v the share of the other dimensions.
float UpdateCoefficient(Gemscal& G, int a, int k)
{
    const float old = G.c(a, k);
    double P = 0, t3v = 0, t2v2 = 0, Et2 = 0, tv3 = 0, Etv = 0;
    for (int j = 1; j <= G.S; ++j)
        for (int i = j + 1; i <= G.S; ++i) {
            const double t = static_cast<double>(G.x(i, a)) - G.x(j, a);
            double v = 0;
            for (int b2 = 1; b2 <= G.r; ++b2)
                if (b2 != a)
                    v += (static_cast<double>(G.x(i, b2)) - G.x(j, b2)) * G.c(b2, k);
            const double y = old * t + v;
            // The mean of the two disparities gives the same minimum as fitting both, as their
            // spread about it does not depend on c.
            const double target = G.asymmetric ? (static_cast<double>(G.b(i, j)) + G.b(j, i)) / 2 : G.b(i, j);
            const double e = target - G.m(i, j) + y * y - v * v;
            // E is what the other directions leave for this one to explain: the target less M,
            // with this direction's own y * y put back.
            const double E = e + v * v;
            P += t * t * t * t;
            t3v += t * t * t * v;
            t2v2 += t * t * v * v;
            Et2 += E * t * t;
            tv3 += t * v * v * v;
            Etv += E * t * v;
        }
    // Without spread on dimension a the coefficient has no effect on the fit and stays as it is.
    if (!(P > 0))
        return 0;
    // Setting the derivative of the sum of (E - (c t + v)^2)^2 to zero gives a cubic in c; divided
    // by P, its lower coefficients are these three. One pair with t = 1, v = 0 and E = 4 gives c^3
    // - 4c = 0, with minima at 2 and -2, where c^2 meets E.
    const float c = QuarticMinimum(static_cast<float>(3 * t3v / P), static_cast<float>((3 * t2v2 - Et2) / P),
                                   static_cast<float>((tv3 - Etv) / P));
    // Only direction k changed, so M moves by the difference of the squares, without a full
    // rebuild. The old coefficient is needed here, hence C is written last.
    for (int j = 1; j <= G.S; ++j)
        for (int i = j + 1; i <= G.S; ++i) {
            const double t = static_cast<double>(G.x(i, a)) - G.x(j, a);
            double v = 0;
            for (int b2 = 1; b2 <= G.r; ++b2)
                if (b2 != a)
                    v += (static_cast<double>(G.x(i, b2)) - G.x(j, b2)) * G.c(b2, k);
            const double yOld = old * t + v, yNew = c * t + v;
            G.m(i, j) += static_cast<float>(yNew * yNew - yOld * yOld);
        }
    G.c(a, k) = c;
    return c - old;
}

// Writes a heading with column numbers 1 to count. A first of 0 or more is written ahead of them
// and needs its own integer field in the format; a negative one is left out.
void DirectionTable(const char* heading, int count, int first)
{
    Line line(heading);
    if (first >= 0)
        line.I(first);
    for (int k = 1; k <= count; ++k)
        line.I(k);
    line.Report();
}

// Cyclic descent over the coefficients, at most 50 sweeps, with a history line for each. It
// changes C and M but not W.
void Iterate(Gemscal& G)
{
    AlscalState& g = gAlscal;
    std::fill(G.M.begin(), G.M.end(), 0.0f);
    ModelDistances(G);
    std::fill(G.frozen.begin(), G.frozen.end(), 0);
    DirectionTable("(1X,'DERIVATION OF THE GENERALIZED WEIGHT MATRIX.',//,' INITIAL DIRECTION COEFFICIENTS',/,"
                   "' DIMENSION        DIRECTION',/,3X,(7I10))",
                   G.d, -1);
    for (int a = 1; a <= G.r; ++a) {
        Line line("(I6,(7F10.4))");
        line.I(a);
        for (int k = 1; k <= G.d; ++k)
            line.F(G.c(a, k));
        line.Report();
    }
    if (g.debug != 0)
        Line("(/,' HISTORY OF ITERATIONS',/,'   ITER   CHANGE   SSTRESS','   IMPROVE',T42,'DELTA  Q  P KNT')").Report();
    else
        Line("(/,' HISTORY OF ITERATIONS',/,'   ITER   CHANGE   SSTRESS','   IMPROVE')").Report();
    double s = Fit(G);
    // Avoids a division by zero when all disparities off the diagonal are 0.
    const double norm = G.norm > 0 ? G.norm : 1.0;
    Line("(5X,'0',3X,'INITIAL',F10.5)").F(static_cast<float>(std::sqrt(s / norm))).Report();
    // Starts at 1 because the first sweep already visits every coefficient: if it is quiet, the
    // count reaches 2 and the run ends there.
    int quiet = 1, counter = 0;
    double lastFit = s;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        float change = 0;
        for (int k = 1; k <= G.d; ++k)
            for (int a = 1; a <= G.r; ++a) {
                char& fz = G.frozen[static_cast<std::size_t>((k - 1) * kMax + (a - 1))];
                if (fz)
                    continue;
                const float delta = UpdateCoefficient(G, a, k);
                change = std::max(change, std::fabs(delta));
                // Settled coefficients drop out of later sweeps, which saves a pass over all pairs
                // for each of them.
                if (std::fabs(delta) < 0.0005f)
                    fz = 1;
                // The debug history adds a full `Fit` after each coefficient; its Q column is the
                // direction and its P column the dimension.
                if (g.debug != 0) {
                    ++counter;
                    const double f = Fit(G);
                    Line("(I6,4F10.5,3I3)")
                        .I(sweep)
                        .F(change)
                        .F(static_cast<float>(std::sqrt(f / norm)))
                        .F(static_cast<float>(lastFit - f))
                        .F(delta)
                        .I(k)
                        .I(a)
                        .I(counter)
                        .Report();
                    lastFit = f;
                }
            }
        const double sNew = Fit(G);
        Line("(I6,3F10.5)")
            .I(sweep)
            .F(change)
            .F(static_cast<float>(std::sqrt(sNew / norm)))
            .F(static_cast<float>(s - sNew))
            .Report();
        s = sNew;
        // A quiet sweep may have skipped frozen coefficients, so all are thawed and the next sweep
        // must be quiet too. If sweep 5 changes at most 0.0003, quiet becomes 1; sweep 6 visits
        // all and, if quiet, ends the loop, otherwise the count returns to 0.
        if (change > 0.0005f) {
            quiet = 0;
        } else {
            ++quiet;
            if (quiet >= 2)
                break;
            std::fill(G.frozen.begin(), G.frozen.end(), 0);
        }
    }
}

}  // namespace

void GemscalSubject(const float* X, float* B, int S, int r, int d, int matrix, int nsim, int npt)
{
    AlscalState& g = gAlscal;
    Gemscal G;
    G.X = X;
    G.B = B;
    G.S = S;
    // Dimensions past kMax are left out. With r = 3, d = 0 gives 3 directions and d = 5 also gives
    // 3; with r = 8 and d = 8 both become 6.
    G.r = std::min(r, kMax);
    G.d = d < 1 ? G.r : std::min(d, G.r);
    G.matrix = matrix;
    G.asymmetric = nsim > 1;
    G.M.assign(static_cast<std::size_t>(S) * S, 0.0f);
    G.frozen.assign(kMax * kMax, 0);
    PrepareData(G);
    // The scratch is array 29 under the general Euclidean model. Otherwise it is a temporary
    // vector, which lives until the end of this full expression and so outlasts the call.
    const bool regular = InitialDirections(G, g.gemscal ? g.Array(29) : std::vector<float>(static_cast<std::size_t>(S) * S).data());
    // With dependent coordinates the sweeps start from unit directions along the axes. The history
    // and fit measures are still written, but the decompositions are not.
    if (!regular)
        for (int k = 1; k <= G.d; ++k)
            for (int a = 1; a <= G.r; ++a)
                G.c(a, k) = a == k ? 1.0f : 0.0f;
    Iterate(G);
    float stress = 0, rsq = 0;
    FinalFit(G, stress, rsq);
    Line("(/,' FIT MEASURES (OF DISTANCES TO DISPARITIES)',/,' KRUSKAL''S STRESS (1) =',F6.3,/,"
         "' SQUARED CORRELATION  =',F6.3)")
        .F(stress)
        .F(rsq)
        .Report();
    if (!regular) {
        Line("(/,' GEMSCAL ANALYSIS ENDED: THE STIMULUS COORDINATES ARE LINEARLY DEPENDENT.')").Report();
        return;
    }
    // Principal directions.
    ModelDistances(G);  // refreshes W = C C'
    for (int a = 1; a <= G.r; ++a)
        if (!(G.w(a, a) > 0)) {
            Line("(/,' GEMSCAL ANALYSIS ENDED: A DIMENSION HAS ZERO WEIGHT.')").Report();
            return;
        }
    float E[kMax * kMax], lambda[kMax];
    for (int a = 1; a <= G.r; ++a)
        for (int b2 = 1; b2 <= G.r; ++b2)
            E[(b2 - 1) * G.r + (a - 1)] = G.w(a, b2);
    AlscalJacobi(E, lambda, G.r, G.r);
    // Each eigenvector is scaled by the root of its eigenvalue, so that C C' gives W again.
    // Eigenvalue 4 with vector (0.6, 0.8) becomes the direction (1.2, 1.6) and adds 1.92 to
    // W(1,2).
    for (int k = 1; k <= G.d; ++k) {
        const float s = std::sqrt(std::max(lambda[k - 1], 0.0f));
        for (int a = 1; a <= G.r; ++a)
            G.c(a, k) = E[(k - 1) * G.r + (a - 1)] * s;
    }
    // W is formed anew from the d directions kept, so the printed matrix agrees with the
    // coefficients printed after it.
    for (int a = 1; a <= G.r; ++a)
        for (int b2 = 1; b2 <= G.r; ++b2) {
            double s = 0;
            for (int k = 1; k <= G.d; ++k)
                s += static_cast<double>(G.c(a, k)) * G.c(b2, k);
            G.w(a, b2) = static_cast<float>(s);
        }
    DirectionTable("(/,' GENERALIZED WEIGHT MATRIX FOR SUBJECT',I3,/,' DIMENSION',8X,'DIMENSION',/,3X,(7I10))", G.r,
                   matrix);
    for (int a = 1; a <= G.r; ++a) {
        Line line("(I6,(7F10.4))");
        line.I(a);
        for (int b2 = 1; b2 <= G.r; ++b2)
            line.F(G.w(a, b2));
        line.Report();
    }
    Line("(A80,//,' GENERAL EUCLIDEAN MODEL:  SUBJECT',I4,/,1X,' YOUNG''S ORTHOGONAL PRINCIPAL DIRECTIONS',"
         "' DECOMPOSITION OF THE GENERALIZED WEIGHT MATRIX.')")
        .A(g.titleField)
        .I(matrix)
        .Report();
    DirectionTable("(/,' ORTHOGONAL PRINCIPAL DIRECTION COEFFICIENTS',/,' DIMENSION        DIRECTION',/,3X,(7I10))",
                   G.d, -1);
    for (int a = 1; a <= G.r; ++a) {
        Line line("(I6,(7F10.4))");
        line.I(a);
        for (int k = 1; k <= G.d; ++k)
            line.F(G.c(a, k));
        line.Report();
    }
    DirectionTable("(/,' PERSONAL SUBSPACE FOR SUBJECT',I3,/,' STIMULUS         DIRECTION',/,3X,(7I10))", G.d, matrix);
    for (int i = 1; i <= S; ++i) {
        Line line("(I6,(7F10.4))");
        line.I(i);
        // The coordinates are X C; plain squared distances between these rows equal the model's
        // weighted ones.
        for (int k = 1; k <= G.d; ++k) {
            double s = 0;
            for (int a = 1; a <= G.r; ++a)
                s += static_cast<double>(G.x(i, a)) * G.c(a, k);
            line.F(static_cast<float>(s));
        }
        line.Report();
    }
    // Tucker's oblique decomposition.
    float weight[kMax];
    for (int a = 1; a <= G.r; ++a)
        weight[a - 1] = G.w(a, a);
    {
        Line head("(A80,//,' GENERAL EUCLIDEAN MODEL:  SUBJECT',I4,/,1X,'TUCKER''S OBLIQUE DECOMPOSITION OF THE',"
                  "' GENERALIZED WEIGHT MATRIX.',//,' CORRELATIONS BETWEEN OBLIQUE AXES',/,'   AXIS',14X,'AXIS',/,3X,"
                  "(7I10))");
        head.A(g.titleField).I(matrix);
        for (int a = 1; a <= G.r; ++a)
            head.I(a);
        head.Report();
    }
    for (int a = 1; a <= G.r; ++a) {
        Line line("(I6,7F10.4)");
        line.I(a);
        // Only the lower triangle is written, and the diagonal is 1 by definition. Weights 2 and 8
        // with W(a,b2) = 2 give 2 / 4 = 0.5.
        for (int b2 = 1; b2 < a; ++b2)
            line.F(G.w(a, b2) / std::sqrt(weight[a - 1] * weight[b2 - 1]));
        line.F(1.0f);
        line.Report();
    }
    DirectionTable("(/,' WEIGHTS ON OBLIQUE AXES FOR SUBJECT',I3,/,' SUBJECT',13X,'AXIS',/,3X,(7I10))", G.r, matrix);
    {
        Line line("(I6,7F10.4)");
        line.I(matrix);
        line.Fs(weight, G.r);
        line.Report();
    }
    DirectionTable("(/,' OBLIQUE SPACE FOR SUBJECT',I3,/,' STIMULUS',12X,'AXIS',/,3X,(7I10))", G.r, matrix);
    for (int i = 1; i <= S; ++i) {
        Line line("(I6,7F10.4)");
        line.I(i);
        for (int a = 1; a <= G.r; ++a)
            line.F(G.x(i, a) * weight[a - 1]);
        line.Report();
    }
    if (npt != 0) {
        if (G.d == 1)
            Line("(A80,//,' PLOT OF FIRST PRINCIPAL DIRECTION')").A(g.titleField).Report();
        else
            for (int v = 2; v <= G.d; ++v)
                for (int h = 1; h < v; ++h)
                    Line("(A80,//,' PLOT OF PRINCIPAL DIRECTION',I2,' (HORIZONTAL) VS.',1I2,' (VERTICAL).')")
                        .A(g.titleField)
                        .I(h)
                        .I(v)
                        .Report();
    }
}
