#pragma once
// What "Automatic Settings" of the Lyapunov dialog writes is held to the
// series it was asked for, so that the run it prepares accepts it.

// The delay a mutual-information estimate gave, held so that delay vectors
// of `dimension` values fit a series of n values: (dimension - 1) x delay
// below n. A dimension below 2 embeds any delay, and one that no delay lets
// fit (more values than the series) leaves the estimate as it is: the run
// then refuses the dimension the user typed.
int DelayThatEmbeds(int delay, int dimension, long long n);

// An evolution time held to half the delay vectors of a series of n values
// (so that every method still has references and neighbours to follow for
// that many steps) and to at least 1.
int EvolutionTimeThatFits(int evolution, int dimension, int delay, long long n);
