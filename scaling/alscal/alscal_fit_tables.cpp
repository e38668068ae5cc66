// Stress and RSQ tables of a finished solution, the normalised solution and
// its final scaling.
#include <cmath>
#include <string>

#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

// Reports how well a finished solution fits and brings it to its standard scale. The squared
// disparities and distances are first replaced in place by signed roots (-9 becomes -3), which the
// stress and RSQ table then compares, over all cells at once or stimulus by stimulus. After that
// the configuration is centred and scaled, and the stimulus weights are scaled with the overall
// RSQ from the table, so the table has to come first. A last optimal scaling follows unless
// nothing would read its result.
void SignedRoots(float* values, long long n)
{
    for (long long k = 0; k < n; ++k)
        values[k] = values[k] >= 0 ? std::sqrt(values[k]) : -std::sqrt(-values[k]);
}

// Centres each dimension, then fixes the scale. Without weights (nwe 0) one factor serves all
// dimensions, so their relative extents are kept; with weights each dimension gets its own factor
// and W takes up the difference. S must be above 0.
void NormalizeConfiguration(float* X, float* W, int S, int matrices, int r, int nwe)
{
    for (int a = 0; a < r; ++a) {
        double mean = 0;
        for (int j = 0; j < S; ++j)
            mean += X[static_cast<long long>(a) * S + j];
        mean /= S;
        for (int j = 0; j < S; ++j)
            X[static_cast<long long>(a) * S + j] -= static_cast<float>(mean);
    }
    if (nwe == 0) {
        // The squares of all coordinates are brought to S * r: 4 stimuli in 2 dimensions end with
        // a sum of 8, a mean square of 1.
        double squares = 0;
        for (long long c = 0; c < static_cast<long long>(S) * r; ++c)
            squares += static_cast<double>(X[c]) * X[c];
        // A configuration without extent has nothing to scale.
        const float f = squares > 0 ? static_cast<float>(std::sqrt(static_cast<double>(S) * r / squares)) : 1.0f;
        for (long long c = 0; c < static_cast<long long>(S) * r; ++c)
            X[c] *= f;
        return;
    }
    for (int a = 0; a < r; ++a) {
        double squares = 0;
        for (int j = 0; j < S; ++j)
            squares += static_cast<double>(X[static_cast<long long>(a) * S + j]) * X[static_cast<long long>(a) * S + j];
        const float f = squares > 0 ? static_cast<float>(std::sqrt(S / squares)) : 1.0f;
        for (int j = 0; j < S; ++j)
            X[static_cast<long long>(a) * S + j] *= f;
        // Dividing by f * f keeps each weight times squared coordinate as it was: with f = 2 a
        // coordinate 1 becomes 2, a weight 4 becomes 1, and the product stays 4.
        for (int m = 0; m < matrices; ++m)
            W[static_cast<long long>(a) * matrices + m] /= f * f;
    }
}

// Scales the weights so that their squares add up to N * rsq: 10 rows with an RSQ of 0.9 end at 9.
// Weights that are all zero stay zero.
void NormalizeWeights(float* W, int N, int r, float rsq)
{
    double squares = 0;
    for (long long c = 0; c < static_cast<long long>(N) * r; ++c)
        squares += static_cast<double>(W[c]) * W[c];
    const float f = squares > 0 ? static_cast<float>(std::sqrt(static_cast<double>(N) * rsq / squares)) : 1.0f;
    for (long long c = 0; c < static_cast<long long>(N) * r; ++c)
        W[c] *= f;
}

void AlscalFitTables()
{
    AlscalState& g = gAlscal;
    const int S = g.S;
    const int formula = g.Rectangular() ? 2 : 1;
    float* disparity = g.Array(1);
    float* distance = g.Array(2);
    float* matrixRsq = g.Array(21);
    float* stimulusRsq = g.Array(22);
    // Both areas are overwritten, so a second call on the same values would take roots of roots.
    SignedRoots(disparity, g.T);
    SignedRoots(distance, g.T);
    Line("(////,' STRESS AND SQUARED CORRELATION (RSQ) IN DISTANCES',//,"
         "' RSQ VALUES ARE THE PROPORTION OF VARIANCE OF THE SCALED DATA ','(DISPARITIES) IN THE PARTITION',/,"
         "' (ROW, MATRIX, OR ENTIRE DATA)',' WHICH IS ACCOUNTED FOR BY THEIR CORRESPONDING DISTANCES.')")
        .Report();
    Line("(/,' KRUSKAL''S STRESS FORMULA',I2,' IS USED.',/)").I(formula).Report();
    float stress2 = 0, alienation = 0;
    // One measure covers all C cells here; with nwc 2 each stimulus is measured alone on its own S
    // cells.
    if (g.nwc != 2) {
        AlscalFitMeasure(disparity, distance, g.C, 1, formula, stress2, alienation);
        matrixRsq[0] = 1 - alienation;
        Line("(A)").A(std::string(29, ' ')).Report();
        Line("(' STRESS = ',F5.3,'      RSQ = ',F5.3)").F(std::sqrt(stress2)).F(matrixRsq[0]).Report();
    } else {
        Line("(' MATRIX',I4,/)").I(1).Report();
        if (g.Rectangular())
            Line("(' ROW STIMULI')").Report();
        Line("(4('  STIMULUS    STRESS      RSQ '))").Report();
        std::string buffer(120, ' ');
        int cellInLine = 0;
        double sumStress2 = 0, sumAlienation = 0;
        int tabulated = 0;
        for (int i = 1; i <= S; ++i)
            stimulusRsq[i - 1] = 0;
        // In rectangular data the first ncol stimuli are the columns, so the table starts after
        // them and numbers from 1: with ncol = 5, stimulus 6 is printed as 1.
        for (int i = g.Rectangular() ? g.ncol + 1 : 1; i <= S; ++i) {
            AlscalFitMeasure(disparity + static_cast<long long>(i - 1) * S, distance + static_cast<long long>(i - 1) * S,
                             S, 1, formula, stress2, alienation);
            const float rsq = 1 - alienation;
            stimulusRsq[i - 1] += rsq;
            const float stress = std::sqrt(stress2);
            const int number = g.Rectangular() ? i - g.ncol : i;
            // Four cells of 25 characters start at 4, 34, 64 and 94, so the last one ends at 119,
            // inside the 120 of the buffer.
            buffer.replace(static_cast<std::size_t>(30 * cellInLine + 4), 25,
                           Line("(I3,F13.3,F9.3)").I(number).F(stress).F(rsq).Internal(25));
            sumStress2 += static_cast<double>(stress) * stress;
            sumAlienation += 1 - rsq;
            ++tabulated;
            if (cellInLine == 3) {
                Line("(A)").A(buffer).Report();
                cellInLine = 0;
            } else {
                ++cellInLine;
            }
        }
        // The buffer is not cleared between lines, so a partly filled last line is cut behind its
        // last new cell: two cells give 30 + 29 = 59 characters.
        if (cellInLine != 0)
            Line("(A)").A(buffer.substr(0, static_cast<std::size_t>(30 * (cellInLine - 1) + 29))).Report();
        // The overall stress is the root mean square of the row values: 0.3 and 0.1 give the root
        // of 0.05, about 0.224. RSQ is a plain mean.
        const float overallStress = static_cast<float>(std::sqrt(sumStress2 / tabulated));
        matrixRsq[0] = static_cast<float>(1 - sumAlienation / tabulated);
        Line("(/,'   OVERALL',F10.3,F9.3,/)").F(overallStress).F(matrixRsq[0]).Report();
    }
    NormalizeConfiguration(g.Array(7), g.Array(8), S, g.ns, g.r, g.nwe);
    if (g.nwe == 2)
        NormalizeWeights(g.Array(9), S, g.r, matrixRsq[0]);
    // The final scaling's disparities go only where they are read; that of
    // ordinal and nominal data writes nothing else, and at thousands of
    // stimuli it takes a good part of a second, which a stopped run is
    // spared.
    if (!g.FinalDisparitiesRead() && (g.ndtyp == 3 || g.ndtyp == 4))
        return;
    // The last scaling gets this count with its sign turned, and this routine does not turn it
    // back. The return above leaves it as it was.
    g.validCount[0] = -g.validCount[0];
    AlscalOptimalScaling();
}
