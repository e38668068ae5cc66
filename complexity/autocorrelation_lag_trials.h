#pragma once
// Chooses an embedding delay from an autocorrelation curve r[0..M-1] by
// successive trials, each scanning e = 0 .. M - 3 for its first fit:
//   1: r[e] >= 0.0001 and r[e+1] <= 0.0001   -> e + 1
//   2: r[e] < 0.05                            -> e
//   3: r[e] > r[e+1] < r[e+2], r[e+1] <= 0.08 -> e + 1
//   4: r[e] > r[e+1] < r[e+2]                 -> e + 1
//   k = 5..77: r[e] < 0.05 + 0.0125 k         -> e
// A trial that finds nothing or only delay 0 gives way to the next; from
// the fifth on, a fit at delay 0 ends the search, and so does the last
// trial, whose threshold is above every correlation. A value that could not
// be computed (9.99) or is missing never fits.

struct AutocorrelationLag {
    int delay = 0;  // 0: no time lag identified
    int trial = 0;  // 1..4, 5 for the later trials, 0 when none fitted
};

AutocorrelationLag FindAutocorrelationLag(const double* r, int count);
