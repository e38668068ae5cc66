#pragma once
// Result record of the descriptive and two-variable statistics: running sums,
// moments, regression line and extremes, 28 doubles in a fixed order, and
// after them what rounding left of the two means, which adding point by
// point needs to keep the digits of data far from 0.

inline constexpr double kNotComputedCorrelation = 9.99;

struct StatRecord {
    double sumX = 0;
    double sumX2 = 0;
    double sumXY = 0;
    double sumY = 0;
    double sumY2 = 0;
    double sumT = 0;
    double sumT2 = 0;
    double sumTX = 0;
    double sumXTrend = 0;   // copy of sumX for a regression of x on t
    double sumTTrend = 0;   // copy of sumT
    double sumT2Trend = 0;  // copy of sumT2
    double sumTY = 0;
    double sumYTrend = 0;   // copy of sumY for a regression of y on t
    double r = kNotComputedCorrelation;
    double covariance = kNotComputedCorrelation;
    double meanX = 0;
    double sdX = 0;
    double varianceX = 0;
    double n = 0;
    double meanY = 0;
    double sdY = 0;
    double varianceY = 0;
    double slope = 0;
    double intercept = 0;
    double minX = 999999999.0;
    double maxX = -999999999.0;
    double minY = 999999999.0;
    double maxY = -999999999.0;
    // The exact means are meanX + meanXLow and meanY + meanYLow.
    double meanXLow = 0;
    double meanYLow = 0;

    // The fields in their fixed order (index 0 is sumX, 27 is maxY, then
    // the two low parts).
    double& operator[](int i) { return (&sumX)[i]; }
    double operator[](int i) const { return (&sumX)[i]; }
};

static_assert(sizeof(StatRecord) == 30 * sizeof(double), "StatRecord must stay 30 packed doubles");
