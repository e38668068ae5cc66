#pragma once
// The part of a series' description that the graph openers and the graph
// need (count, extremes, mean and standard deviation of the taken values),
// over a raw range of values. It is taken from the record of
// TDataVerwaltenNew::Describe, so the numbers are the same.

#include <limits>

#include "numeric/series.h"

// The extremes start from the largest double, so that any value, however
// far out, replaces them; a summary without values (n = 0) keeps them.
struct SeriesSummary {
    double n = 0;
    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double meanX = 0;
    double sdX = 0;
};

// Values that are missing, or equal to skipValue when skipFlag is set, are left out.
SeriesSummary SummarizeSeries(const double* values, std::size_t count, int skipFlag, double skipValue);
inline SeriesSummary SummarizeSeries(const Series& s, int skipFlag, double skipValue)
{
    return SummarizeSeries(s.data(), s.size(), skipFlag, skipValue);
}

// Only the count and the extremes of the same values (mean and SD stay 0):
// one light pass, for callers that scale by the range alone.
SeriesSummary SummarizeExtremes(const double* values, std::size_t count, int skipFlag, double skipValue);
