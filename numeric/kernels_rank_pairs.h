#pragma once
// Prepares two series for a rank correlation over their complete pairs.

#include <cstddef>
#include <vector>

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

// A run over many pairs ranks each series once where it can. The rows
// where a series has no value (missing or, with skipFlag, equal to
// skipValue), ascending:
std::vector<std::size_t> AbsentRows(const Series& x, int skipFlag, double skipValue);
// x ranked over its own values: absent rows become missing, the others
// their ranks among x's values.
void RankOwnValues(Series& x, int skipFlag, double skipValue);
// Whether the ranks of x over its own values are the ones RankCompletePairs
// gives x paired with y: x is not longer than y, and y has a value in every
// row below x's length where x has one. When this holds both ways, the two
// series' own ranks give the pair's rank correlation to the last bit.
bool OwnRanksServePair(std::size_t xLength, const std::vector<std::size_t>& xAbsent, std::size_t yLength,
                       const std::vector<std::size_t>& yAbsent);
