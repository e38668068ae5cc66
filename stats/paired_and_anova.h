#pragma once
// The paired t-test of two columns (row differences and the correlation of
// the pairs) and the one-factor analysis of variance over the whole-number
// levels of a grouping column. A value that cannot be computed is
// kNotComputable.

#include <optional>
#include <vector>

#include "numeric/series.h"
#include "stats/sample_summary.h"

struct PairedTTestResult {
    SampleSummary differences;  // in the units of the data; beyond the doubles kNotComputable
    bool noSpread = false;  // the differences have no spread: nothing further
    double t = 0, df = 0, pOneTailed = 0, pTwoTailed = 0;
    double r = kNotComputable;  // of the complete pairs
    double pairs = 0;
    double pCorrelation = kNotComputable;  // one-tailed
    double effectLow = kNotComputable, effectHigh = kNotComputable;  // 95% interval of Cohen's d
};

struct AnovaLevel {
    double level = 0;      // a whole number, but possibly beyond any integer type
    SampleSummary values;  // the level's valid values
    long read = 0;         // rows of the level, missing values included
    double median = 0;
};

struct AnovaResult {
    std::vector<AnovaLevel> levels;
    long notWhole = 0;  // rows left out: their grouping value is not a whole number
    double n = 0;
    double grandMean = 0;
    double totalVariance = 0;
    double betweenVariance = 0;
    double withinVariance = kNotComputable;  // needs more cases than levels
    // The sums of squares: variance times degrees of freedom, each scaled
    // back on its own, as a sum may be held where its variance underflows.
    double betweenSquares = 0;
    double withinSquares = 0;  // also 0 where every level holds one value
    double totalSquares = 0;
    double f = kNotComputable;
    double p = kNotComputable;
    double explained = kNotComputable;  // percent (0 to 100), when the total variance is not 0
};

class PairedAndAnova {
public:
    // x and y row by row; a row counts when both values are valid and
    // differ from their user missing codes.
    static PairedTTestResult PairedTTest(const Series& x, const Series& y, std::optional<double> missingX,
                                         std::optional<double> missingY);
    // g: grouping values, y: dependent values, row by row. A row whose
    // grouping value is missing, not whole or the user missing code belongs
    // to no level; the rows of a valid grouping value that is not whole are
    // counted in notWhole.
    static AnovaResult OneFactorAnova(const Series& g, const Series& y, std::optional<double> missingG,
                                      std::optional<double> missingY);
};
