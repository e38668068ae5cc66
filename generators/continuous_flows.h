#pragma once
// Series in continuous time: the Lorenz system by the explicit Euler, the
// mid-point and the classical Runge-Kutta method (the latter also over a
// range of r), the Roessler system by the mid-point method, one sine wave
// and two sine waves with their sum.
//
// The flows make N + s steps of width dt (resolution) and store x, y and z
// at every k-th step (save every) from step s on; a step counter runs on
// over a whole run, also across the r values of a sweep. A value that is
// NaN or infinite stops the flow without any column; Stop (asked of the
// hooks every few thousand steps) keeps the values stored. Refused before the
// run: a negative start saving at (nothing could be stored), and a sweep
// whose r(step) never ends it or gives over 1,000,000 r values.
//
// The sine waves run while the time t (a running sum of dt) stays below
// N dt; the "Frequency" fields hold the period, the angular factor is
// (1 / F) * 6.283185308. Refused: a resolution not above 0 (the time would
// never move on) and a frequency of 0.

#include "generators/model_fields.h"

// r field 1, sigma field 2, b field 3; x = y = z = 0.2.
// Columns "lorenz_x", "lorenz_y", "lorenz_z".
GeneratorOutput LorenzEuler(const ModelFields& fields, const GeneratorHooks& hooks = {});
GeneratorOutput LorenzMidpoint(const ModelFields& fields, const GeneratorHooks& hooks = {});
// Also r(min) field 4, r(max) field 5, r(step) field 6: when r(min) and
// r(max) differ, r runs from r(max) down by r(step) while r >= r(min) and
// "lorenz_r" comes first; otherwise one run with r of field 1 if r >= r(min).
GeneratorOutput LorenzRungeKutta(const ModelFields& fields, const GeneratorHooks& hooks = {});
// a field 1, b field 2, c field 3; x = 3.3, y = z = 0.
// Columns "roessler_x", "roessler_y", "roessler_z".
GeneratorOutput Roessler(const ModelFields& fields, const GeneratorHooks& hooks = {});

// Frequency field 1, Amplitude field 2. Column "sinus".
GeneratorOutput SineWave(const ModelFields& fields, const GeneratorHooks& hooks = {});
// Frequency 1, Amplitude 1, Frequency 2, Amplitude 2 (fields 1 to 4); the
// second wave starts at phase 0 at the first stored point.
// Columns "sinus_1", "sinus_2", "sin_sum".
GeneratorOutput AdditiveSineWaves(const ModelFields& fields, const GeneratorHooks& hooks = {});
