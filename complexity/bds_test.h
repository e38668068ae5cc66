#pragma once
// The BDS test of a series with fixed settings, as the main window's BDS
// command and the script run it: the table of embedding dimensions 2..15
// against radii of 0.5 to 2.25 standard deviations, and single values.
//
// The series is copied; NaN and infinite values count as missing and every
// gap is filled with the last valid value before it (leading gaps with the
// first valid value), so a missing code never enters the pair distances;
// sigma is the standard deviation of that filled copy. A statistic that
// cannot be computed (zero variance, too few points, not finite) is missing.

#include <array>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class TOutput;

inline constexpr int kBdsFactorCount = 8;
inline constexpr int kBdsTableDimensions = 14;  // m = 2..15
inline constexpr std::array<double, kBdsFactorCount> kBdsFactors = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25};

struct BdsTable {
    // w of factor f and dimension m at 14 f + m - 2; kMissingValue where not computable.
    std::array<double, kBdsFactorCount * kBdsTableDimensions> w{};
    bool gapsFilled = false;
    bool stopped = false;  // poll ended the count: every w is missing
};

// The whole grid; parallel lets worker threads share each radius's pairs;
// poll follows the pair count and may end it.
BdsTable BdsTestTable(const Series& series, bool parallel = true, const ProgressPoll& poll = {});

// "*" above 1.96, "**" above 2.58, nothing otherwise or for a missing w.
const char* BdsMark(double w);

// Writes the heading "BDS-Test", a warning when gaps were filled, and the
// table; a long series shows progress with Stop, and a stopped count writes
// the stopped note in place of the table.
void BDSTestReport(const Series& series, TOutput& report);

// w(m) for eps = factor x sigma; m above 15 counts as 15; kMissingValue
// when it cannot be computed (also for m below 2) or when poll, following
// the pair count, ended it.
double BDSValue(const Series& series, double factor, int m, const ProgressPoll& poll = {});

// From this many values on, a BDS count shows its progress with Stop.
inline constexpr std::size_t kBdsValuesWithProgress = 20000;
