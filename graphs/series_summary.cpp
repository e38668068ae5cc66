#include "graphs/series_summary.h"

#include <cmath>

#include "numeric/missing_value.h"

SeriesSummary SummarizeSeries(const double* values, std::size_t count, int skipFlag, double skipValue)
{
    SeriesSummary s;
    double sum = 0, sum2 = 0, n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i];
        if (IsMissing(x) || (skipFlag && x == skipValue))
            continue;
        if (x > s.maxX) s.maxX = x;
        if (x < s.minX) s.minX = x;
        sum += x;
        sum2 += x * x;
        n += 1;
    }
    s.n = n;
    if (n == 0)
        return s;
    s.meanX = sum / n;
    const double v = (sum2 - sum * sum / n) / n;
    if (v >= 0)
        s.sdX = std::sqrt(n > 2 ? v * n / (n - 1) : v);
    return s;
}
