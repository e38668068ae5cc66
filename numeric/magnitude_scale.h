#pragma once
// Statistics of values near the ends of the doubles. Their squares (beyond
// about 1e154 or below about 1e-154) and near the largest double even their
// sums leave the doubles, while the statistics themselves are ordinary
// numbers. So the values are scaled by a power of two first, as a careful
// norm does: that rounds nothing, sums of squares and products of the scaled
// values stay inside the doubles, and the results scale back exactly.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>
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

// Sums taken in long double need no scaling: its exponent range holds the
// square of every double, of the largest and of the smallest subnormal,
// and sums of any count of them. A result of such sums comes back to the
// doubles through InDoubles, by the rule of ScaledBack.
static_assert(std::numeric_limits<long double>::max_exponent >= 2 * std::numeric_limits<double>::max_exponent + 64 &&
                  std::numeric_limits<long double>::min_exponent <=
                      2 * (std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits),
              "long double must hold every square and product of doubles");
inline double InDoubles(long double value)
{
    const double held = static_cast<double>(value);
    if (!std::isfinite(held) || (held == 0 && value != 0))
        return kNotComputable;
    return held;
}

// The variance that an SD in the units of the data stands for: its square,
// taken scaled by a power of two and scaled back, so kNotComputable where it
// lies beyond the doubles (and where the SD is not computable). For an SD of
// ordinary size it is sd * sd to the last bit.
double VarianceOfSd(double sd);

// A column that is summed with others (the items of a scale), held in units
// of its own: columns of very different magnitudes share no power of two
// that keeps them all (a constant near the largest double beside answers 1
// to 5), but their deviations from a value of their own do, and a sum's
// spread is the spread of the sum of the deviations. The value is the
// column's first, so that the deviations of whole numbers are exact and a
// sum that does not vary has no spread at all.
struct ColumnCentre {
    int exponent = 0;                // MagnitudeScale of the column's largest value
    double centre = 0;               // its first value in units 2^exponent
    int deviationExponent = INT_MIN;  // ilogb of its largest deviation in the units of the data; INT_MIN: none
};

// The centre of the values v for which value(i, v) is true, i from 0 to
// count - 1.
template <class Value>
ColumnCentre CentreOfColumn(std::size_t count, Value value)
{
    ColumnCentre c;
    double largest = 0, first = 0, v = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
        if (value(i, v)) {
            if (!any)
                first = v;
            any = true;
            largest = std::max(largest, std::fabs(v));
        }
    if (!any)
        return c;
    c.exponent = MagnitudeScale(largest);
    const double toOwn = std::ldexp(1.0, -c.exponent);
    c.centre = first * toOwn;
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (value(i, v))
            widest = std::max(widest, std::fabs(v * toOwn - c.centre));
    if (widest > 0)
        c.deviationExponent = c.exponent + std::ilogb(widest);
    return c;
}

// The power of two in which the columns' deviations are summed and
// squared: 0 where the widest deviation is of ordinary magnitude.
inline int DeviationScale(const std::vector<ColumnCentre>& columns)
{
    int widest = INT_MIN;
    for (const ColumnCentre& c : columns)
        widest = std::max(widest, c.deviationExponent);
    if (widest == INT_MIN || (widest >= -448 && widest <= 448))
        return 0;
    return std::max(widest, -1023);
}

// A value of the column as its deviation from the column's centre, in
// units 2^exponent (DeviationScale).
inline double DeviationIn(double v, const ColumnCentre& c, int exponent)
{
    if (c.exponent == 0 && exponent == 0)
        return v - c.centre;
    const double own = std::ldexp(v, -c.exponent) - c.centre;
    return std::ldexp(own, c.exponent - exponent);
}

// The sum of the columns' centres in units 2^exponent, exponent set to the
// largest of the columns' own: the magnitude of the sum.
inline double SumOfCentres(const std::vector<ColumnCentre>& columns, int& exponent)
{
    exponent = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        exponent = i == 0 ? columns[i].exponent : std::max(exponent, columns[i].exponent);
    double sum = 0;
    for (const ColumnCentre& c : columns)
        sum += std::ldexp(c.centre, c.exponent - exponent);
    return sum;
}
