#pragma once
// The part of a series' description that the graph openers and the graph
// need (count, extremes, mean and standard deviation of the taken values),
// over a raw range of values. It is taken from the record of
// TDataVerwaltenNew::Describe, so the numbers are the same.

#include "numeric/series.h"

struct SeriesSummary {
    double n = 0;
    double minX = 999999999.0;
    double maxX = -999999999.0;
    double meanX = 0;
    double sdX = 0;
};

// Values that are missing, or equal to skipValue when skipFlag is set, are left out.
SeriesSummary SummarizeSeries(const double* values, std::size_t count, int skipFlag, double skipValue);
inline SeriesSummary SummarizeSeries(const Series& s, int skipFlag, double skipValue)
{
    return SummarizeSeries(s.data(), s.size(), skipFlag, skipValue);
}
