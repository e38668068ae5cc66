#pragma once
// Statistics of values near the ends of the doubles. Their squares (beyond
// about 1e154 or below about 1e-154) and near the largest double even their
// sums leave the doubles, while the statistics themselves are ordinary
// numbers. So the values are scaled by a power of two first, as a careful
// norm does: that rounds nothing, sums of squares and products of the scaled
// values stay inside the doubles, and the results scale back exactly.

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "numeric/series.h"

// Marks a result that cannot be computed; the reports print it as
// "not computable".
inline constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();
inline bool Computable(double x) { return std::isfinite(x); }

// The exponent e of the power of two by which values of this largest
// magnitude are divided (0 for ordinary magnitudes, and for 0, infinities
// and NaN). Beyond 2^449 squares would overflow, below 2^-448 they would
// underflow. The test of ordinary magnitudes is two comparisons, as it sits
// in loops over every value.
inline int MagnitudeScale(double largest)
{
    constexpr double kLow = 0x1p-448, kHigh = 0x1p449;
    if (largest >= kLow && largest < kHigh)
        return 0;
    if (!std::isfinite(largest) || largest == 0)
        return 0;
    const int e = std::ilogb(largest);
    return e < -1023 ? -1023 : e;
}

// MagnitudeScale of the largest magnitude among the count values that
// taken(value) accepts.
template <class Taken>
int MagnitudeScaleOf(const double* values, std::size_t count, Taken taken)
{
    double largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (taken(values[i]) && std::fabs(values[i]) > largest)
            largest = std::fabs(values[i]);
    return MagnitudeScale(largest);
}

// MagnitudeScale of a series' values; missing values and the user missing
// code do not count. ScaledValues gives the values times 2^-exponent with
// missing values left as they are.
int MagnitudeScale(const Series& values, std::optional<double> userMissing = std::nullopt);
Series ScaledValues(const Series& values, int exponent);

// A result of scaled values back in the units of the data: value times
// 2^exponent, or kNotComputable where that lies beyond the doubles (it
// overflows, or a value other than 0 underflows to 0). Spreads scale back
// with the exponent of the data, variances and sums of squares with twice
// it, covariances with the sum of both variables' exponents.
inline double ScaledBack(double value, int exponent)
{
    const double back = std::ldexp(value, exponent);
    if (!std::isfinite(back) || (back == 0 && value != 0))
        return kNotComputable;
    return back;
}

// The variance that an SD in the units of the data stands for: its square,
// taken scaled by a power of two and scaled back, so kNotComputable where it
// lies beyond the doubles (and where the SD is not computable). For an SD of
// ordinary size it is sd * sd to the last bit.
double VarianceOfSd(double sd);
