/*
 * Prints matrices to the report in blocks of at most ten columns, each under a line of column
 * numbers. One routine prints a lower triangle, if asked after unpacking it into a work matrix,
 * the other a full or rectangular matrix.
 */
#include "scaling/alscal/alscal_matrix_prints.h"

#include <algorithm>

#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

void Header(int first, int last)
{
    Line line("(/,13X,10I10)");
    for (int j = first; j <= last; ++j)
        line.I(j);
    line.Report();
}

}  // namespace

void PrintLowerTriangle(const float* packed, int S, int matrices, int heading, float* W)
{
    auto w = [&](int i, int j) -> float& { return W[static_cast<long long>(j - 1) * S + (i - 1)]; };
    // The diagonal of W is overwritten even when the rest is printed as it stands.
    for (int i = 1; i <= S; ++i)
        w(i, i) = 0;
    long long next = 0;
    for (int m = 1; m <= matrices; ++m) {
        if (heading > 0) {
            Line("(//,'   MATRIX',I5)").I(m).Report();
            for (int i = 2; i <= S; ++i)
                for (int j = 1; j < i; ++j) {
                    // The read position runs on from one matrix to the next.
                    w(i, j) = packed[next++];
                    w(j, i) = w(i, j);
                }
        }
        for (int b = 1; b <= S; b += 10) {
            Header(b, std::min(b + 9, S));
            // Rows above b have no cells in this block: columns 11 to 20 start at row 11.
            for (int i = b; i <= S; ++i) {
                Line line("(I16,10F10.3)");
                line.I(i);
                for (int j = b; j <= std::min(b + 9, i); ++j)
                    line.F(w(i, j));
                line.Report();
            }
        }
    }
}

void PrintSquareMatrix(const float* A, int S)
{
    const AlscalState& g = gAlscal;
    // Rectangular rows follow the columns in storage but are numbered from 1: with ncol 4, row 5
    // prints as 1.
    const int firstRow = g.Rectangular() ? g.ncol + 1 : 1;
    const int columns = g.Rectangular() ? g.ncol : S;
    for (int b = 1; b <= columns; b += 10) {
        const int last = std::min(b + 9, columns);
        Header(b, last);
        for (int i = firstRow; i <= S; ++i) {
            Line line("(I16,10F10.3)");
            line.I(i - firstRow + 1);
            for (int j = b; j <= last; ++j)
                line.F(A[static_cast<long long>(j - 1) * S + (i - 1)]);
            line.Report();
        }
    }
}
