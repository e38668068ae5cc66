#pragma once
// The missing-value code shared by every series, sheet cell, result and file.

#include <cfloat>

inline constexpr double kMissingValue = 9999.991111;
inline constexpr double kMissingLow = 9999.990611;
inline constexpr double kMissingHigh = 9999.991611;

// Separates several series that travel in one vector.
inline constexpr double kSeriesSeparator = -1234567.0;

inline bool IsMissing(double x) { return x >= kMissingLow && x <= kMissingHigh; }
inline bool IsNotNaN(double x) { return x == x; }
inline bool IsFiniteValue(double x) { return x >= -DBL_MAX && x <= DBL_MAX; }

// Value to store in a series: NaN and infinities become the missing code.
inline double StorableValue(double x) { return IsFiniteValue(x) ? x : kMissingValue; }
