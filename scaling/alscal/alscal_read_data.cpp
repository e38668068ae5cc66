// Data input: the caller's matrix into the data matrix, missing cells,
// similarities turned around, normalisation, symmetrising, the additive
// constant and the squared initial data.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/missing_value.h"
#include "scaling/alscal/alscal_matrix_prints.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

// Expects a full S by S matrix stored by columns and prints it by rows; both triangles are shown
// as they stand at that moment.
void PrintRows(const char* heading, const float* D, int S)
{
    Line(heading).Report();
    for (int i = 1; i <= S; ++i) {
        Line line("(1X,15F8.2)");
        for (int j = 1; j <= S; ++j)
            line.F(D[static_cast<long long>(j - 1) * S + (i - 1)]);
        line.Report();
    }
}

// Ends the run when Stop was asked while the data are read. Every pass over
// the matrix asks after each row (in its loop's step), so that Stop is
// heard within a row's work however large the matrix.
void StopIfAskedWhileReading()
{
    if (AlscalStopAsked(0, gAlscal.maxit)) {
        Line("(/,' ALSCAL MESSAGE:  RUN STOPPED BY THE USER WHILE READING THE DATA.')").Twice();
        // The exception leaves from whichever loop asked, so arrays, counts and scratch records
        // may be half filled and must not be used after it.
        throw AlscalAbort("stopped");
    }
}

// The smallest of every lower-triangle cell and of every
// D(m, l) + D(m, k) - D(k, l), m other than k and l. Columns are contiguous,
// so the inner minimum over m runs down two columns. The work grows with
// the cube of the stimuli: Stop is heard within each of them.
constexpr int kColumnPairsBetweenAsks = 512;

// Returns the largest constant that can be subtracted from all the off-diagonal cells without
// making one negative or breaking a triangle inequality. With D(2,1) = 1, D(3,1) = 5 and D(3,2) =
// 2 the result is 1 + 2 - 5 = -2; subtracting it gives 3, 7 and 4, where 3 + 4 just reaches 7.
// Both triangles of D must be filled, since whole columns are read.
float AdditiveConstant(const float* D, int S)
{
    // This start value needs at least two stimuli.
    float a = D[1];  // D(2, 1)
    for (int j = 1; j <= S; ++j, StopIfAskedWhileReading())
        for (int i = j + 1; i <= S; ++i)
            a = std::min(a, D[static_cast<long long>(j - 1) * S + (i - 1)]);
    for (int k = 2; k <= S; ++k) {
        const float* colK = D + static_cast<long long>(k - 1) * S;
        for (int l = 1; l < k; ++l) {
            // A stimulus k takes k passes down two columns: Stop is heard
            // every so many of them too.
            if (l % kColumnPairsBetweenAsks == 1)
                StopIfAskedWhileReading();
            const float* colL = D + static_cast<long long>(l - 1) * S;
            // With only two stimuli there is no third one to try, best stays infinite, and the
            // result is the single cell D(2, 1).
            float best = std::numeric_limits<float>::infinity();
            auto range = [&](int from, int to) {  // 0-based m in [from, to)
                float b = best;
                for (int m = from; m < to; ++m)
                    b = std::min(b, colL[m] + colK[m]);
                best = b;
            };
            // The three ranges step over m = l and m = k: for l = 2, k = 4 and S = 5 they visit
            // the 0-based rows 0, 2 and 4. With the zero diagonal, either skipped row would give a
            // difference of 0, and the constant could never be positive.
            range(0, l - 1);
            range(l, k - 1);
            range(k, S);
            if (best != std::numeric_limits<float>::infinity())
                a = std::min(a, best - colK[l - 1]);
        }
    }
    return a;
}

}  // namespace

// Takes each of the ns matrices through the same steps in array 4, which is reused for every
// matrix, while the results go to separate blocks: C cells in array 1 and S2 cells in array 2. The
// order is fixed: missing cells are filled before similarities are turned and the data scaled, and
// the data vector is saved before the matrix is made symmetric. If a matrix has no datum,
// allMissing becomes 1, the remaining matrices are not read, and the data are not saved for later
// solutions.
void AlscalReadData(const float* matrix, int& allMissing)
{
    AlscalState& g = gAlscal;
    const int S = g.S;
    // A value below cut counts as missing, so cut - 1 serves as the mark for a missing cell.
    const float cut = static_cast<float>(g.cut);
    float* D = g.Array(4);
    float* sum = g.Array(5);
    float* dataVector = g.Array(1);
    float* squared = g.Array(2);
    // Subscripts are 1-based and storage is by columns, so d(i, j) and d(j, i) are separate cells
    // that have to be kept equal by hand.
    auto d = [&](int i, int j) -> float& { return D[static_cast<long long>(j - 1) * S + (i - 1)]; };
    const bool symmetric = g.Symmetric(), rectangular = g.Rectangular();
    // An odd nsim means that the input holds similarities.
    const bool similarity = g.nsim % 2 == 1;
    g.missingFlag = AllocateZeroedWords(static_cast<std::size_t>(g.T + 1));
    // With nwc 2 a count is kept for each row of each matrix, at (m - 1) * S + i - 1; otherwise
    // there is one count per matrix.
    g.validCount.assign(static_cast<std::size_t>(g.nwc == 2 ? g.ns * S : g.ns), 0);
    g.totalValid = 0;
    g.missingObservations = 0;

    std::string format = "(9F5.0)";
    format.resize(80, ' ');
    Line("(/,' INPUT DATA FORMAT-',//,5X,A80)").A(format).Report();
    if (g.ndt == 1)
        Line("(//,' INPUT DATA')").Report();
    // The sums start at 0 as the whole work area does.
    allMissing = 0;
    alscal_io::Rewind(alscal_io::kScratchRows);
    std::vector<float> row(static_cast<std::size_t>(S));

    for (int m = 1; m <= g.ns; ++m) {
        if (allMissing)
            break;
        if (g.debug != 0)
            Line("(/,' RAW DATA AS READ FROM DATA SET')").Report();
        d(1, 1) = 0;
        for (int i = symmetric ? 2 : 1; i <= S; ++i) {
            StopIfAskedWhileReading();
            // Reading the data takes the first part of the bar.
            AlscalSetProgress(static_cast<int>(40.0 * ((m - 1) * static_cast<double>(S) + i) / (g.ns * static_cast<double>(S))));
            const int last = symmetric ? i - 1 : S;
            for (int j = 1; j <= last; ++j) {
                float v = 0;
                // Rectangular data sit only in rows ncol + 1 to S and columns 1 to ncol. With S =
                // 5 and ncol = 2 that is 6 of the 25 cells; the others are marked missing without
                // looking at the input.
                if (rectangular && (i <= g.ncol || j > g.ncol)) {
                    v = cut - 1;
                } else {
                    // Both subscripts count from 1 in the caller's matrix as well, so cell (1, 1)
                    // is at index S + 1. A cell past matrixLength keeps the 0 set above.
                    const long long index = static_cast<long long>(j) * S + i;
                    if (index < static_cast<long long>(g.matrixLength))
                        v = matrix[index];
                    // The sheet's empty cell is missing like a negative datum.
                    if (IsMissing(v) || !std::isfinite(v))
                        v = cut - 1;
                }
                d(i, j) = v;
                row[static_cast<std::size_t>(j - 1)] = v;
            }
            if (g.debug != 0) {
                Line line("(6X,10G12.4)");
                line.Fs(row.data(), last);
                line.Report();
            }
            // The row is saved as read, with missing cells as cut - 1, before any estimate
            // replaces them.
            alscal_io::WriteRecord(alscal_io::kScratchRows, row.data(), last);
            if (symmetric)
                for (int j = 1; j <= last; ++j)
                    d(j, i) = d(i, j);
        }
        if (g.ndt == 1) {
            Line("(/,' MATRIX',I4,/)").I(m).Report();
            if (symmetric)
                PrintLowerTriangle(nullptr, S, 1, -1, D);
            else
                PrintSquareMatrix(D, S);
        }
        // The diagonal is cleared only after the matrix has been printed. From here on it adds
        // nothing to the row and matrix sums.
        for (int i = 1; i <= S; ++i)
            d(i, i) = 0;

        // Missing cells.
        if (g.debug > 0)
            Line("(/,' MISSING DATA PATTERN')").Report();
        long long matrixCount = 0;
        double matrixSum = 0;
        bool rowWithOne = false;
        // The index runs through the cells of matrix m row by row, over the lower triangle only
        // when the data are symmetric. The later loops that reset it must visit the cells in
        // exactly this order, or flags and data no longer match.
        long long cell = (m - 1) * g.C;
        for (int i = symmetric ? 2 : 1; i <= S; ++i) {
            StopIfAskedWhileReading();
            const int last = symmetric ? i - 1 : S;
            long long rowCount = 0;
            double rowSum = 0;
            const long long rowStart = cell;
            for (int j = 1; j <= last; ++j, ++cell) {
                // The diagonal of a non-symmetric matrix counts as valid whatever cut is, which is
                // why the means below correct their divisors.
                if (d(i, j) >= cut || j == i) {
                    g.missingFlag[static_cast<std::size_t>(cell)] = 0;
                    ++rowCount;
                    rowSum += d(i, j);
                } else {
                    g.missingFlag[static_cast<std::size_t>(cell)] = 1;
                }
            }
            if (g.nwc == 2) {
                // Only the diagonal was valid, so the row has no mean of its own; it is filled
                // later from the matrix mean.
                if (rowCount == 1)
                    rowWithOne = true;
                g.validCount[static_cast<std::size_t>((m - 1) * S + i - 1)] = static_cast<int>(rowCount);
                if (rowCount != 1) {
                    // The diagonal is in rowCount but adds 0 to rowSum, hence the divisor rowCount
                    // - 1. A row with 6, a missing cell, 3 and its diagonal has count 3 and sum 9,
                    // so the missing cell becomes 4.5.
                    const float mean = static_cast<float>(rowSum / (rowCount - 1));
                    for (int j = 1; j <= last; ++j)
                        if (g.missingFlag[static_cast<std::size_t>(rowStart + j - 1)] != 0)
                            d(i, j) = mean;
                }
            }
            matrixCount += rowCount;
            matrixSum += rowSum;
        }
        if (g.debug > 0) {
            std::vector<int> flags;
            for (long long c = (m - 1) * g.C; c < m * g.C; ++c)
                flags.push_back(static_cast<int>(g.missingFlag[static_cast<std::size_t>(c)]));
            Line line("(10(1X,10I1))");
            line.Is(flags.data(), static_cast<int>(flags.size()));
            line.Report();
        }
        long long missing = g.C - matrixCount;
        // Takes out the cells that rectangular data never have. With S = 5, ncol = 2 and a
        // complete block, matrixCount is 6 + 5 = 11; 25 - 11 leaves 14, and 5 - 10 - 9 = -14
        // brings the number of missing cells to 0.
        if (rectangular)
            missing += S - static_cast<long long>(g.ncol) * S - static_cast<long long>(S - g.ncol) * (S - g.ncol);
        if (missing > 0) {
            Line("(/,' ALSCAL MESSAGE:  MATRIX',I4,' HAS',I5,' MISSING OBSERVATIONS.')")
                .I(m)
                .I(static_cast<int>(missing))
                .Twice();
            g.missingObservations += missing;
        }
        // The diagonal cells of the non-symmetric types count as valid but
        // carry no datum: without an off-diagonal datum the matrix is empty.
        const long long offDiagonal = symmetric ? matrixCount : matrixCount - S;
        // This test also protects the division by offDiagonal below.
        if (offDiagonal <= 0) {
            Line("(/,' ALSCAL FATAL ERROR:  COMPUTATIONS TERMINATED.')").Report();
            Line("(8X,' ALL DATA MISSING FOR MATRIX',I4)").I(m).Report();
            Line("(/,' ALSCAL WARNING: ALL DATA MISSING FOR MATRIX',I4,'STIMULUS',I4)").I(m).I(S + 1).Report();
            allMissing = 1;
            break;
        }
        g.totalValid += matrixCount;
        const float mean = static_cast<float>(matrixSum / offDiagonal);
        if (g.nwc == 2) {
            // Rows without a datum get the matrix mean, which is known only now that all rows have
            // been summed. Other rows keep their own row mean.
            if (rowWithOne) {
                cell = (m - 1) * g.C;
                for (int i = 1; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j <= S; ++j, ++cell)
                        if (g.validCount[static_cast<std::size_t>((m - 1) * S + i - 1)] <= 1 &&
                            g.missingFlag[static_cast<std::size_t>(cell)] != 0)
                            d(i, j) = mean;
            }
        } else {
            g.validCount[static_cast<std::size_t>(m - 1)] = static_cast<int>(matrixCount);
            // Rectangular data need this even when missing is 0, because the cells outside their
            // block are flagged too.
            if (missing > 0 || rectangular) {
                cell = (m - 1) * g.C;
                for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j <= (symmetric ? i - 1 : S); ++j, ++cell)
                        if (g.missingFlag[static_cast<std::size_t>(cell)] != 0) {
                            d(i, j) = mean;
                            if (symmetric)
                                d(j, i) = mean;
                        }
            }
        }

        if (similarity) {
            if (g.nwc == 2) {
                // Each row is turned around its own largest value, so values are comparable only
                // within a row. Similarities 5, 3, 1 become 0, 2, 4.
                for (int i = 1; i <= S; ++i, StopIfAskedWhileReading()) {
                    float largest = d(i, 1);
                    for (int j = 1; j <= S; ++j)
                        largest = std::max(largest, d(i, j));
                    for (int j = 1; j <= S; ++j)
                        d(i, j) = largest - d(i, j);
                    // Turning has changed the diagonal from 0 to largest, so it is set back.
                    d(i, i) = 0;
                }
            } else {
                // Cell (S, 1) lies off the diagonal and below it, so it is a valid start for the
                // symmetric and the full layout alike.
                float largest = d(S, 1);
                for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j <= (symmetric ? i - 1 : S); ++j)
                        largest = std::max(largest, d(i, j));
                // For symmetric data only the lower triangle is turned here; the scaling loop
                // further down copies it to the upper one.
                for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j <= (symmetric ? i - 1 : S); ++j)
                        d(i, j) = largest - d(i, j);
                for (int i = 1; i <= S; ++i)
                    d(i, i) = 0;
            }
        }
        if (g.debug != 0)
            PrintRows("(/,' DATA WITH MISSING ESTIMATED BY ROW OR MATRIX MEAN')", D, S);

        // The scale is the root mean square over the C cells, estimates included, so that matrices
        // in different units weigh alike. Cells 1, 1, 5 have squares adding to 27; 27 / 3 = 9
        // gives the scale 3, and the squares of the scaled cells add up to C = 3.
        double squares = 0;
        for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
            for (int j = 1; j <= (symmetric ? i - 1 : S); ++j)
                squares += static_cast<double>(d(i, j)) * d(i, j);
        // All-zero data have no scale; they stay as they are.
        const float scale = squares > 0 ? static_cast<float>(std::sqrt(squares / g.C)) : 1.0f;
        for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
            for (int j = 1; j <= (symmetric ? i - 1 : S); ++j) {
                d(i, j) /= scale;
                // This brings the upper triangle up to date after the turning and scaling, and the
                // steps below rely on both halves being equal.
                if (symmetric)
                    d(j, i) = d(i, j);
            }
        // Adds up the scaled matrices cell by cell over all m; for symmetric data only the lower
        // triangle is summed.
        for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
            for (int j = 1; j <= (symmetric ? i - 1 : S); ++j)
                sum[static_cast<long long>(j - 1) * S + (i - 1)] += d(i, j);
        if (g.debug != 0)
            PrintRows("(/,' NORMALIZED DATA AND MEANS')", D, S);
        // Missing cells go into the data vector as kAlscalMissing, not as estimates; the estimates
        // serve only the initial configuration. As this comes before the symmetrising, both halves
        // of non-symmetric data are preserved.
        cell = (m - 1) * g.C;
        for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
            for (int j = 1; j <= (symmetric ? i - 1 : S); ++j, ++cell)
                dataVector[cell] = g.missingFlag[static_cast<std::size_t>(cell)] != 0 ? kAlscalMissing : d(i, j);

        // Symmetrised data with estimates for the initial configuration.
        if (missing > 0 || rectangular) {
            cell = (m - 1) * g.C;
            for (int i = symmetric ? 2 : 1; i <= S; ++i, StopIfAskedWhileReading())
                for (int j = 1; j <= (symmetric ? i - 1 : S); ++j, ++cell)
                    if (g.missingFlag[static_cast<std::size_t>(cell)] != 0) {
                        // Stores a positive estimate e as cut - e, which is below cut, so the
                        // tests that follow see the cell as missing while the estimate can still
                        // be recovered. With cut = 0, an estimate of 0.8 becomes -0.8.
                        d(i, j) = cut - d(i, j);
                        if (symmetric)
                            d(j, i) = d(i, j);
                    }
            // Copies the data block across the diagonal, so that each pair of a row and a column
            // has its value in both triangles.
            if (rectangular)
                for (int i = g.ncol + 1; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j <= g.ncol; ++j)
                        d(j, i) = d(i, j);
            if (g.debug != 0)
                PrintRows("(/,' DATA AFTER MISSING FLAGGED')", D, S);
            if (!symmetric) {
                // For rectangular data only pairs of two rows are left to treat here: with ncol =
                // 3, i starts at 5 and j at 4.
                const int b = rectangular ? g.ncol + 2 : 2;
                for (int i = b; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = b - 1; j <= i - 1; ++j) {
                        const bool lowValid = d(i, j) >= cut, upValid = d(j, i) >= cut;
                        // Two valid cells are averaged, and so are two missing ones, whose mean is
                        // still a coded estimate below cut. If just one is valid, it replaces the
                        // other, so a real datum is never mixed with an estimate.
                        if (lowValid == upValid) {
                            const float mean2 = (d(i, j) + d(j, i)) / 2;
                            d(i, j) = d(j, i) = mean2;
                        } else if (!lowValid) {
                            d(i, j) = d(j, i);
                        } else {
                            d(j, i) = d(i, j);
                        }
                    }
                if (g.debug != 0)
                    PrintRows("(/,' SYMMETRIC NORMALIZED DATA')", D, S);
            }
            // Estimates a missing distance from the triangle inequality: it lies between |dil -
            // djl| and dil + djl for every third stimulus l. Pairs 3, 5 and 4, 3 give the bounds 2
            // to 8 and 1 to 7, which narrow to 2 to 7, and the midpoint 4.5 is taken.
            if (g.noulb == 0) {
                for (int i = 2; i <= S; ++i, StopIfAskedWhileReading())
                    for (int j = 1; j < i; ++j) {
                        if (d(j, i) > cut)
                            continue;
                        float lower = 0, upper = 1e11f;
                        bool found = false;
                        for (int l = 1; l <= S; ++l) {
                            if (l == i || l == j)
                                continue;
                            // Reads come from the lower triangle while estimates are written to
                            // the upper one, so an estimate made here never feeds another and the
                            // order of the pairs does not matter.
                            const float dil = d(std::max(i, l), std::min(i, l));
                            const float djl = d(std::max(j, l), std::min(j, l));
                            if (dil > cut && djl > cut) {
                                found = true;
                                lower = std::max(lower, std::fabs(dil - djl));
                                upper = std::min(upper, dil + djl);
                            }
                        }
                        // Without a third stimulus known to both, the cell keeps its coded mean,
                        // which the next loop decodes.
                        if (found)
                            d(j, i) = (lower + upper) / 2;
                    }
            }
            for (int i = 2; i <= S; ++i, StopIfAskedWhileReading())
                for (int j = 1; j < i; ++j) {
                    // Undoes the coding, since cut - (cut - e) is e. The upper triangle holds the
                    // final values and is then copied to the lower.
                    if (d(j, i) < cut)
                        d(j, i) = cut - d(j, i);
                    d(i, j) = d(j, i);
                }
            if (g.debug != 0)
                PrintRows("(/,' MISSING DATA NOW ESTIMATED BY MEAN U/L BOUNDS')", D, S);
        } else if (!symmetric) {
            // Complete non-symmetric data need no estimates, so the two halves are simply
            // averaged.
            for (int i = 2; i <= S; ++i, StopIfAskedWhileReading())
                for (int j = 1; j < i; ++j) {
                    const float mean2 = (d(i, j) + d(j, i)) / 2;
                    d(i, j) = d(j, i) = mean2;
                }
        }

        // By now every branch has left both triangles filled and equal, as AdditiveConstant
        // requires. For ndtyp 1 the data are squared without a constant.
        const float a = g.ndtyp == 1 ? 0.0f : AdditiveConstant(D, S);
        float* B = squared + (m - 1) * g.S2;
        for (int j = 1; j <= S; ++j, StopIfAskedWhileReading()) {
            // The diagonal is set directly, because subtracting the constant and squaring would
            // leave a * a there.
            B[static_cast<long long>(j - 1) * S + (j - 1)] = 0;
            for (int i = j + 1; i <= S; ++i) {
                const float v = (d(i, j) - a) * (d(i, j) - a);
                B[static_cast<long long>(j - 1) * S + (i - 1)] = v;
                B[static_cast<long long>(i - 1) * S + (j - 1)] = v;
            }
        }
        if (g.debug != 0)
            PrintRows("(/,' DATA SQUARED WITH ADDITIVE CONSTANT ESTIMATED',' (INICON DATA)')", B, S);
    }
    // Nothing is saved after a matrix without data, as the arrays are then incomplete.
    if (allMissing == 0) {
        // Kept for later solutions; a record of the whole matrix is written
        // in pieces, Stop heard between them.
        alscal_io::Rewind(alscal_io::kScratchData);
        // The data vector comes first and the squared matrices second, so they have to be read
        // back in that order. The rewind after them puts the next read at the first record.
        alscal_io::WriteRecord(alscal_io::kScratchData, dataVector, g.T, StopIfAskedWhileReading);
        alscal_io::WriteRecord(alscal_io::kScratchData, squared, g.ns * g.S2, StopIfAskedWhileReading);
        alscal_io::Rewind(alscal_io::kScratchData);
    }
}
