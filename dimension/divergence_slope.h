#pragma once
// The slope of the linear part of a divergence curve (the log of the mean
// distance of neighbouring trajectories over the steps of their evolution):
// over a given stretch of steps, or over the section that break points of the
// curve single out.

#include "numeric/series.h"

class TOutput;

struct DivergenceFitOptions {
    bool shortSections = false;   // sections of 3 points count, else of 5
    bool report = false;          // rows and lines to the report buffer
    bool suppressFirstSection = false;
    bool oneSectionOnly = false;
    double minimumCorrelation = 0;  // carried; takes no part in the fit
    double stopAbove = 0;           // 0 or -2: off
    double stopBelow = 0;           // 0 or -2: off
};

// first and last (in and out): a given stretch [first, last) when first <
// last and last > 0; they receive the fitted section's ends. correlation
// (out) receives its r.
double DivergenceSlope(const Series& curve, TOutput* output, double& correlation, int& first, int& last,
                       const DivergenceFitOptions& options);
