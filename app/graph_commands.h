#pragma once
// The main window's graph commands "Show Time Series" (11166) and "Show
// Phase Space Embedding" (11217).

#include "numeric/series.h"

class TKq7Window;

inline constexpr int kCmShowTimeSeries = 11166;
inline constexpr int kCmPhaseSpaceEmbedding = 11217;
inline constexpr long kMaxPhasePoints = 500000;

void RegisterGraphCommands(TKq7Window& window);

// Two or three marked columns, joined by the series separator, as one
// series interleaved row by row. A column counts when it has at least 3
// values; the points are as many as the shortest counting column holds
// (at most 500,000); dim is 3 when all three count, else 2, and a place no
// counting column fills stays 0. False when no column counts.
bool InterleaveMarkedColumns(const Series& joined, Series& interleaved, int& dim);
