/*
 * Condenses a raw range of values into a SeriesSummary, either from the full descriptive record or
 * by one loop tracking count and extremes.
 */
#include "graphs/series_summary.h"

#include "numeric/kernel_range.h"
#include "numeric/kernels_descriptive.h"

SeriesSummary SummarizeSeries(const double* values, std::size_t count, int skipFlag, double skipValue)
{
    const StatRecord d =
        DescriptiveStatisticsKernels::DescribeValues(values, static_cast<int>(count), skipFlag, skipValue);
    SeriesSummary s;
    s.n = d.n;
    if (d.n > 0) {  // without values the summary keeps its own start values
        s.minX = d.minX;
        s.maxX = d.maxX;
    }
    // Unlike the extremes, these come from the record even when n is 0.
    s.meanX = d.meanX;
    s.sdX = d.sdX;
    return s;
}

SeriesSummary SummarizeExtremes(const double* values, std::size_t count, int skipFlag, double skipValue)
{
    // The same values and the same comparisons as the full description.
    const int taken = static_cast<int>(count);
    SeriesSummary s;
    for (int i = 0; i < taken; ++i) {
        const double x = values[i];
        if (!IsTaken(x, skipFlag, skipValue))
            continue;
        // Seeding both ends matters for infinities: a lone +infinity is not below the starting
        // minX, which would stay at the largest double.
        if (s.n == 0)
            s.minX = s.maxX = x;
        if (x > s.maxX)
            s.maxX = x;
        if (x < s.minX)
            s.minX = x;
        s.n += 1;
    }
    return s;
}
