#pragma once
// Fixed-column matrix prints of the report.

// The lower triangle with its diagonal, ten columns a block. With heading > 0
// each matrix gets its heading and its S(S-1)/2 packed values are spread into
// the S x S work matrix W first; otherwise W is printed as it is.
void PrintLowerTriangle(const float* packed, int S, int matrices, int heading, float* W);

// One S x S matrix, cell (i, j) at (j - 1) S + i - 1; for the rectangular
// data types the row stimuli against the column stimuli.
void PrintSquareMatrix(const float* A, int S);
