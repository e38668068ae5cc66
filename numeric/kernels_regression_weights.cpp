#include "numeric/kernels_regression_weights.h"

#include <cmath>

namespace {

constexpr int kSide = kCorrelationTableSide;

// Gaussian elimination of the predictor rows in their natural order, without
// row exchanges, carrying the criterion column, then back substitution.
// `side` is the row length of the caller's table; `clamp` replaces scaled
// entries beyond +-100000 by +-1, which keeps nearly collinear predictors from
// blowing the weights up.
template <class Real>
void EliminateAndSubstitute(const Real* r, int side, int n, bool clamp, Real* beta)
{
    const int p = n - 1;
    Real u[kSide][kSide] = {};
    Real w[kSide][kSide] = {};
    for (int row = 0; row < p; ++row) {
        for (int j = row; j < n; ++j) {
            Real sum = r[row * side + j];
            for (int k = 0; k < row; ++k)
                sum += w[k][row] * u[k][j];
            u[row][j] = sum;
        }
        const Real pivot = -u[row][row];
        for (int j = row; j < n; ++j) {
            Real scaled = u[row][j] / pivot;
            if (clamp) {
                if (scaled > 100000)
                    scaled = 1;
                else if (scaled < -100000)
                    scaled = -1;
            }
            w[row][j] = scaled;
        }
    }
    for (int i = p - 1; i >= 0; --i) {
        Real b = -w[i][n - 1];
        for (int l = i + 1; l < p; ++l)
            b += w[i][l] * beta[l];
        beta[i] = b;
    }
}

// The R squared sum may pass 1 on the way (a table of pairwise correlations
// need not be a correlation matrix); only the finished sum is held at 1.
template <class Real>
int WeightsFromCorrelations(const Real* r, Real* result, int n)
{
    if (n > 16 || n < 1)
        return 0;
    const int p = n - 1;
    EliminateAndSubstitute(r, kSide, n, true, result);
    Real sum = 0;
    for (int l = 0; l < p; ++l)
        sum += result[l] * r[l * kSide + n - 1];
    if (sum > 1)
        sum = 1;
    if (!(sum >= 0))
        return 0;
    result[n - 1] = std::sqrt(sum);
    return 1;
}

template <class Real>
void CopyTable(const Real* source, Real* destination, int i, int n)
{
    for (int k = 0; k < kSide * kSide; ++k)
        destination[k] = 0;
    if (i < 0 || n > kSide || i >= n)
        return;
    int block = 0;
    int last = 0;
    for (int a = 0; a < n; ++a)
        for (int c = 0; c < n; ++c) {
            const Real value = source[a * kSide + c];
            if (a != i && c != i) {
                destination[(block / (n - 1)) * kSide + block % (n - 1)] = value;
                ++block;
            } else if ((c == i && a < i) || (a == i && c > i)) {
                destination[last * kSide + n - 1] = value;
                ++last;
            }
        }
}

}  // namespace

int RegressionWeightsFromCorrelations(const double* r, double* result, int n)
{
    return WeightsFromCorrelations(r, result, n);
}

int RegressionWeightsFromCorrelations(const long double* r, long double* result, int n)
{
    return WeightsFromCorrelations(r, result, n);
}

void CopyMatrix20(const double* source, double* destination, int i, int n)
{
    CopyTable(source, destination, i, n);
}

void CopyMatrix20(const long double* source, long double* destination, int i, int n)
{
    CopyTable(source, destination, i, n);
}

void RegressionWeights5x5(const double* r, double* beta)
{
    EliminateAndSubstitute(r, 5, 5, false, beta);
}

int DifferencesNonNegative(double a, double b, double c, double d)
{
    return (a - d >= 0.0 && b - d >= 0.0 && c - (a - d) >= 0.0) ? 1 : 0;
}
