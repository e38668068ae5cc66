#pragma once
// A value's deviation from a mean. A mean of values far from 0 (1e15 +
// 0.1 u) rounded to one double is off by up to half a unit in its last
// place, which may be much of the values' spread: each deviation taken from
// it would carry that error, and a sum of their squares would gain n times
// its square. So a mean is held as its rounded value and the low part that
// rounding left (the statistics record keeps both), and every deviation is
// taken from the two.

#include <cstddef>

#include "numeric/neumaier_sum.h"
#include "numeric/stat_record.h"

struct HeldMean {
    double high = 0;  // the mean rounded to a double
    double low = 0;   // what that rounding left
};

// x - (high + low). x - high is exact where x lies within a factor of 2 of
// high, as values about a mean far from 0 do, so the deviation is rounded
// once; elsewhere it is as close as x - high alone.
inline double DeviationFrom(double x, double high, double low) { return (x - high) - low; }
inline double DeviationFrom(double x, const HeldMean& mean) { return DeviationFrom(x, mean.high, mean.low); }

inline HeldMean MeanOfX(const StatRecord& s) { return {s.meanX, s.meanXLow}; }
inline HeldMean MeanOfY(const StatRecord& s) { return {s.meanY, s.meanYLow}; }

// The held mean of value(i) for i in [0, n), n > 0: their compensated sum
// over n, and the mean of their deviations from that as the low part.
// Values that are all equal have that value as their mean.
template <class Value>
HeldMean HeldMeanOf(std::size_t n, Value value)
{
    NeumaierSum sum;
    const double first = value(0);
    bool constant = true;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = value(i);
        constant = constant && v == first;
        sum.Add(v);
    }
    if (constant)
        return {first, 0.0};
    HeldMean mean{sum.Mean(static_cast<double>(n)), 0.0};
    NeumaierSum deviations;
    for (std::size_t i = 0; i < n; ++i)
        deviations.Add(value(i) - mean.high);
    mean.low = deviations.Value() / static_cast<double>(n);
    return mean;
}
