#pragma once
// Psychological processes as coupled difference equations: a schizophrenia
// model with five variables and random fluctuations, a game-addiction model
// with seven variables, limits and an optional stop of playing, and a
// therapy-process model with five variables, delayed terms and limits of
// 0 to 100. Each series begins with a row of the initial values.
//
// The two random models draw coins from the program's random source (an
// even draw adds the fluctuation term); each seeds the source from the
// clock at its own first run in the program's life. Every few thousand
// steps the models call the hooks; Stop keeps the rows computed.

#include "generators/model_fields.h"

// Fields 1 to 14 (d, p, si, bC, bS, bW, bE, bD, F, then the initial C, S,
// W, E, D); resolution dt, number N, start saving at s. Steps 1 .. N + s,
// stored from step s on; a stored value outside (-10, 99999) shows as the
// missing value while the state keeps it. Initial values that are NaN or
// infinite stop the model without any column.
// Columns "Cog.Disord", "Stress", "Withdrawal", "Expressd E", "Delusion".
GeneratorOutput SchizophreniaModel(const ModelFields& fields, const GeneratorHooks& hooks = {});

// k1..k8 (fields 1 to 8), the initial P, T, SC, A, PL, CE, NE (9 to 15),
// F (16), the stop switch (17) and the stop step (18); resolution, number.
// Columns "Playing", "Trustwor", "SocialC", "Assert", "Planing", "CEmotions", "Needs".
GeneratorOutput GameAddictionModel(const ModelFields& fields, const GeneratorHooks& hooks = {});

// The initial In, Mo, Su, Em, Pr (fields 1 to 5), a, c, e, m, r (6 to 10)
// and the delay tau in steps (11); resolution, number. e is the base of the
// model's powers. Columns "I", "M", "S", "E", "P".
GeneratorOutput TherapyModel(const ModelFields& fields, const GeneratorHooks& hooks = {});
