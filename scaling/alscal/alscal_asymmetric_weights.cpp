// Initial stimulus weights of the asymmetric model, fitted to the
// normalised data stimulus by stimulus.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"

// Fits to each stimulus a symmetric R x R weight matrix by least squares on the squared coordinate
// differences, then reduces these matrices to one weight per stimulus and dimension. The reduction
// adds the matrices up with multipliers u, takes a rotation from that sum, turns the configuration
// by it and keeps the diagonal of each turned matrix. It works in the shared areas: coordinates
// (7) are changed in place, weights (9) are the result, areas 3 and 4 are scratch, and the data
// (5) are rescaled once. Coordinates and dimension weights must be in place before the call.
void AlscalAsymmetricWeights()
{
    AlscalState& g = gAlscal;
    // Q counts the distinct cells of a symmetric R x R matrix: R = 3 gives 6, three on the
    // diagonal and three off it.
    const int S = g.S, R = g.r, Q = R * (R + 1) / 2;
    float* A = g.Array(5);
    float* X = g.Array(7);
    float* U = g.Array(9);
    const float* v = g.Array(20);
    auto x = [&](int i, int k) -> float& { return X[static_cast<long long>(k - 1) * S + (i - 1)]; };
    // The flag is kept in the run's state, so a later solution or a second pass does not divide
    // the same data again.
    if (!g.asymmetricDataScaled) {
        g.asymmetricDataScaled = true;
        double squares = 0;
        for (long long c = 0; c < g.S2; ++c)
            squares += static_cast<double>(A[c]) * A[c];
        // With S2 = 4, ns = 1 and data 0, 2, 2, 0 the squares add up to 8, f is 2 and the twos
        // become 1. Data that are all zero give f = 0 and are left alone.
        const float f = static_cast<float>(squares / (static_cast<double>(g.S2) * g.ns * g.ns));
        if (f > 0)
            for (long long c = 0; c < g.S2; ++c)
                A[c] /= f;
    }
    std::vector<float> Z(static_cast<std::size_t>(S) * Q), normal(static_cast<std::size_t>(Q) * Q),
        coef(static_cast<std::size_t>(Q));
    float* Mall = g.Array(3);  // S matrices of R x R
    auto Mw = [&](int w, int k, int l) -> float& {
        return Mall[static_cast<long long>(w - 1) * R * R + (l - 1) * R + (k - 1)];
    };
    // Each pass over the stimuli below grows with their square: Stop is
    // heard after each stimulus, and the run ends there, before its first
    // iteration.
    for (int w = 1; w <= S; ++w, AlscalStopIfAskedBeforeIterating()) {
        // Row i of Z holds the terms that predict the datum of the pair (w, i). For R = 3 its
        // columns stand for the cells (1,1), (2,2), (3,3), (2,1), (3,1), (3,2); the unpacking into
        // Mw below counts in the same order.
        for (int i = 1; i <= S; ++i) {
            int col = 0;
            for (int k = 1; k <= R; ++k) {
                const float dk = x(w, k) - x(i, k);
                Z[static_cast<std::size_t>(col++) * S + (i - 1)] = v[k - 1] * dk * dk;
            }
            // The factor 2 lets one coefficient stand for both (k,l) and (l,k), which is why the
            // fitted value can be copied to both cells.
            for (int k = 2; k <= R; ++k)
                for (int l = 1; l < k; ++l)
                    Z[static_cast<std::size_t>(col++) * S + (i - 1)] =
                        2 * std::sqrt(v[k - 1] * v[l - 1]) * (x(w, l) - x(i, l)) * (x(w, k) - x(i, k));
        }
        for (int a = 0; a < Q; ++a)
            for (int b = 0; b < Q; ++b) {
                double s = 0;
                for (int i = 0; i < S; ++i)
                    s += static_cast<double>(Z[static_cast<std::size_t>(a) * S + i]) * Z[static_cast<std::size_t>(b) * S + i];
                normal[static_cast<std::size_t>(b) * Q + a] = static_cast<float>(s);
            }
        // On success normal holds its own inverse, which is multiplied by za below. A failure at
        // one stimulus ends the whole fit, with the coordinates not yet rotated.
        if (!AlscalInvert(normal.data(), Q, Q)) {
            // No fit for this stimulus: every stimulus weight stays 1.
            std::fill(U, U + static_cast<long long>(S) * R, 1.0f);
            return;
        }
        // Right-hand side of the normal equations: the columns of Z times the data in row w.
        std::vector<double> za(static_cast<std::size_t>(Q), 0.0);
        for (int a = 0; a < Q; ++a)
            for (int i = 1; i <= S; ++i)
                za[static_cast<std::size_t>(a)] += static_cast<double>(Z[static_cast<std::size_t>(a) * S + (i - 1)]) *
                                                   A[static_cast<long long>(i - 1) * S + (w - 1)];
        for (int a = 0; a < Q; ++a) {
            double s = 0;
            for (int b = 0; b < Q; ++b)
                s += static_cast<double>(normal[static_cast<std::size_t>(b) * Q + a]) * za[static_cast<std::size_t>(b)];
            coef[static_cast<std::size_t>(a)] = static_cast<float>(s);
        }
        int next = 0;
        for (int k = 1; k <= R; ++k)
            Mw(w, k, k) = coef[static_cast<std::size_t>(next++)];
        for (int k = 2; k <= R; ++k)
            for (int l = 1; l < k; ++l) {
                Mw(w, k, l) = coef[static_cast<std::size_t>(next)];
                Mw(w, l, k) = coef[static_cast<std::size_t>(next++)];
            }
    }
    std::vector<float> rw(static_cast<std::size_t>(S) + 1);
    for (int w = 1; w <= S; ++w) {
        double s = 0;
        for (int k = 1; k <= R; ++k)
            for (int l = 1; l <= R; ++l)
                s += Mw(w, k, l);
        // The sum runs over all R x R cells, so an off-diagonal coefficient counts twice.
        rw[static_cast<std::size_t>(w)] = static_cast<float>(s / S);
    }
    std::vector<float> u(static_cast<std::size_t>(S) + 1);
    if (R >= 2) {
        float* Cm = g.Array(4);
        for (int i = 1; i <= S; ++i, AlscalStopIfAskedBeforeIterating())
            for (int j = 1; j <= S; ++j) {
                double tr = 0;
                for (int k = 1; k <= R; ++k)
                    for (int l = 1; l <= R; ++l)
                        tr += static_cast<double>(Mw(i, k, l)) * Mw(j, l, k);
                // The trace of the product of two weight matrices over S, less the product of
                // their rw values: a measure of how alike the two stimuli weight the space.
                Cm[static_cast<long long>(j - 1) * S + (i - 1)] =
                    static_cast<float>(tr / S - static_cast<double>(rw[static_cast<std::size_t>(i)]) * rw[static_cast<std::size_t>(j)]);
            }
        std::vector<float> V(static_cast<std::size_t>(S) * 2), Y(static_cast<std::size_t>(S) * 2),
            W(static_cast<std::size_t>(S) * 2), M(4), lambda(2);
        // Two vectors are asked for, but only the first column of V is used, as the multipliers u.
        AlscalEigenVectors(Cm, V.data(), Y.data(), S, 2, M.data(), W.data(), lambda.data(), 1, 2);
        AlscalStopIfAskedBeforeIterating();  // the sweeps end at Stop: no weights to go on with
        for (int w = 1; w <= S; ++w)
            u[static_cast<std::size_t>(w)] = V[static_cast<std::size_t>(w - 1)];
    } else {
        // With one dimension each matrix is a single number, so no eigenvectors are needed. Both
        // vectors leave index 0 unused.
        u = rw;
    }
    std::vector<float> sumM(static_cast<std::size_t>(R) * R, 0.0f), lambda(static_cast<std::size_t>(R));
    for (int k = 1; k <= R; ++k)
        for (int l = 1; l <= R; ++l) {
            double s = 0;
            for (int w = 1; w <= S; ++w)
                s += static_cast<double>(u[static_cast<std::size_t>(w)]) * Mw(w, k, l);
            sumM[static_cast<std::size_t>(l - 1) * R + (k - 1)] = static_cast<float>(s);
        }
    // From here on the columns of sumM serve as the rotation t, no longer as the weighted sum.
    AlscalJacobi(sumM.data(), lambda.data(), R, R);
    auto t = [&](int k, int col) { return sumM[static_cast<std::size_t>(col - 1) * R + (k - 1)]; };
    // Each new coordinate needs all the old ones of its row, so the row is built aside before it
    // replaces them.
    std::vector<float> rowX(static_cast<std::size_t>(R));
    for (int i = 1; i <= S; ++i) {
        for (int k = 1; k <= R; ++k) {
            double s = 0;
            for (int l = 1; l <= R; ++l)
                s += static_cast<double>(x(i, l)) * t(l, k);
            rowX[static_cast<std::size_t>(k - 1)] = static_cast<float>(s);
        }
        for (int k = 1; k <= R; ++k)
            x(i, k) = rowX[static_cast<std::size_t>(k - 1)];
    }
    // The weights must be turned by the same t as the coordinates. Only the diagonal is kept, and
    // it can be negative; the caller shifts it.
    for (int w = 1; w <= S; ++w)
        for (int k = 1; k <= R; ++k) {
            double s = 0;
            for (int a = 1; a <= R; ++a)
                for (int b = 1; b <= R; ++b)
                    s += static_cast<double>(t(a, k)) * Mw(w, a, b) * t(b, k);
            U[static_cast<long long>(k - 1) * S + (w - 1)] = static_cast<float>(s);
        }
}
