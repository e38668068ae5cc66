#pragma once
// What "Automatic Settings" of the Lyapunov dialog writes is held to the
// series it was asked for, so that the run it prepares accepts it.

// The delay a mutual-information estimate gave, held so that a series of n
// values still gives the methods pairs to follow: its delay vectors of
// `dimension` values outnumber twice the Theiler window of three delays
// that Automatic Settings writes, and one more, as n - (dimension - 1) x
// delay >= 6 x delay + 3. A series too short for a delay of 1 leaves the
// estimate as it is: the run then says what it cannot compute.
int DelayThatEmbeds(int delay, int dimension, long long n);

// An evolution time held to half the delay vectors of a series of n values
// (so that every method still has references and neighbours to follow for
// that many steps) and to at least 1.
int EvolutionTimeThatFits(int evolution, int dimension, int delay, long long n);
