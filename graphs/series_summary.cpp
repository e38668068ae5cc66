#include "graphs/series_summary.h"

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
    s.meanX = d.meanX;
    s.sdX = d.sdX;
    return s;
}
