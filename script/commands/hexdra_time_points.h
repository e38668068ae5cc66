#pragma once
// The time points of the Hexdra model: a small number of measurements of
// each case. Each time point is a standardisation, regressions and columns
// of its own, so both Hexdra commands take at most this many.

inline constexpr long kMostHexdraTimePoints = 101;
