#pragma once
// Average mutual information between a series and its delayed copy, by a
// recursive equal-probability partition of the rank plane; the delay of
// the curve's first strict local minimum is the program's standard choice
// of the embedding delay. Callers create one object per estimate.

#include <cstdint>
#include <vector>

#include "numeric/series.h"

class TOutput;

class Mutualshort {
public:
    Mutualshort();
    virtual ~Mutualshort();

    // Delay of the first strict local minimum of the curve over the delays
    // 0..maxLag (at least 1); 0 when there is none or maxLag is negative; 1
    // for fewer than 20 values (nothing computed then). curve (not cleared)
    // receives one value per computed delay, report one "%d %f" line each.
    // continueAfterMinimum 0 ends two delays after the minimum. A long
    // estimate shows "Mutual Information..." progress with a Stop button;
    // a stopped one returns 0 with the curve cut short.
    std::int32_t Estimate(const Series& series, std::int32_t maxLag, Series* curve, TOutput* report,
                          std::int32_t continueAfterMinimum);

    std::int32_t PartitionSize = 0;
    std::int32_t HalvingSizes[25] = {};
    double InvLn2;

    // Sorts values[lo..hi] descending by Hoare's split with the first value
    // as pivot, carrying index along. The larger part is looped over and
    // only the smaller one recursed into, so the depth stays logarithmic;
    // the order is the same as recursing left first. Strictly monotone
    // ranges are ordered directly.
    static void QuickSort(double* values, std::int32_t* index, std::int32_t lo, std::int32_t hi);

private:
    // F of the box [xlo, xhi) x [ylo, yhi) at the given depth.
    double Partition(int depth, std::int32_t xlo, std::int32_t xhi, std::int32_t ylo, std::int32_t yhi) const;

    // y rank of the pair with x rank k, for the delay being computed.
    std::vector<std::int32_t> pairRanks_;
};
