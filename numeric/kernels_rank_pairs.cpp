/*
 * Blanks the values a rank correlation cannot use before ranking the rest, and tests by one walk
 * over two ascending row lists whether ranks made once per series also fit a pair.
 */
#include "numeric/kernels_rank_pairs.h"

#include <algorithm>

#include "numeric/kernels_transforms.h"
#include "numeric/missing_value.h"

namespace {

bool Present(double v, int skipFlag, double skipValue)
{
    return !IsMissing(v) && !(skipFlag && v == skipValue);
}

}  // namespace

void RankCompletePairs(Series& x, Series& y, int skipFlag, double skipValue)
{
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!Present(x[i], skipFlag, skipValue) || !Present(y[i], skipFlag, skipValue)) {
            x[i] = kMissingValue;
            y[i] = kMissingValue;
        }
    }
    ColumnTransformKernels::RankOrder(x);
    ColumnTransformKernels::RankOrder(y);
}

std::vector<std::size_t> AbsentRows(const Series& x, int skipFlag, double skipValue)
{
    std::vector<std::size_t> rows;
    // Walking upwards gives the ascending order that OwnRanksServePair relies on.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!Present(x[i], skipFlag, skipValue))
            rows.push_back(i);
    return rows;
}

void RankOwnValues(Series& x, int skipFlag, double skipValue)
{
    for (double& v : x)
        if (!Present(v, skipFlag, skipValue))
            v = kMissingValue;
    ColumnTransformKernels::RankOrder(x);
}

bool OwnRanksServePair(std::size_t xLength, const std::vector<std::size_t>& xAbsent, std::size_t yLength,
                       const std::vector<std::size_t>& yAbsent)
{
    // A longer x would be cut for the pair, while its own ranks still count the values cut off.
    if (xLength > yLength)
        return false;
    // Every absent row of y below x's length is one of x's absent rows.
    std::size_t k = 0;
    // k never moves back, as both lists ascend. With xLength 5, xAbsent {1, 3} and yAbsent {3, 7},
    // row 3 matches and row 7 ends the loop: true; yAbsent {2} gives false.
    for (std::size_t row : yAbsent) {
        if (row >= xLength)
            break;
        while (k < xAbsent.size() && xAbsent[k] < row)
            ++k;
        if (k == xAbsent.size() || xAbsent[k] != row)
            return false;
    }
    return true;
}
