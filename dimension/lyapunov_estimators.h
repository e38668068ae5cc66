#pragma once
// Estimators of the largest Lyapunov exponent of a series (per step, natural
// logarithm). Error values instead of an estimate: -99 empty series, -99.99
// stopped or too few points, -99.999 a divergence step of mean distance 0.

#include "dimension/divergence_slope.h"
#include "numeric/series.h"

class TOutput;

namespace platform {
class Static;
}

inline constexpr double kLleEmpty = -99.0;
inline constexpr double kLleStopped = -99.99;
inline constexpr double kLleZeroDivergence = -99.999;

struct NearestNeighbourSettings {
    int dimension = 2;
    int delay = 1;
    int spacing = 1;
    int theilerWindow = 10;
    int evolution = 20;
    double minimumSeparation = 0;  // compared with the squared distance
    double maximumSeparation = 0;  // likewise; 0: no upper bound
    int minimumScaling = 0;        // a given stretch of steps, see DivergenceSlope
    int maximumScaling = -1;
    DivergenceFitOptions fit;
};

// The nearest-neighbour divergence method. `series` receives the divergence
// curve (evolution + 1 values); correlation receives the fit's r (999 until a
// fit sets it).
double LleNearestNeighbourDivergence(Series& series, const NearestNeighbourSettings& s, double& correlation,
                                     TOutput* output, bool progress);

struct NeighbourhoodSettings {
    int dimension = 2;
    int delay = 1;
    int evolution = 20;
    int spacing = 1;
    int sizes = 3;                 // number of neighbourhood sizes, at most 30
    double minimumSeparation = 0;  // smallest neighbourhood size (a distance)
    double maximumSeparation = 0;  // largest
    int minimumScaling = 0;        // a given stretch of steps, see DivergenceSlope
    int maximumScaling = -1;
    int theilerWindow = 0;
    DivergenceFitOptions fit;
};

// Returned when the smallest and the largest neighbourhood are equal.
inline constexpr double kLleEqualSizes = 999.0;

// The neighbourhood divergence method: the mean of the fitted slopes over
// the neighbourhood sizes. `series` receives the curve of the third size (of
// the last one when there are fewer). statusLine, when given, shows each size.
double LleNeighbourhoodDivergence(Series& series, const NeighbourhoodSettings& s, double& correlation,
                                  TOutput* output, bool progress, platform::Static* statusLine);

namespace lyapunov_detail {

// Nearest neighbour of every reference of the nearest-neighbour method:
// position j of the neighbour chosen for reference J, -1 when none. The
// search walks the vectors sorted by their first component outward from the
// reference and stops where that component alone rules out a nearer one; it
// chooses exactly as a scan over all positions (smallest distance, then the
// earliest position).
struct NeighbourSearch {
    const double* x = nullptr;
    int n = 0;
    int dimension = 1;
    int delay = 1;
    int spacing = 1;
    int window = 0;  // Theiler window, a multiple of the spacing
    double lower = 0;
    double upper = 0;
};
int NearestNeighbour(const NeighbourSearch& s, const std::vector<int>& sorted, const std::vector<int>& rank,
                     int reference);
int NearestNeighbourByScan(const NeighbourSearch& s, int reference);

}  // namespace lyapunov_detail
