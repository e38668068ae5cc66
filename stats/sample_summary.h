#pragma once
// Size, mean and spread of the valid values of a sample, with the variance
// over N - 1 for every N of 2 or more: the tests compare samples, and a
// sample of two values has one degree of freedom like any other.

#include "numeric/magnitude_scale.h"
#include "numeric/series.h"

struct SampleSummary {
    double n = 0;
    double mean = 0;
    double meanLow = 0;   // what rounding left of the mean
    double sd = 0;        // 0 for fewer than two values
    double variance = 0;  // sum of squared deviations / (n - 1)
    double minimum = 0;
    double maximum = 0;
};

// Missing values are left out. Mean, SD and variance that lie beyond the
// doubles are kNotComputable.
SampleSummary Summarize(const Series& values);

// A summary of values scaled by 2^-exponent (ScaledValues) in the units of
// the data.
void ScaleBack(SampleSummary& summary, int exponent);
