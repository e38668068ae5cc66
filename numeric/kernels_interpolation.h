#pragma once
// Resampling of a series y given at abscissas x: onto a regular grid through
// a cubic spline, or onto consecutive integers with averaging and gap filling.

#include <vector>

#include "numeric/progress_poll.h"

class InterpolationKernels {
public:
    // integerMode 0: the spline through the valid pairs at min, min + step, ...
    // up to max of x. Fewer than 6 pairs leave the result as it was; fewer than 2
    // valid pairs, a step not above 0 or a grid of more than a million points
    // give an empty result.
    // integerMode not 0: one value per integer from the smallest abscissa up,
    // the mean of the valid y of equal integer parts (missing when none is
    // valid), fill for integers no abscissa has.
    // Abscissas are taken by their integer part; missing or descending abscissas
    // and spans of more than a million integers give an empty result.
    static void SplineInterpolate(const std::vector<double>& x, const std::vector<double>& y,
                                  std::vector<double>& result, double step, double slope1,
                                  double slopeN, int integerMode, double fill);
    // The same, with poll asked as the spline's grid is evaluated; false,
    // with an empty result, when it asked to stop.
    static bool SplineInterpolate(const std::vector<double>& x, const std::vector<double>& y,
                                  std::vector<double>& result, double step, double slope1,
                                  double slopeN, int integerMode, double fill, const ProgressPoll& poll);

    // Akima's local cubic through n rising knots, evaluated at m points u into v.
    // Returns 1 for n < 2, 2 for m < 1, 3 for a repeated knot, 4 for falling knots, else 0.
    static int AkimaInterpolate(int n, const double* x, const double* y, int m, const double* u,
                                double* v);
};
