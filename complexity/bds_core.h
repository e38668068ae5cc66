#pragma once
// The correlation integrals of the BDS test and its normalised statistic.
//
// For a radius eps two points are close when |x_i - x_j| <= eps. The
// integrals count close pairs i < j:
//   Cm[1] = C1m[1]  over all n' points (n' = n - shortening);
//   Cm[m]           pairs whose m-histories are close in every coordinate
//                   (|x_{i+s} - x_{j+s}| <= eps for s = 0..m-1),
//   C1m[m]          plain close pairs,
// both over the first t = n - m + 1 points (with a shortening: over the
// first n' points for every m, and C1m[m] = Cm[1]). Each is 2 count /
// (t (t - 1)). K and C count every point as its own neighbour: with c_p the
// number of points within eps of p, K = sum c_p^2 / n'^3, C = sum c_p / n'^2.
//
// The pairs are walked offset by offset (j = i + d): the close bits of one
// offset sit in 64-bit words, the m-fold AND of the bits shifted by 0..m-1
// marks the close m-histories, so memory stays linear in n while the counts
// are the exact integers of the whole pair table. Offsets may be shared out
// among worker threads: the integer counts add up to the same result.

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/progress_poll.h"

inline constexpr int kBdsMaxDimension = 15;

struct BdsIntegrals {
    double K = 0;
    double C = 0;
    // Indexed by dimension 1..maxdim; the rest stays 0.
    std::array<double, 26> Cm{};
    std::array<double, 26> C1m{};
};

// Integer pair counts behind one radius's integrals.
struct BdsPairCounts {
    std::uint64_t sumNeighbours = 0;         // sum of c_p
    std::uint64_t sumSquaredNeighbours = 0;  // sum of c_p^2
    std::array<std::uint64_t, 16> histories{};  // close m-histories, index m (m = 1: close pairs of n' points)
    std::array<std::uint64_t, 16> pairs{};      // close pairs among the first n - m + 1 points, index m >= 2
    bool operator==(const BdsPairCounts&) const = default;
};

// Counts for every radius of eps (each >= 0 and finite) with maximum
// dimension maxdim. False, with counts untouched, when maxdim lies outside
// 1..15, shortening outside 0..n-2, a radius is negative or not finite, or
// n < maxdim + 1. parallel lets worker threads share the offsets. poll,
// when given, follows the offsets counted; when it asks to stop, the count
// ends soon and returns false with counts untouched.
bool BdsCountPairs(const double* x, int n, const std::vector<double>& eps, int maxdim, int shortening,
                   std::vector<BdsPairCounts>& counts, bool parallel, const ProgressPoll& poll = {});

// With false, the counts run on the instructions every x86-64 processor
// has, even where AVX2 is there (the results are the same).
void BdsAllowVectorUnits(bool allowed);

// The integrals from the counts (see the header comment).
BdsIntegrals BdsIntegralsFromCounts(const BdsPairCounts& counts, int n, int maxdim, int shortening);

// One radius: fills K, C, Cm[1..maxdim] and C1m[1..maxdim]; false (outputs
// untouched) when the settings are refused as for BdsCountPairs.
bool BdsCorrelationIntegrals(const double* x, int n, double& K, double& C, double* Cm, double* C1m, int maxdim,
                             int shortening, double eps, bool parallel = true);

// w(m) = (cm - c1^m) / sqrt(4 V / n) with
// V = K^m + 2 sum_{j=1}^{m-1} K^(m-j) C^(2j) + (m-1)^2 C^(2m) - m^2 K C^(2m-2),
// powers by repeated multiplication. Not finite when V is 0.
double BdsStatistic(double c1, double cm, double K, double C, int m, int n);

// The statistic where it is defined: m >= 2, n (the caller's t = length -
// m + 1) >= 2, V > 0 and a finite result; otherwise false.
bool BdsStatisticComputable(double c1, double cm, double K, double C, int m, int n, double& w);
