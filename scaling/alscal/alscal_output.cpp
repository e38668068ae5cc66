// Results of a solution: ordered dimensions, coordinate and weight tables,
// disparities, plot titles, the punched configuration and the data restored
// for the next solution.
#include <string>
#include <vector>

#include "scaling/alscal/alscal_matrix_prints.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"
#include "scaling/alscal/gemscal.h"

using alscal_io::Line;

void SignedRoots(float* values, long long n);
#include <algorithm>

namespace {

constexpr const char* kSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// There is one F10.4 and five F12.4 fields, so a row has room for six dimensions, matching the
// I6,5I12 of the table headings.
constexpr const char* kRowFormat = "(I10,'#',7X,A2,'#',F10.4,'#',F12.4,'#',F12.4,'#',F12.4,'#',F12.4,'#',F12.4)";

// Prints point i of a table stored by columns, S values to a dimension: with S = 5, i = 2 and a =
// 3 the value read is values[11]. The printed number is separate from i because the rows of
// rectangular data are numbered from 1 again.
void Row(int number, char symbol, const float* values, int S, int i, int r)
{
    Line line(kRowFormat);
    line.I(number).A(std::string(1, symbol));
    for (int a = 1; a <= r; ++a)
        line.F(values[static_cast<long long>(a - 1) * S + (i - 1)]);
    line.Report();
}

// The dimension numbers fill the integer fields of the format, so each format passed in must end
// with them.
void TableHeading(const char* format, int r)
{
    Line line(format);
    for (int a = 1; a <= r; ++a)
        line.I(a);
    line.Report();
    Line("(6X,'NUMBER',2X,'SYMBOL')").Report();
    Line("(' ')").Report();
}

}  // namespace

// Sorts the dimensions by falling importance and moves whole columns of X, and of U when nwe is 2,
// in place. Any pointer to these arrays sees the new order afterwards.
void OrderDimensions(float* W, float* X, float* U, int S, int matrices, int r)
{
    const AlscalState& g = gAlscal;
    std::vector<double> importance(static_cast<std::size_t>(r));
    std::vector<int> rank(static_cast<std::size_t>(r));
    for (int a = 0; a < r; ++a) {
        double s = 0;
        for (int j = 0; j < S; ++j) {
            const long long c = static_cast<long long>(a) * S + j;
            // Weights are summed as they are, coordinates as squares, so that the signs of the
            // coordinates cannot cancel.
            s += g.nwe == 2 ? U[c] : static_cast<double>(X[c]) * X[c];
        }
        importance[static_cast<std::size_t>(a)] = s;
        rank[static_cast<std::size_t>(a)] = a;
    }
    for (int a = 1; a < r; ++a) {
        const int key = rank[static_cast<std::size_t>(a)];
        int b = a - 1;
        // The strict comparison leaves equal dimensions in their old order: importances 2, 5, 5
        // give the ranks 1, 2, 0.
        while (b >= 0 && importance[static_cast<std::size_t>(rank[static_cast<std::size_t>(b)])] <
                             importance[static_cast<std::size_t>(key)]) {
            rank[static_cast<std::size_t>(b + 1)] = rank[static_cast<std::size_t>(b)];
            --b;
        }
        rank[static_cast<std::size_t>(b + 1)] = key;
    }
    auto permute = [&](float* M) {
        // The columns are read from a copy because a column may be overwritten before its old
        // values have been moved elsewhere.
        std::vector<float> copy(M, M + static_cast<long long>(S) * r);
        for (int a = 0; a < r; ++a)
            for (int j = 0; j < S; ++j)
                M[static_cast<long long>(a) * S + j] =
                    copy[static_cast<std::size_t>(rank[static_cast<std::size_t>(a)]) * S + j];
    };
    // X and U go through the same rank, so a column of weights stays with its column of
    // coordinates.
    permute(X);
    if (g.nwe == 2)
        permute(U);
}

// Prints one solution from the shared state. The order matters: roots are taken and dimensions
// sorted first, since the tables, the GemscalSubject call and the punched values all read the same
// arrays; the data are restored last, once the disparities are no longer needed.
void AlscalOutput(int solution)
{
    AlscalState& g = gAlscal;
    const int S = g.S, r = g.r;
    float* X = g.Array(7);
    float* U = g.Array(9);
    // The replacement is written to the shared state and outlasts this call, which is why the
    // GemscalSubject call below limits ndir to r again.
    if (g.ndir == 0)
        g.ndir = r;
    // Both arrays are changed in place, so this must run once for a solution and before the
    // disparities are printed or copied.
    if (g.FinalDisparitiesRead()) {
        SignedRoots(g.Array(1), g.T);
        SignedRoots(g.Array(2), g.T);
    }
    if (r > 1)
        OrderDimensions(g.Array(8), X, U, S, g.ns, r);
    Line("(////,' CONFIGURATION DERIVED IN',I3,'  DIMENSIONS')").I(r).Report();
    TableHeading("(///,' STIMULUS COORDINATES',/,27X,'DIMENSION',/,5X,'STIMULUS',2X,'PLOT',I6,5I12)", r);
    if (!g.Rectangular()) {
        // The symbols repeat after 52 points: stimulus 53 is plotted as A again.
        for (int i = 1; i <= S; ++i)
            Row(i, kSymbols[(i - 1) % 52], X, S, i, r);
    } else {
        // In rectangular data the first ncol points are the columns and take lower-case symbols;
        // the rest are the rows and take capitals. With ncol = 3, point 4 is printed as row 1 with
        // symbol A.
        for (int i = 1; i <= g.ncol; ++i)
            Row(i, kSymbols[(i - 1) % 26 + 26], X, S, i, r);
        Line("(/,8X,'ROW')").Report();
        for (int i = g.ncol + 1; i <= S; ++i)
            Row(i - g.ncol, kSymbols[(i - g.ncol - 1) % 26], X, S, i, r);
    }
    if (g.nwe == 2) {
        TableHeading("(//,' STIMULUS WEIGHTS',/,27X,'DIMENSION',/,5X,'STIMULUS',2X,'PLOT',I6,5I12)", r);
        for (int i = 1; i <= S; ++i)
            Row(i, kSymbols[(i - 1) % 52], U, S, i, r);
    }
    if (g.npt != 0) {
        if (r == 1) {
            Line("(A80,/,6X,'DERIVED STIMULUS CONFIGURATION',/,6X,'ONE DIMENSIONAL PLOT')").A(g.titleField).Report();
        } else {
            // Each pair of dimensions is titled once, the lower one horizontal: r = 3 gives 1-2,
            // 1-3 and 2-3.
            for (int v = 2; v <= r; ++v)
                for (int h = 1; h < v; ++h)
                    Line("(A80,/,6X,'DERIVED STIMULUS CONFIGURATION',/,6X,'DIMENSION',I3,' (HORIZONTAL)  VS  DIMENSION',"
                         "I3,' (VERTICAL)')")
                        .A(g.titleField)
                        .I(h)
                        .I(v)
                        .Report();
            if (g.nwe == 2)
                for (int v = 2; v <= r; ++v)
                    for (int h = 1; h < v; ++h)
                        Line("(A80,/,6X,'DERIVED STIMULUS WEIGHTS',/,6X,'DIMENSION',I3,' (HORIZONTAL)  VS  DIMENSION',I3,"
                             "' (VERTICAL)')")
                            .A(g.titleField)
                            .I(h)
                            .I(v)
                            .Report();
        }
    }
    const float* disparity = g.Array(1);
    if (g.ndt == 1) {
        Line("(A80,/,6X,'OPTIMALLY SCALED DATA (DISPARITIES) ','    SUBJECT',I4)").A(g.titleField).I(1).Report();
        if (g.Symmetric())
            PrintLowerTriangle(disparity, S, 1, 1, g.Array(4));
        else
            PrintSquareMatrix(disparity, S);
    }
    if (g.gemscal) {
        Line("(A80,/,1X,'GENERAL EUCLIDEAN MODEL:    SUBJECT',I4)").A(g.titleField).I(1).Report();
        float* B = g.Array(4);
        if (g.Symmetric()) {
            // Symmetric disparities are packed by rows of the lower triangle, (2,1), (3,1), (3,2)
            // and so on, so (3,2) is at index 2. They are unpacked into both halves of B, and the
            // diagonal, which the packed form lacks, is set to 0.
            long long cell = 0;
            for (int i = 1; i <= S; ++i)
                B[static_cast<long long>(i - 1) * S + (i - 1)] = 0;
            for (int i = 2; i <= S; ++i)
                for (int j = 1; j < i; ++j, ++cell) {
                    B[static_cast<long long>(j - 1) * S + (i - 1)] = disparity[cell];
                    B[static_cast<long long>(i - 1) * S + (j - 1)] = disparity[cell];
                }
        } else {
            // Non-symmetric disparities already fill the whole square and are copied cell for
            // cell.
            for (long long c = 0; c < g.S2; ++c)
                B[c] = disparity[c];
        }
        GemscalSubject(X, B, S, r, std::min(g.ndir, r), 1, g.nsim, g.npt);
    }
    if (g.npt != 0) {
        Line("(A80,/,6X,'SCATTERGRAM (PLOT OF LINEAR FIT)',/,6X,'DISTANCES (VERTICAL) VS DISPARITIES (HORIZONTAL)')")
            .A(g.titleField)
            .Report();
        if ((g.ndtyp == 3 || g.ndtyp == 4) && g.nwc == 1) {
            Line("(A80,/,6X,'PLOT OF NONLINEAR FIT',/,6X,'DISTANCES (VERTICAL) VS OBSERVATIONS (HORIZONTAL)')")
                .A(g.titleField)
                .Report();
            Line("(A80,/,6X,'PLOT OF TRANSFORMATION',/,6X,'DISPARITIES (VERTICAL) VS OBSERVATIONS (HORIZONTAL)')")
                .A(g.titleField)
                .Report();
        }
        // Here each row gets its own transformation title, S of them in all, and only when npt is
        // above 1.
        if ((g.ndtyp == 3 || g.ndtyp == 4) && g.nwc == 2 && g.npt > 1)
            for (int i = 1; i <= S; ++i)
                Line("(A80,/,6X,'PLOT OF TRANSFORMATION     SUBJECT',I4,', ROW',I4,/,6X,"
                     "'DISPARITITES (VERTICAL) VS OBSERVATIONS',' (HORIZONTAL)')")
                    .A(g.titleField)
                    .I(1)
                    .I(i)
                    .Report();
    }
    if (g.nph > 0) {
        auto punch = [&](const float* values) {
            // The first record is the format itself as text, so the punched values are preceded by
            // the format that reads them.
            Line("('(6F13.9)')").To(alscal_io::kPunchUnit);
            for (int i = 1; i <= S; ++i) {
                Line row("(6F13.9)");
                for (int a = 1; a <= r; ++a)
                    row.F(values[static_cast<long long>(a - 1) * S + (i - 1)]);
                row.To(alscal_io::kPunchUnit);
            }
        };
        punch(X);
        if (g.nwe == 2)
            punch(U);
    }
    // There are ndim - ndmn + 1 solutions: with ndim = 4 and ndmn = 2, solutions 1 and 2 restore
    // the data and solution 3 only rewinds. Restoring is needed because array 1, filled with the
    // data by AlscalReadData, holds disparities by now.
    if (solution < g.ndim - g.ndmn + 1)
        AlscalRestoreData();
    else
        alscal_io::Rewind(alscal_io::kScratchData);
}
