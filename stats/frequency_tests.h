#pragma once
// Tests on counts, proportions and frequency tables: two proportions with
// the exact test and two approximations, the Kolmogorov-Smirnov comparison
// of two relative frequency distributions, observed against expected
// frequencies, and the 2 x 2 cross-table with the measures of a diagnostic
// test. A value that cannot be computed is kNotComputable.

#include "numeric/series.h"
#include "stats/sample_summary.h"

struct ProportionTestResult {
    enum class Stop { kNone, kNoCases, kNoComparison, kTooManyForExact };
    double n1 = 0, k1 = 0, n2 = 0, k2 = 0;
    double odds1 = -1, odds2 = -1;  // -1: no failures, so no odds
    bool oddsRatios = false;        // both odds exist and neither is 0
    double ratio12 = 0, low12 = 0, high12 = 0;
    double ratio21 = 0, low21 = 0, high21 = 0;
    Stop stop = Stop::kNone;
    double z = 0, pZOneTailed = 0;
    double t = kNotComputable, df = 0, pTOneTailed = kNotComputable;
    double pExactOneTailed = 0, pExactTwoTailed = 0;
};

struct KsFrequencyResult {
    enum class Stop { kNone, kFirstAboveOne, kSecondAboveOne, kSizesDiffer };
    Stop stop = Stop::kNone;
    double d = 0;
    int categories = 0;
    double p = 0;
};

struct ChiSquareFitResult {
    enum class Stop { kNone, kExpectedZero, kSizesDiffer };
    Stop stop = Stop::kNone;
    Series scaledExpected;  // expected frequencies scaled to the observed total, per row
    double chiSquare = 0;
    int df = 0;
    double p = kNotComputable;
};

struct FourFoldResult {
    // f[a][b]: variable 1 has the value a, variable 2 the value b.
    long f[2][2] = {{0, 0}, {0, 0}};
    long total = 0;
    double expected[2][2] = {{0, 0}, {0, 0}};
    int expectedBelowFive = 0;
    double chiSquare = kNotComputable;  // without continuity correction
    double p = kNotComputable;
    double phi = kNotComputable;
    double positivePredictive = kNotComputable;
    double negativePredictive = kNotComputable;
    double sensitivity = kNotComputable;
    double specificity = kNotComputable;
};

class FrequencyTests {
public:
    // n cases with k successes in each group.
    static ProportionTestResult CompareProportions(double n1, double k1, double n2, double k2);
    // a and b: relative frequencies of the same categories, one row each.
    // Both columns must have as many rows; a row with a missing value in
    // either column is left out of both.
    static KsFrequencyResult CompareFrequencyDistributions(const Series& a, const Series& b);
    // The same pairing of rows; the scaled expected frequencies keep one
    // value per row, missing where a row was left out.
    static ChiSquareFitResult ObservedAgainstExpected(const Series& expected, const Series& observed);
    // x and y hold 0, 1 or missing per row (variable 1 and variable 2).
    static FourFoldResult CrossTable(const Series& x, const Series& y);
};
