#pragma once
// Size, mean and spread of the valid values of a sample, with the variance
// over N - 1 for every N of 2 or more: the tests compare samples, and a
// sample of two values has one degree of freedom like any other.

#include <cmath>
#include <limits>
#include <optional>

#include "numeric/series.h"

// Marks a result that cannot be computed; the reports print it as
// "not computable".
inline constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();
inline bool Computable(double x) { return std::isfinite(x); }

struct SampleSummary {
    double n = 0;
    double mean = 0;
    double sd = 0;        // 0 for fewer than two values
    double variance = 0;  // sum of squared deviations / (n - 1)
    double minimum = 0;
    double maximum = 0;
};

// Missing values are left out. Mean, SD and variance that lie beyond the
// doubles are kNotComputable.
SampleSummary Summarize(const Series& values);

// The mean of the valid values' deviations from `from` (0 for none). Means
// of values far from 0 differ in digits that each mean rounds away; their
// deviations from one common value keep them.
double MeanDeviation(const Series& values, double from);

// Values near the largest or the smallest double are scaled by a power of
// two before a test squares their deviations: its statistics are the same in
// any units, and means and spreads scale back exactly. MagnitudeScale gives
// the exponent e to divide by (0 for ordinary values; missing values and the
// user missing code do not count), ScaledValues the values times 2^-e with
// missing values left as they are, ScaleBack a summary of scaled values in
// the units of the data.
int MagnitudeScale(const Series& values, std::optional<double> userMissing = std::nullopt);
Series ScaledValues(const Series& values, int exponent);
void ScaleBack(SampleSummary& summary, int exponent);

// A result of scaled values back in the units of the data: value times
// 2^exponent, or kNotComputable where that lies beyond the doubles (it
// overflows, or a value other than 0 underflows to 0). Spreads scale back
// with the exponent of the data, variances and sums of squares with twice it.
double ScaledBack(double value, int exponent);

// The variance that an SD in the units of the data stands for: its square,
// taken scaled by a power of two and scaled back, so kNotComputable where it
// lies beyond the doubles (and where the SD is not computable). For an SD of
// ordinary size it is sd * sd to the last bit.
double VarianceOfSd(double sd);
