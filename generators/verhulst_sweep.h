#pragma once
// The Verhulst generator beside its plain orbit: a sweep of the logistic
// map x' = r x - r x^2 over a grid of r that, for each r, estimates the
// largest Lyapunov exponent (the slope of the log2 divergence of a shadow
// orbit 1e-7 away over 20 steps), the SD of the orbit and the means of
// moving-window complexity measures (permutation entropy, symbol-pattern
// entropies, or the fluctuation F and the distribution D), and a window
// batch that repeats the run for nineteen window lengths.
//
// Field 3 r(min) chooses the mode: empty or below 0 runs the orbit of
// discrete_maps.h, 0 or more the sweep. Refused before a sweep: an order
// outside 1 to 10, a window below 1 or below the order, and an r(step)
// that never ends the sweep or gives over 1,000,000 r values.

#include <array>

#include "generators/model_fields.h"

// Window lengths (also the number of points per r) of the batch's passes.
inline constexpr std::array<int, 19> kVerhulstBatchWindows = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100,
                                                              90,   80,  70,  60,  50,  40,  30,  20,  10};

// Field 11: a value that truncates to anything but 0 asks for the batch.
bool VerhulstBatchRequested(const ModelFields& fields, GeneratorOutput& refusal);

// True when r(min) selects the sweep.
bool VerhulstSweepMode(const ModelFields& fields);

// The fields of batch pass k (1..19): window and number set to its length.
ModelFields VerhulstBatchFields(const ModelFields& fields, int pass);

// Checks the settings of one pass; Done when they can run.
GeneratorOutput CheckVerhulstSettings(const ModelFields& fields);

// One pass: the orbit or the sweep. pass 0 is a run outside the batch,
// 1..19 the batch's passes, which add fewer columns. The hooks are asked
// every few thousand steps and at every r; a sweep that Stop ended keeps
// the r values completed (the orbit also the part of the last one).
GeneratorOutput VerhulstPass(const ModelFields& fields, const GeneratorHooks& hooks, int pass);
