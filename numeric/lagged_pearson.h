#pragma once
// Pearson correlations of a series with a lagged second series, for every
// lag at once. Each lag's r needs, over its pairs, the count, the sums and
// sums of squares of both sides and the sum of cross-products; all of these
// come from a few FFT correlations of the series less their means (so an
// offset such as 1e9 costs no digits), in blocks of lags whose pairs cover at
// least half of the block's ranges. A lag whose r the transform's round-off
// could move by more than about 1e-13 (few pairs, or pairs with a spread far
// below that of the block) is summed directly over its pairs instead.

#include <cstddef>
#include <functional>

#include "numeric/series.h"

// Called as the work advances with the share done in percent; returning
// true ends the computation early.
using LagProgress = std::function<bool(int percent)>;

// r[k] of the pairs (x[j], y[j + k]), j = 0 .. n - k - 1 with n the shorter
// length, in which both values are valid (NaN and infinities count as
// missing), for k = 0 .. largestLag; kNotComputedCorrelation where a lag has
// fewer than two pairs or its pairs' x or y values are all equal. Returns
// false, with r empty, when progress asked to stop.
bool LaggedPearson(const Series& x, const Series& y, std::size_t largestLag, Series& r,
                   const LagProgress& progress = {});
