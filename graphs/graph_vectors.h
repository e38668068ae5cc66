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
// Counts the changes of gGraphSeries (each SetData), so that what is made
// from it can be kept until it changes; shared like the data.
extern unsigned long long gGraphSeriesGeneration;
// Which series of gGraphSeries gGraphDrawnSeries holds (1-based); 0 when
// unknown. Whoever changes gGraphDrawnSeries otherwise sets it to 0.
extern int gGraphDrawnSeriesNumber;
// X-axis labels, one per position.
extern std::vector<std::string> gGraphAxisLabels;
// Values of the mark variable, or the second series while error bars are on.
extern Series gGraphMarks;
// Values of the group variable.
extern Series gGraphGroups;
// The part of a series that ShowSeriesRange shows.
extern Series gGraphRangeSeries;
