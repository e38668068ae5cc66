#pragma once
// Descriptive statistics of the series workspace: the statistics record,
// median and percentiles, frequency tables and counts.

#include "numeric/series.h"
#include "numeric/stat_record.h"

class DescriptiveStatisticsKernels {
public:
    // The record with the point (x, y) added; with resetFlag the empty record.
    // Points near the ends of the doubles are added scaled by a power of two
    // (numeric/magnitude_scale.h), so that means, SDs, r, slope and
    // intercept stay right where squares of the points leave the doubles; a
    // slope or intercept beyond the doubles is kNotComputable.
    static StatRecord Accumulate(StatRecord record, int resetFlag, double x, double y);
    // Record of the range's values as points (x, 0). Describe and Regress
    // scale points near the ends of the doubles as Accumulate does.
    static StatRecord Describe(const Series& series, int from, int to, int skipFlag, double skipValue);
    // Describe of count values from values on, all of them in the range.
    static StatRecord DescribeValues(const double* values, int count, int skipFlag, double skipValue);
    // Record of count values that are all taken: values worked out from data
    // (deviations, scaled values) may land on the missing-value code.
    static StatRecord DescribeEvery(const double* values, int count);
    // Regress of the count pairs (x[i], y[i]), all of them taken.
    static StatRecord RegressEvery(const double* x, const double* y, int count);
    static StatRecord Regress(const Series& x, const Series& y, int from, int to, int skipFlag, double skipValue,
                              int lagX, int lagY);
    static StatRecord DescribeGroup(const Series& values, const Series& codes, double code);
    // Mean of the values with the code; 0 when none has it.
    static double GroupMean(const Series& values, const Series& codes, double code);

    // Median of the valid values of the 1-based inclusive range; kMissingValue when none.
    static double Median(const Series& series, int skipFlag, double skipValue, int from, int to);
    // Order-statistic percentile (one position above the median's convention);
    // p above 1 is read as percent.
    static double Percentile(const Series& series, double p, int skipFlag, double skipValue);
    // Interpolation at position (N + 1)·p.
    static double PercentileInterpolated(const Series& series, double p, int skipFlag, double skipValue);
    // Interpolation at position N·p.
    static double PercentileInterpolatedAtNp(const Series& series, double p, int skipFlag, double skipValue);
    // Percentile interval and bias-corrected percentile interval at level alpha.
    // An empty series leaves the outputs as they are; a series without any
    // taken value sets them to kMissingValue.
    static void PercentileInterval(const Series& series, double& lower, double& correctedLower, double& upper,
                                   double& correctedUpper, double alpha, int skipFlag, double skipValue);

    // classes -1: every distinct value; k > 0: k classes of equal width;
    // 0: automatic width. Returns the number of values taken.
    static int FrequencyTable(const Series& series, Series& values, Series& counts, int skipFlag, double skipValue,
                              int classes);
    // Most frequent value of the every-value table (the last of equally
    // frequent values wins); kMissingValue when the table is empty.
    static double MostFrequentValue(const Series& series, double& count, double& percent, int skipFlag,
                                    double skipValue);
    static void CountValue(const Series& series, double x, double& count, double& percent, int skipFlag,
                           double skipValue);
    static int CountDistinct(const Series& series);
    static int DistinctValues(const Series& series, Series& result);
    static int MaxRunLength(const Series& series);
    static double CongruenceCoefficient(const Series& x, const Series& y, int from, int to, int skipFlag,
                                        double skipValue);
    static double Nmse(const Series& observed, const Series& predicted, Series& perPoint, int from, int to,
                       int skipFlag, double skipValue);

    // Element s[b] of the ascending values by the order-statistic rule
    // (kMissingValue when it needs an element beyond the end).
    static double OrderStatisticRule(const Series& sorted, double b);
};
