#pragma once
// A value's deviation from a mean. A mean of values far from 0 (1e15 +
// 0.1 u) rounded to one double is off by up to half a unit in its last
// place, which may be much of the values' spread: each deviation taken from
// it would carry that error, and a sum of their squares would gain n times
// its square. So a mean is held as its rounded value and the low part that
// rounding left (the statistics record keeps both), and every deviation is
// taken from the two.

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

// The held mean of some values and their sum of squared deviations from it.
struct HeldMoments {
    HeldMean mean;
    double squares = 0;
};

// The moments of the values that forEachValue(take) hands to take, one call
// each, in two passes: the mean is their compensated sum over their count,
// and the mean of their deviations from that is its low part; the squares
// about the mean as held are those about the rounded one less what the low
// part accounts for. Values that are all equal have no spread. No values
// have the mean 0.
template <class ForEachValue>
HeldMoments HeldMomentsOf(ForEachValue forEachValue)
{
    NeumaierSum sum;
    double n = 0;
    forEachValue([&](double v) {
        sum.Add(v);
        n += 1;
    });
    if (n == 0)
        return {};
    const double high = sum.Mean(n);
    double deviations = 0, squares = 0;
    forEachValue([&](double v) {
        const double d = v - high;
        deviations += d;
        squares += d * d;
    });
    const double low = deviations / n;
    return {{high, low}, squares - deviations * low};
}
