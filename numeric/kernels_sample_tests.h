#pragma once
// Sample tests and piecewise correlations of the series workspace.

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class SampleTestKernels {
public:
    // p of the Kolmogorov-Smirnov test against the normal distribution with the
    // sample's mean and SD; values equal to -1 and missing values are left out.
    // -1 when the SD is 0 or no value is taken.
    static double KsNormalityTest(const Series& series);
    // The same test of every one of the values (values worked out from data,
    // such as deviations, may land on -1 or the missing-value code).
    static double KsNormalityOfValues(Series values);
    // 1 - Σ (-1)^k exp(-2k²λ²), k = -m..m, with λ² = (N - 1)·D².
    static double KolmogorovSmirnovP(double n, double d, int m);
    // P(T <= t) with the sign of t kept; kMissingValue for df below 1.
    static double TDistributionCdfSeries(double t, double df);
    // Pairs (1,1), (0,1), (1,0), (0,0); below 0.1 counts as 0, above 0.9 as 1.
    static void FourFoldCounts(const Series& x, const Series& y, int& both, int& onlyY, int& onlyX, int& neither);
    // In place: x receives per row the r of its section of equal codes, y its
    // one-tailed p. poll, when given, follows the rows; when it asks to stop,
    // x and y hold the rows done and false is returned.
    static bool CorrelateBySection(Series& x, Series& y, const Series& codes, const ProgressPoll& poll = {});
    // Per window start, r of x[j] and y[j + lag] over the window. poll, when
    // given, follows the windows; when it asks to stop, result holds the
    // windows done and false is returned.
    static bool MovingCorrelation(const Series& x, const Series& y, Series& result, int lag, int width,
                                  const ProgressPoll& poll = {});
};
