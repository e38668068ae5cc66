/*
 * Defines the single shared copy of the time-series graph data; both numbers start at 0, so no
 * drawn series is known yet.
 */
#include "graphs/graph_vectors.h"

Series gGraphSeries;
Series gGraphDrawnSeries;
unsigned long long gGraphSeriesGeneration = 0;
int gGraphDrawnSeriesNumber = 0;
std::vector<std::string> gGraphAxisLabels;
Series gGraphMarks;
Series gGraphGroups;
Series gGraphRangeSeries;
