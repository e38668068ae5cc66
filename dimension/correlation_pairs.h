#pragma once
// Pair loops of the correlation integrals: the distances between delay
// vectors of a series, scanned for their range, counted into distance
// classes for the whole series, or counted per reference point for the
// pointwise dimension. The distance of two vectors is
// sqrt(sum of squared component differences) / sqrt(m); the sum is formed
// in the order k = 0 .. m - 1, each term after the first added with one
// rounding (a fused multiply-add), the same in every build and vector width.
//
// A sweep covers a range of embedding dimensions at once: a pair's sum is
// extended term by term and taken at each dimension of the range, so each
// pair is formed once however many dimensions the run covers.
//
// The loops run over contiguous data with one buffer per worker, and split
// their rows over worker threads while the calling thread polls (progress,
// stop, message pump). Workers only add integer counts into counters of
// their own, merged after each pass, so one thread and many threads give the
// same integers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "dimension/distance_classes.h"
#include "numeric/vector_units.h"

// Delay vectors: vector i (i = 0, s, 2s, ... < vectorCount) has the
// components x[i + k·delay], k = 0 .. dimension - 1. Two vectors whose start
// indexes differ by less than theilerWindow are not compared.
struct PairGeometry {
    int dimension = 1;
    int delay = 1;
    int spacing = 1;
    int theilerWindow = 0;
    std::size_t vectorCount = 0;
};

// The dimensions first .. last of a series of seriesLength values with one
// delay, spacing and Theiler window; dimension m has
// seriesLength - (m - 1)·s·delay vectors, which must not be negative.
struct DimensionRange {
    int first = 1;
    int last = 1;
    int delay = 1;
    int spacing = 1;
    int theilerWindow = 0;
    std::size_t seriesLength = 0;

    PairGeometry Geometry(int dimension) const;
};

// The Theiler window that automatic settings give: three delays, held to a
// series of n values (and so to int) however long the delay.
inline int ThreeDelayTheilerWindow(int delay, long long n)
{
    const long long window = 3LL * delay;
    return static_cast<int>(window < n ? window : std::min<long long>(n, std::numeric_limits<int>::max()));
}

// N - (m - 1)·s·tau; negative when the series is too short.
long long DelayVectorCount(std::size_t n, int dimension, int spacing, int delay);

// Number of pairs i < j that a pass over the whole series compares.
std::uint64_t ComparedPairCount(const PairGeometry& g);

// Number of vectors that reference point h (a multiple of the spacing) is
// compared with in the pointwise count.
std::uint64_t ComparedVectorCount(const PairGeometry& g, std::size_t h);

// The vector units the pair loops run on: the widest level the processor's
// features allow, chosen at the first pass. A test or benchmark may choose
// another level the processor has for the passes that start after; a level
// it lacks is refused (false) and changes nothing. Every level gives the
// same bits.
VectorUnits PairLoopUnits();
bool ChoosePairLoopUnits(VectorUnits units);

// The distance of a pair from its squared component sum.
double PairDistance(double squaredSum, int dimension);

// How a pass runs: worker threads (workers of them, 0 for as many as the
// machine offers) or the calling thread only, and a poll the calling thread
// makes about every 20 ms with the share done in percent; a poll that
// returns true stops the pass.
struct PairPassControl {
    bool parallel = true;
    int workers = 0;
    std::function<bool(int percent)> poll;
};

// Smallest and largest non-zero squared sums of a pass and the number of
// non-zero distances; with keepDistances also every non-zero distance (in
// no particular order).
struct DistanceScan {
    std::uint64_t nonZero = 0;
    double smallestSquared = std::numeric_limits<double>::infinity();
    double largestSquared = 0;
    std::vector<double> distances;
    bool stopped = false;
};

// One scan per dimension of the range (element m - first). Distances are
// kept only for a range of one dimension.
std::vector<DistanceScan> ScanPairDistances(const double* x, const DimensionRange& range, bool keepDistances,
                                            const PairPassControl& control);
DistanceScan ScanPairDistances(const double* x, std::size_t n, const PairGeometry& g, bool keepDistances,
                               const PairPassControl& control);

// Counts of the non-zero distances of all compared pairs by class, and how
// many have a squared sum at or below shortLimitSquared.
struct DistanceCounts {
    std::vector<std::uint64_t> counts;
    std::uint64_t shortCount = 0;
    bool stopped = false;
};

// What a counting sweep does at one dimension: the classes to count by and
// the short limit (negative: none are short).
struct DimensionCounting {
    const DistanceClasses* classes = nullptr;
    double shortLimitSquared = -1;
};

// How many dimensions of classCount classes one counting sweep takes so that
// a worker's counters stay within the memory budget (at least 1).
int DimensionsPerSweep(int classCount);

// One count per dimension of the range (element m - first; `what` holds one
// entry per dimension).
std::vector<DistanceCounts> CountPairDistances(const double* x, const DimensionRange& range,
                                               const std::vector<DimensionCounting>& what,
                                               const PairPassControl& control);
DistanceCounts CountPairDistances(const double* x, std::size_t n, const PairGeometry& g,
                                  const DistanceClasses& classes, double shortLimitSquared,
                                  const PairPassControl& control);

// Number of non-zero distances of dimension range.last with a squared sum at
// or below limitSquared. Returns false when stopped.
bool CountShortDistances(const double* x, const DimensionRange& range, double limitSquared,
                         const PairPassControl& control, std::uint64_t& shortCount);

// Pointwise counts: for the reference points p = firstPoint ..
// firstPoint + pointCount - 1 (vector start p·s), row p - firstPoint of
// `rows` (rowStride counters each, at least ClassCount() +
// DistanceClasses::kSpareSlots; classes 0 .. ClassCount() - 1) receives
// the classes of the point's distances to every vector it is compared with,
// zero distances included. Returns false when stopped.
bool CountPointDistances(const double* x, std::size_t n, const PairGeometry& g, const DistanceClasses& classes,
                         std::size_t firstPoint, std::size_t pointCount, std::uint32_t* rows,
                         std::size_t rowStride, const PairPassControl& control);
