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
