#pragma once
// The five strongest periods of an amplitude spectrum: local maxima among
// the positions 2 .. M - 4, each pass taking the largest value strictly below
// the one taken before it (the lowest position among equal values). The
// period of position p is 2M / p, M the length of the spectrum.

#include <array>

#include "numeric/series.h"

// Periods strongest first; kMissingValue where a pass found no peak (then
// every later pass finds none either), so also five times for M < 6.
std::array<double, 5> FiveStrongestPeriods(const Series& amplitudes);
