#pragma once
// Standardized regression weights and the multiple correlation from a table
// of correlations, as the script's multiple regression uses them. Tables are
// 20 x 20 doubles stored row after row (row i starts at element 20 i).

inline constexpr int kCorrelationTableSide = 20;

// r: correlations of n variables, the criterion last, read on and above the
// diagonal. Writes the n - 1 weights to result[0 .. n-2] and R to result[n-1].
// Returns 1 when R was computed; 0 when n lies outside 1 .. 16 (nothing
// written) or when the R squared sum is negative or not a number (weights
// written, R left as it was).
// The R squared sum is held at 1 once it is complete.
int RegressionWeightsFromCorrelations(const double* r, double* result, int n);
// The same in extended precision, for tables of nearly collinear predictors
// whose weights need more digits than a double table holds.
int RegressionWeightsFromCorrelations(const long double* r, long double* result, int n);

// Rearranges the correlations of n predictors so that predictor i (0-based)
// takes the criterion's place: the other predictors in their order, then i.
void CopyMatrix20(const double* source, double* destination, int i, int n);
void CopyMatrix20(const long double* source, long double* destination, int i, int n);

// The same elimination for exactly four predictors and the criterion in a
// 5 x 5 table (row i at element 5 i), without the clamping of large scaled
// entries and without R. Writes the four weights.
void RegressionWeights5x5(const double* r, double* beta);

// 1 when a - d, b - d and c - (a - d) are all 0 or more, else 0.
int DifferencesNonNegative(double a, double b, double c, double d);
