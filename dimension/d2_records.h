#pragma once
// Settings and results of the correlation-dimension analyses: what the D2
// dialog, the quiet calculator and the script hand to CalculateD2 and
// CalculatePointwiseD2, and what those give back. Plain data, owned and
// copied by the caller.

#include <cstdint>
#include <string>
#include <vector>

// Per-dimension scaling-region arrays: no region recorded.
inline constexpr double kNoRegion = -99999.0;
// Per-dimension ln C values and pointwise K2 inputs: no value.
inline constexpr double kNoLogC = -99.0;
// Start values of the union of regions; a run that records none leaves them.
inline constexpr double kUnionLowStart = 500.0;
inline constexpr double kUnionHighStart = -500.0;
// Region ends at or beyond these are left out of the union.
inline constexpr double kPlausibleLowLimit = 9999.0;
inline constexpr double kPlausibleHighLimit = 99999.0;
// logCAtLForK2 when no distance lies at or below the K2 length.
inline constexpr double kNoShortDistance = 99999.9;

struct D2Settings {
    std::int32_t seriesCount = 0;
    std::int32_t embeddingStart = 0;
    std::int32_t embeddingEnd = 0;
    std::int32_t tau = 0;
    std::int32_t vectorSpacing = 0;
    std::int32_t fixedScalingRegion = 0;
    std::int32_t adjustVectorSpacing = 0;
    std::int32_t exactD2 = 0;
    std::int32_t debugMode = 0;
    std::int32_t meanRegionForKq7 = 0;
    std::int32_t noRegionTest = 0;
    std::int32_t saveCorrIntegral = 0;
    double logLMin = 0;
    double logLMax = 0;
    double logLForK2 = 0;
    std::int32_t accuracy = 0;
    double gradient1 = 0;
    double gradient2 = 0;
    double gradient3 = 0;
    double pValidPoints = 0;
    double minCorrInScaling = 0;
    std::int32_t focusPoints = 0;
    std::int32_t theilerWindow = 0;
    std::int32_t slopeRangeStart = 0;
    std::int32_t slopeRangeEnd = 0;
    double logCAtLForK2 = 0;
    std::string seriesNames;
};

// Result of the saturation test: the first fields of D2Result.
struct SaturationRecord {
    double saturationSlope = 1.0;
    double saturationCorrelation = 0;
    double d2 = 0;
    double d2Spread = 1.0;
    double maxDistanceLastThird = 0;
    std::int32_t saturationStart = 0;
    std::int32_t saturationEnd = 0;
    double bestD2 = 0;
    double bestD2Spread = 0;
    double bestD2Count = 0;
};

struct D2Result {
    double saturationSlope = 0;
    double saturationCorrelation = 0;
    double d2 = 0;
    double d2Spread = 0;
    double maxDistanceLastThird = 0;
    std::int32_t saturationStart = 0;
    std::int32_t saturationEnd = 0;
    double bestD2 = 0;
    double bestD2Spread = 0;
    double bestD2Count = 0;
    double k2e = 0;
    double k2eSpread = 0;
    double k2Count = 0;
};

// Nine values: delay, saturation start and end, D2, its spread, slope and
// correlation of D2 over m, K2 in bits and its spread.
struct D2SummaryRecord {
    double values[9] = {};
    double& operator[](int i) { return values[i]; }
    double operator[](int i) const { return values[i]; }
    void Clear()
    {
        for (double& v : values)
            v = 0;
    }
};

// The correlation-integral curve of the last dimension a run computed, for
// the D2 dialog's graph buttons.
struct D2Curve {
    std::vector<double> logL;
    std::vector<double> logC;
    void Clear()
    {
        logL.clear();
        logC.clear();
    }
};
