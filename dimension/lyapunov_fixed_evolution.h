#pragma once
// The fixed-evolution-time estimate of the largest Lyapunov exponent with
// replacement of the neighbour, on a box grid over the delay vectors.

#include <vector>

#include "numeric/series.h"

class TOutput;

struct FixedEvolutionSettings {
    int dimension = 2;
    int delay = 1;
    int resolution = 20;            // cells per axis of the box grid
    double minimumSeparation = 0;   // a distance
    double maximumSeparation = 0;   // a pair farther apart is replaced
    double maximumOrientation = 30; // degrees
    int evolution = 5;
};

// Estimate per step (natural logarithm), or -99.99 when stopped, when the
// grid overflows, or when no evolution step could be made. A grid overflow
// writes its warning to `warnings` when given (null while running windows).
// With progress the walk along the series shows a progress bar with Stop
// (a run of windows shows its own).
double LleFixedEvolution(const Series& series, const FixedEvolutionSettings& s, TOutput* warnings,
                         bool progress = false);

namespace lyapunov_detail {

inline constexpr int kMostBoxRecords = 19999;

// Delay vectors numbered 1 .. npt filed in grid cells. Records form a chain
// per level as a trie; each record keeps its vectors, the latest first.
class BoxDatabase {
public:
    // Files every vector of x (x[0] unused, values x[1 .. n]). False on a
    // grid overflow; overflowAt then names the vector being filed.
    bool Build(const std::vector<double>& x, int dimension, int delay, int resolution);

    int Dimension() const { return m_; }
    int Delay() const { return tau_; }
    int Vectors() const { return npt_; }
    int Resolution() const { return resolution_; }
    double Minimum() const { return minimum_; }
    double CellLength() const { return cell_; }
    double PaddedRange() const { return cell_ * resolution_; }
    int OverflowAt() const { return overflowAt_; }
    const std::vector<double>& Values() const { return x_; }
    void CellOf(int vector, int* cell) const;

    // Records holding vectors, in lexicographic order of their cells.
    const std::vector<int>& Filled() const { return filled_; }
    const int* Coordinates(int record) const { return &coords_[static_cast<std::size_t>(record) * m_]; }
    int Head(int record) const { return head_[record]; }
    int Next(int vector) const { return next_[vector]; }

private:
    int m_ = 0, tau_ = 0, npt_ = 0, resolution_ = 0, overflowAt_ = 0;
    double minimum_ = 0, cell_ = 1;
    std::vector<double> x_;
    std::vector<int> coords_;     // m per record, record 0 unused
    std::vector<int> successor_;  // m per record
    std::vector<int> head_;
    std::vector<int> next_;
    std::vector<int> filled_;
};

struct SearchResult {
    int vector = 0;  // 0: none
    double distance = 0;
    double orientation = 0;
};

// Searches the rings of cells around fiducial i for the nearest admissible
// vector; with `replace`, also better oriented against neighbour j. `work`
// is scratch space kept between calls.
SearchResult GridReplacementSearch(bool replace, const BoxDatabase& db, int i, int j, double minimumSeparation,
                                   double maximumDistance, double maximumOrientation, int lastUsable, int evolution,
                                   std::vector<long long>& work);

}  // namespace lyapunov_detail
