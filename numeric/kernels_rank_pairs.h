#pragma once
// Prepares two series for a rank correlation over their complete pairs.

#include "numeric/series.h"

// Pairs (x[i], y[i]) reach as far as the shorter series; the longer one is
// cut to that length. A pair is complete when neither value is missing nor,
// with skipFlag set, equal to skipValue. Both values of every incomplete
// pair become missing, so a gap in one series never moves the ranks of the
// other; then the values of the complete pairs are replaced by their ranks
// among those pairs (1..N, ties share their mean rank). Regress over the
// results, with no user-missing value, gives the rank correlation of the
// complete pairs.
void RankCompletePairs(Series& x, Series& y, int skipFlag, double skipValue);
