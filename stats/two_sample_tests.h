#pragma once
// Tests of two independent samples: the t-test with Levene's pre-test and
// the switch to Welch's form, the F-test of two variances and the
// Mann-Whitney U test. Samples hold valid values only (missing values are
// skipped as well). A value that cannot be computed is kNotComputable.

#include "numeric/series.h"
#include "stats/sample_summary.h"

// Why a test stopped before its statistic.
enum class SampleTestStop { kNone, kNoCases, kNoSpread, kNoPooledVariance };

struct TTestResult {
    SampleSummary group1, group2;
    SampleTestStop stop = SampleTestStop::kNone;
    double pooledVariance = 0;
    double pooledSd = 0;       // its root
    double standardError = 0;  // sqrt((1/N1 + 1/N2) pooled variance), also in Welch's form
    double leveneF = kNotComputable;
    double leveneP = kNotComputable;
    bool unequalVariances = false;  // Levene's p below 0.2
    double t = 0;
    double df = 0;  // N1 + N2 - 2, or Welch-Satterthwaite (not rounded)
    double pOneTailed = 0;
    double pTwoTailed = 0;
    double effectSize = kNotComputable;  // t^2 / (t^2 + N1 + N2 - 2)
};

struct FTestResult {
    SampleSummary group1, group2;
    SampleTestStop stop = SampleTestStop::kNone;
    double f = kNotComputable;  // larger over smaller variance
    int dfNumerator = 0;
    int dfDenominator = 0;
    double p = kNotComputable;  // upper tail, one-sided
};

struct UTestResult {
    double n1 = 0, n2 = 0;
    double rankSum1 = 0, rankSum2 = 0;
    double uMin = 0, uMax = 0;
    double z = kNotComputable;
    double zTies = kNotComputable;  // with the tie correction of sigma
    double pOneTailed = kNotComputable;
    double pTwoTailed = kNotComputable;
};

class TwoSampleTests {
public:
    static TTestResult TTest(const Series& group1, const Series& group2);
    static FTestResult FTest(const Series& group1, const Series& group2);
    static UTestResult UTest(const Series& group1, const Series& group2);

    // Two-sided p of Student's t at any positive df, whole or fractional.
    static double TwoSidedTP(double t, double df);
};
