#pragma once
// Orbits of four discrete maps and of the logistic (Verhulst) map. N is the
// field number and s the field start saving at; each generator runs a
// transient of s steps it does not store and then stores its orbit:
// - Henon and Verhulst: steps i = 0 .. N + s, stored when i > s (N values);
// - cat map, circle map, SNA: steps i = 0 .. N + s - 1, stored when i > s
//   (N - 1 values).
// The cat map and the SNA stop without any column at a value that is NaN or
// infinite; the others store what they compute. Every few thousand steps
// they call the hooks; Stop ends the run with the values stored until then.

#include "generators/model_fields.h"

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

// x(0) field 1, y(0) field 2, a field 3, b field 4: x' = y + 1 - a x^2, y' = b x.
// Columns "henon-x", "henon-y".
GeneratorOutput HenonMap(const ModelFields& fields, const GeneratorHooks& hooks = {});

// sigma field 1; x = 0.1, y = 0.2; u = x + y + sigma cos(2 pi y),
// x' = |fmod(u, 1)|, y' = |fmod(2y + u, 1)|. Columns "arnold_x", "arnold_y".
GeneratorOutput ArnoldCatMap(const ModelFields& fields, const GeneratorHooks& hooks = {});

// omega field 1, k field 2; theta = 0.5;
// theta' = fmod(|theta + omega - k pi / 2 sin(2 pi theta)|, 1). Column "circle_x".
GeneratorOutput CircleMap(const ModelFields& fields, const GeneratorHooks& hooks = {});

// w field 1, lambda field 2; x = theta = 0.5; x' = 2 lambda cos(2 pi theta) tanh(x),
// theta' = |fmod(theta + w, 1)|. Columns "sna_x", "sna_y".
GeneratorOutput StrangeNonchaoticAttractor(const ModelFields& fields, const GeneratorHooks& hooks = {});

// x(0) field 1, r field 2: x' = r x - r x^2. Column "verhulst_x".
GeneratorOutput VerhulstOrbit(const ModelFields& fields, const GeneratorHooks& hooks = {});
