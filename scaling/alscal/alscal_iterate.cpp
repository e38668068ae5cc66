// Alternating least squares iterations of one solution: optimal scaling,
// history line and stopping rules, then the stimulus weights of the
// asymmetric model and the coordinates, each set to the exact minimiser of
// the loss along it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

// 1-based access to arrays stored column after column: with S = 5, x(2, 3) is X[11]. The struct
// owns nothing; its pointers lead into the arrays of gAlscal, so writes through x and u change the
// solution itself.
struct Views {
    int S, r;
    float* X;
    float* W;
    float* U;
    float* B;
    float* Dsq;
    float& x(int i, int a) const { return X[static_cast<long long>(a - 1) * S + (i - 1)]; }
    float& u(int i, int a) const { return U[static_cast<long long>(a - 1) * S + (i - 1)]; }
    float w(int a) const { return W[a - 1]; }  // the one matrix
    float b(int k, int j) const { return B[static_cast<long long>(j - 1) * S + (k - 1)]; }
    // Squared difference of stimuli k and j on dimension a. AlscalIterate fills this table only
    // when g.nwe is 2, and not again after a coordinate moves, so UpdateStimulus works from x
    // instead.
    float d(int a, int k, int j) const
    {
        return Dsq[static_cast<long long>(a - 1) * S * S + static_cast<long long>(j - 1) * S + (k - 1)];
    }
};

Views MakeViews()
{
    // The initialiser is positional: the array numbers must follow the order of the fields.
    AlscalState& g = gAlscal;
    return Views{g.S, g.r, g.Array(7), g.Array(8), g.Array(9), g.Array(2), g.Array(3)};
}

// Ends the solution as skipped: the data of the next solution come back from
// the scratch file first.
void SkipSolution(const char* detailFormat, int solution, int& terminated)
{
    AlscalState& g = gAlscal;
    Line("(/,' ALSCAL WARNING:    COMPUTATIONS INTERRUPTED.')").Twice();
    Line(detailFormat).Twice();
    // After the last solution there is nothing to restore for. With ndim 4 and ndmn 2 there are
    // three solutions, and only skipping the first or second reads the data back.
    if (solution < g.ndim - g.ndmn + 1) {
        alscal_io::Rewind(alscal_io::kScratchData);
        const bool anyMissing = g.missingObservations > 0;
        if (g.npt == 1 && !anyMissing)
            alscal_io::ReadRecord(alscal_io::kScratchData, g.Array(1), 0);
        else
            alscal_io::ReadRecord(alscal_io::kScratchData, g.Array(1), g.T);
        alscal_io::ReadRecord(alscal_io::kScratchData, g.Array(2), g.ns * g.S2);
    }
    alscal_io::Rewind(alscal_io::kScratchData);
    terminated = 1;
}

// The history's last words when Stop ended the iterations: done of them
// were completed. The results are those of the configuration reached: its
// distances are taken anew, as the iteration may have left the matrix B of
// its step in their place, and meet the disparities of the last scaling.
void NoteUserStop(int done)
{
    AlscalSquaredDistances();
    Line("(/,' ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE ')").Twice();
    Line("(T19,'THE USER STOPPED THE RUN AT ITERATION',I4,//)").I(done).Twice();
}

// Thrown by an iteration's scaling or its matrix B when Stop was asked
// before they changed the disparities.
struct IterationStopped {};

// False when Stop, heard between stimuli, ended the update (those before
// keep their new weights).
bool UpdateStimulusWeights(const Views& v, int done)
{
    // For each stimulus j this solves a linear least squares problem: b(k, j) is fitted over all k
    // by the sum over a of u(j, a) w(a) d(a, k, j). G and h are its normal equations, rebuilt for
    // each j because AlscalInvert overwrites G.
    AlscalState& g = gAlscal;
    const int S = v.S, r = v.r;
    std::vector<float> G(static_cast<std::size_t>(r) * r), h(static_cast<std::size_t>(r)), uj(static_cast<std::size_t>(r)),
        vv(static_cast<std::size_t>(r));
    for (int j = 1; j <= S; ++j) {
        if (AlscalStopAsked(done, g.maxit))
            return false;
        for (int a = 1; a <= r; ++a)
            for (int b = 1; b <= r; ++b) {
                double s = 0;
                for (int k = 1; k <= S; ++k)
                    s += static_cast<double>(v.d(a, k, j)) * v.d(b, k, j);
                G[static_cast<std::size_t>(b - 1) * r + (a - 1)] = static_cast<float>(s * v.w(a) * v.w(b));
            }
        if (!AlscalInvert(G.data(), r, r))
            continue;  // a singular G keeps the stimulus's previous weights
        for (int b = 1; b <= r; ++b) {
            double s = 0;
            for (int k = 1; k <= S; ++k)
                s += static_cast<double>(v.b(k, j)) * v.d(b, k, j);
            h[static_cast<std::size_t>(b - 1)] = static_cast<float>(s * v.w(b));
        }
        for (int a = 1; a <= r; ++a) {
            double s = 0;
            for (int b = 1; b <= r; ++b)
                s += static_cast<double>(G[static_cast<std::size_t>(b - 1) * r + (a - 1)]) * h[static_cast<std::size_t>(b - 1)];
            uj[static_cast<std::size_t>(a - 1)] = static_cast<float>(s);
        }
        // Stored before any constraint: this is the final answer when nnc is 1 or no weight is
        // negative, and otherwise what the first pass below is compared with.
        for (int a = 1; a <= r; ++a)
            v.u(j, a) = uj[static_cast<std::size_t>(a - 1)];
        if (g.nnc == 1)
            continue;
        int negative = 0;
        for (int a = 1; a <= r && negative == 0; ++a)
            if (uj[static_cast<std::size_t>(a - 1)] < 0)
                negative = a;
        if (negative == 0)
            continue;
        // Weights that must not be negative are found by coordinate descent. From uj = (0.5, -0.2,
        // 0.3) it starts at (0.5, 0, 0.3), and the first pass updates only dimension 3, the one
        // after the zeroed entry; later passes take all dimensions.
        vv = uj;
        vv[static_cast<std::size_t>(negative - 1)] = 0;
        int from = negative == r ? 1 : negative + 1;
        for (int pass = 1; pass <= 20; ++pass) {
            for (int b = from; b <= r; ++b) {
                double num = 0, den = 0;
                for (int k = 1; k <= S; ++k) {
                    // With the other dimensions held, the loss is a parabola in this one weight.
                    // Its minimum is num / den, and clipping that at zero gives the exact minimum
                    // under the constraint.
                    double others = 0;
                    for (int c = 1; c <= r; ++c)
                        if (c != b)
                            others += static_cast<double>(v.d(c, k, j)) * vv[static_cast<std::size_t>(c - 1)] * v.w(c);
                    num += static_cast<double>(v.d(b, k, j)) * v.w(b) * (v.b(k, j) - others);
                    den += static_cast<double>(v.w(b)) * v.w(b) * v.d(b, k, j) * v.d(b, k, j);
                }
                if (den > 0)
                    vv[static_cast<std::size_t>(b - 1)] = std::max(0.0f, static_cast<float>(num / den));
            }
            from = 1;
            // The comparison has to come before u takes over vv, or the pass would be compared
            // with itself.
            bool settled = true;
            for (int b = 1; b <= r; ++b)
                if (std::fabs(vv[static_cast<std::size_t>(b - 1)] - v.u(j, b)) > 0.0005f)
                    settled = false;
            for (int b = 1; b <= r; ++b)
                v.u(j, b) = vv[static_cast<std::size_t>(b - 1)];
            if (settled)
                break;
        }
    }
    return true;
}

// Moves stimulus j with all the others held, one coordinate at a time, each to the minimum of a
// quartic. A changed coordinate alters the residuals seen by the next, so the round repeats until
// none moves by more than 0.0001, at most 30 times. Results go straight into x, so stimuli handled
// later already see the new position.
void UpdateStimulus(const Views& v, int j)
{
    AlscalState& g = gAlscal;
    const int S = v.S, r = v.r;
    const bool symmetric = g.Symmetric();
    std::vector<float> before(static_cast<std::size_t>(r));
    for (int pass = 1; pass <= 30; ++pass) {
        for (int a = 1; a <= r; ++a)
            before[static_cast<std::size_t>(a - 1)] = v.x(j, a);
        for (int a = 1; a <= r; ++a) {
            double P = 0, px = 0, pxx = 0, pxxx = 0, Qs = 0, qx = 0;
            const double alpha1 = static_cast<double>(v.w(a)) * v.u(j, a);
            for (int k = 1; k <= S; ++k) {
                // The distance of j to itself is zero wherever j lies, so it has no say in the
                // minimum.
                if (k == j)
                    continue;
                double c1 = 0, c2 = 0;
                for (int b = 1; b <= r; ++b) {
                    if (b == a)
                        continue;
                    const double diff = static_cast<double>(v.x(k, b)) - v.x(j, b);
                    c1 += static_cast<double>(v.w(b)) * v.u(j, b) * diff * diff;
                    if (!symmetric)
                        c2 += static_cast<double>(v.w(b)) * v.u(k, b) * diff * diff;
                }
                // With R = b(k, j) - c1, the loss of a pair is (R - alpha1 (x - xk)^2)^2. Its
                // derivative is 4 (p (x - xk)^3 - q (x - xk)), where p = alpha1^2 and q = alpha1
                // R. Without symmetry the two directions have their own data and weights, and
                // their p and q are averaged.
                double p = alpha1 * alpha1;
                double q = alpha1 * (v.b(k, j) - c1);
                if (!symmetric) {
                    const double alpha2 = static_cast<double>(v.w(a)) * v.u(k, a);
                    p = 0.5 * (p + alpha2 * alpha2);
                    q = 0.5 * (q + alpha2 * (v.b(j, k) - c2));
                }
                const double xk = v.x(k, a);
                P += p;
                px += p * xk;
                pxx += p * xk * xk;
                pxxx += p * xk * xk * xk;
                Qs += q;
                qx += q * xk;
            }
            // A stimulus without weight on this dimension keeps its coordinate.
            if (!(P > 0))
                continue;
            // Expanding the cubes and dividing by P gives x^3 + a2 x^2 + a1 x + a0 = 0. One
            // neighbour at xk = 1 with p = 1 and q = 4 gives -3, -1 and 3, with roots -1, 1 and 3:
            // the minima lie at squared distance 4 from the neighbour, the maximum on top of it.
            const float a2 = static_cast<float>(-3 * px / P);
            const float a1 = static_cast<float>((3 * pxx - Qs) / P);
            const float a0 = static_cast<float>((-pxxx + qx) / P);
            v.x(j, a) = QuarticMinimum(a2, a1, a0);
        }
        bool moved = false;
        for (int a = 1; a <= r; ++a)
            if (std::fabs(v.x(j, a) - before[static_cast<std::size_t>(a - 1)]) > 0.0001f)
                moved = true;
        if (!moved)
            break;
    }
}

}  // namespace

// Runs one solution, numbered from 1, until a stopping rule, the user or a skip ends it. Each pass
// scales, tests the stopping rules and only then moves weights and coordinates, so a pass ended by
// those rules leaves the coordinates as they were scaled. On return, terminated is 1 only if
// SkipSolution was called.
void AlscalIterate(int solution, int& terminated)
{
    AlscalState& g = gAlscal;
    terminated = 0;
    const int S = g.S, r = g.r;
    const int solutions = std::max(g.ndim - g.ndmn + 1, 1);
    for (int iteration = 1;; ++iteration) {
        // The iterations of all solutions share the progress range from 40 to 100: solution 2 of 3
        // at iteration 16 with maxit 30 shows 40 + 60 * 1.5 / 3 = 70.
        if (g.maxit >= 1)
            AlscalSetProgress(40 + static_cast<int>(60.0 * (solution - 1 + std::min(1.0, (iteration - 1.0) / g.maxit)) /
                                                    solutions));
        if (g.maxit >= 1 && iteration > 1 && AlscalStopAsked(iteration - 1, g.maxit)) {
            // As at the last iteration: the configuration reached is the result.
            NoteUserStop(iteration - 1);
            return;
        }
        if (g.maxit < 1) {
            // No iteration: the arrays still get the scaling of the start.
            AlscalOptimalScaling();
            Line("(/,' ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE ')").Twice();
            Line("(T19,'THIS IS ITERATION',I4,//)").I(g.maxit).Twice();
            return;
        }
        // The scaling hears Stop as it goes, until it changes the
        // disparities: those of the last scaling then stand. The first
        // iteration has none to keep, and the run ends as before it.
        const auto heedStop = [&] {
            if (iteration == 1)
                AlscalStopIfAskedBeforeIterating();
            else if (AlscalStopAsked(iteration - 1, g.maxit))
                throw IterationStopped{};
        };
        try {
            AlscalOptimalScaling(heedStop);
        } catch (const IterationStopped&) {
            NoteUserStop(iteration - 1);
            return;
        }
        // This must precede the rules below: comparisons with a NaN are false, so only the
        // iteration limit would end the loop.
        if (!std::isfinite(g.sstress)) {
            SkipSolution("(8X,'SSTRESS IS NOT A FINITE NUMBER. SOLUTION SKIPPED')", solution, terminated);
            return;
        }
        // The first iteration reads sstressOld before this function sets it, so it must hold a
        // starting value on entry. The first history line omits the improvement, but the tests
        // still use it.
        const float improvement = g.sstressOld - g.sstress;
        if (iteration == 1)
            Line("(I11,2X,2F15.5)").I(iteration).F(g.sstress).Report();
        else
            Line("(I11,2X,2F15.5)").I(iteration).F(g.sstress).F(improvement).Report();
        // Tested ahead of the epsi rule, which a negative improvement would normally meet too, so
        // that a worsening fit gets its own warning.
        if (improvement < 0) {
            Line("(/,' ALSCAL WARNING:  ITERATIONS TERMINATED BECAUSE OF NEGATIVE SSTRESS IMPROVEMENT.',/,18X,"
                 "'DATA MAY BE ILL-CONDITIONED OR THERE MAY BE A PROGRAM ERROR.',//)")
                .Twice();
            return;
        }
        if (static_cast<double>(g.sstress) < g.stmin)
            return;
        if (improvement < g.epsi) {
            Line("(/,' ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE ')").Twice();
            Line("(T19,'SSTRESS IMPROVEMENT LESS THAN',F9.6,//)").F(g.epsi).Twice();
            return;
        }
        // The last permitted iteration scales but moves nothing: with maxit 1 the starting
        // configuration is only scaled.
        if (iteration >= g.maxit) {
            Line("(/,' ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE ')").Twice();
            Line("(T19,'THIS IS ITERATION',I4,//)").I(g.maxit).Twice();
            return;
        }
        g.sstressOld = g.sstress;
        // The factor is 1 for a perfect fit and grows with sstress: at 0.5 it is 1 / 0.75, about
        // 1.333.
        const float c = 1.0f / (1.0f - g.sstress * g.sstress);
        float* B = g.Array(2);
        const float* disparity = g.Array(1);
        if (g.Symmetric()) {
            // Symmetric disparities are packed row by row below the diagonal: cells 0, 1 and 2 are
            // (2, 1), (3, 1) and (3, 2). Both halves of B are filled, as the steps below index it
            // either way round.
            long long cell = 0;
            for (int k = 2; k <= S; ++k) {
                if (AlscalStopAsked(iteration - 1, g.maxit)) {
                    NoteUserStop(iteration - 1);
                    return;
                }
                for (int j = 1; j < k; ++j, ++cell) {
                    const float v = c * disparity[cell];
                    B[static_cast<long long>(j - 1) * S + (k - 1)] = v;
                    B[static_cast<long long>(k - 1) * S + (j - 1)] = v;
                }
            }
            for (int j = 1; j <= S; ++j)
                B[static_cast<long long>(j - 1) * S + (j - 1)] = 0;
        } else {
            for (long long cell = 0; cell < g.S2; ++cell)
                B[cell] = c * disparity[cell];
        }
        const Views v = MakeViews();
        // The weight step needs the squared differences of the current coordinates, so they are
        // taken anew in each iteration. g.S2 must equal S * S, the layer size by which Views::d
        // reads them.
        if (g.nwe == 2) {
            for (int a = 1; a <= r; ++a)
                for (int j = 1; j <= S; ++j)
                    for (int k = 1; k <= S; ++k) {
                        const float diff = v.x(k, a) - v.x(j, a);
                        g.Array(3)[static_cast<long long>(a - 1) * g.S2 + static_cast<long long>(j - 1) * S + (k - 1)] =
                            diff * diff;
                    }
            if (g.initws != 3) {
                if (!UpdateStimulusWeights(v, iteration - 1)) {
                    NoteUserStop(iteration - 1);
                    return;
                }
                // A dimension with zero weight for every stimulus adds nothing to the distances,
                // and UpdateStimulus could not move anything along it.
                for (int a = 1; a <= r; ++a) {
                    bool allZero = true;
                    for (int j = 1; j <= S && allZero; ++j)
                        allZero = v.u(j, a) == 0;
                    if (allZero) {
                        SkipSolution("(8X,'A DIMENSION HAS ONLY ZERO WEIGHTS. SOLUTION SKIPPED')", solution, terminated);
                        return;
                    }
                }
            }
        }
        // An initx of 3 holds all stimuli, except that rectangular data may still free the column
        // stimuli, numbers 1 to ncol. With initx 3 and another initxc only those move; with initxc
        // 3 alone they are the ones held.
        const bool fixed = g.initx == 3 && !(g.Rectangular() && g.initxc != 3);
        if (!fixed)
            for (int j = 1; j <= S; ++j) {
                // An iteration grows with the square of the stimuli: Stop is
                // heard between them too, and the stimuli moved so far keep
                // their new coordinates.
                if (AlscalStopAsked(iteration - 1, g.maxit)) {
                    NoteUserStop(iteration - 1);
                    return;
                }
                const bool free = !((g.initx == 3 && j > g.ncol) || (g.initxc == 3 && j <= g.ncol));
                if (free)
                    UpdateStimulus(v, j);
            }
    }
}
