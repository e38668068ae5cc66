#include "stats/sample_summary.h"

#include <algorithm>
#include <cmath>

#include "numeric/kernels_descriptive.h"
#include "numeric/missing_value.h"

namespace {

SampleSummary SummarizeInUnits(const Series& values)
{
    // The descriptive kernel's record: its mean keeps the digits of values
    // far from 0.
    const StatRecord r =
        DescriptiveStatisticsKernels::DescribeValues(values.data(), static_cast<int>(values.size()), 0, 0.0);
    SampleSummary s;
    s.n = r.n;
    if (s.n == 0)
        return s;
    s.mean = r.meanX;
    s.meanLow = r.meanXLow;
    s.minimum = r.minX;
    s.maximum = r.maxX;
    if (s.n >= 2) {
        // The record divides the sum of squares by N for two values.
        s.variance = s.n == 2 ? 2 * r.varianceX : r.varianceX;
        s.sd = s.n == 2 ? std::sqrt(2.0) * r.sdX : r.sdX;
    }
    return s;
}

}  // namespace

SampleSummary Summarize(const Series& values)
{
    // Values near the ends of the doubles are summarized scaled, so that a
    // mean, SD or variance beyond the doubles is known as such.
    const int e = MagnitudeScale(values);
    if (e == 0)
        return SummarizeInUnits(values);
    SampleSummary s = SummarizeInUnits(ScaledValues(values, e));
    ScaleBack(s, e);
    return s;
}

void ScaleBack(SampleSummary& summary, int exponent)
{
    summary.mean = ScaledBack(summary.mean, exponent);
    // A low part below the smallest double is lost, not beyond the doubles.
    summary.meanLow = std::ldexp(summary.meanLow, exponent);
    summary.sd = ScaledBack(summary.sd, exponent);
    summary.variance = ScaledBack(summary.variance, 2 * exponent);
    summary.minimum = ScaledBack(summary.minimum, exponent);
    summary.maximum = ScaledBack(summary.maximum, exponent);
}
