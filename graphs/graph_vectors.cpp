#include "graphs/graph_vectors.h"

Series gGraphSeries;
Series gGraphDrawnSeries;
std::vector<std::string> gGraphAxisLabels;
Series gGraphMarks;
Series gGraphGroups;
Series gGraphRangeSeries;
