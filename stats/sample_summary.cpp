#include "stats/sample_summary.h"

#include <algorithm>

#include "numeric/missing_value.h"

SampleSummary Summarize(const Series& values)
{
    SampleSummary s;
    double sum = 0;
    for (double x : values) {
        if (IsMissing(x))
            continue;
        if (s.n == 0) {
            s.minimum = s.maximum = x;
        } else {
            s.minimum = std::min(s.minimum, x);
            s.maximum = std::max(s.maximum, x);
        }
        sum += x;
        ++s.n;
    }
    if (s.n == 0)
        return s;
    s.mean = sum / s.n;
    // Deviations from the mean in a second pass keep the variance exact
    // for values far from 0.
    double squares = 0, residual = 0;
    for (double x : values) {
        if (IsMissing(x))
            continue;
        const double d = x - s.mean;
        squares += d * d;
        residual += d;
    }
    if (s.n >= 2) {
        s.variance = (squares - residual * residual / s.n) / (s.n - 1);
        if (s.variance < 0)
            s.variance = 0;
        s.sd = std::sqrt(s.variance);
    }
    return s;
}
