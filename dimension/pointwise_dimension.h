#pragma once
// The pointwise dimension KQ7: for every reference point (or group of
// neighbouring focus points) its own correlation integral against all other
// vectors, fitted inside the scaling region of each dimension; then per point
// the range of dimensions over which its slope has settled, its D2 and its
// K2. Results go to the report and to the sheet columns "P-D2", "P-K2(e)",
// "P-K2(2)" and, on request, "C(r)".

#include <vector>

#include "dimension/correlation_dimension.h"
#include "dimension/d2_records.h"
#include "numeric/series.h"

class ColumnStore;
class TOutput;

// Summary of one run (mean, SD, count and median of "P-D2"; mean and SD of
// "P-K2(e)"); nothing reads it but the tests.
struct PointwiseSummary {
    double meanD2 = 0;
    double sdD2 = 0;
    double countD2 = 0;
    double medianD2 = 0;
    double meanK2 = 0;
    double sdK2 = 0;
    int points = 0;
    bool completed = false;
};

// `entries` is the number of elements of the region arrays that the D2 run
// filled (its embeddingEnd + 1). `columns`, when given, receives the result
// columns.
PointwiseSummary CalculatePointwiseD2(const Series& series, D2Settings& settings,
                                      const std::vector<double>& logLMinPerDim,
                                      const std::vector<double>& logLMaxPerDim, int entries, TOutput* output,
                                      ColumnStore* columns, int showProgress, const D2RunOptions& options = {});

// D2 of one point from its values D2(first .. last) (values[d], -1 = none):
// the mean over the range of dimensions in which the values have levelled
// off, or the missing value. Writes that range to slopeRangeStart and
// slopeRangeEnd (equal values: the point has no K2).
double PointScalingSlope(D2Settings& settings, const std::vector<double>& values, int first, int last);
