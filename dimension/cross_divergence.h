#pragma once
// The divergence of nearest delay vectors across groups of rows: focus
// points of some rows (by a time column) take their nearest vector among
// reference rows of other cases (a case column), both are followed for a
// number of steps, and the log of the mean distance per step forms a curve
// whose slope estimates a cross Lyapunov exponent.

#include "numeric/progress_poll.h"
#include "numeric/series.h"

struct CrossDivergenceSettings {
    int dimension = 5;
    int delay = 1;
    double maximumSeparation = -1;  // at the start; -1 or below: no bound
    int spacing = 1;                // picked series interleaved: positions per sheet row
    int totalSteps = 25;
    int focusStart = 1, focusEnd = 7;
    int referenceStart = 1, referenceEnd = 7;
    bool safeMinimumSeparation = false;  // record the first-step distances
    bool bootstrap = false;              // pair records instead of a curve
};

struct CrossDivergenceResult {
    // Without bootstrap: ln(mean distance) per step 0 .. total steps,
    // missing where no pair was counted. With bootstrap: one distance per
    // counted step, pair by pair.
    Series curve;
    // With bootstrap: the step of each record; with the safe option and no
    // bootstrap: the first-step distances.
    Series second;
    Series firstStep;
    bool stopped = false;
};

// x: the series; times and cases: one value per sheet row (truncated to
// whole numbers; a missing time lies in no range). Pumps messages between
// focus points (through poll when given, which may also ask to stop) and
// ends early when Stop is pressed (stopped set).
CrossDivergenceResult CrossDivergence(const Series& x, const Series& times, const Series& cases,
                                      const CrossDivergenceSettings& s, const ProgressPoll& poll = {});

// Slope and r of points (step, value) over the valid values; computable
// false for fewer than two points or no spread.
struct CrossSlope {
    double slope = 0;
    double r = 0;
    bool computable = false;
};
CrossSlope FitCrossSlope(const Series& steps, const Series& values);

// Slope of each bootstrap repetition from pair records: `draw` holds pair
// numbers (0 .. pairs - 1, ascending); the mean distance per step of their
// records, ln of it where not 0, fitted over the steps.
CrossSlope BootstrapCrossSlope(const Series& distances, const Series& steps, const Series& draw, int totalSteps);
