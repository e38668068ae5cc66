#pragma once
// Program-wide data of the time-series graph: the data of the most recent
// `Grafik::SetData` are the ones every time-series graph window draws.

#include <string>
#include <vector>

#include "numeric/series.h"

// The vector as the opener gave it: one or several series joined by kSeriesSeparator.
extern Series gGraphSeries;
// The series being drawn (after SetData the first series).
extern Series gGraphDrawnSeries;
// X-axis labels, one per position.
extern std::vector<std::string> gGraphAxisLabels;
// Values of the mark variable, or the second series while error bars are on.
extern Series gGraphMarks;
// Values of the group variable.
extern Series gGraphGroups;
// The part of a series that ShowSeriesRange shows.
extern Series gGraphRangeSeries;
