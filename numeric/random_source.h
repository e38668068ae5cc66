#pragma once
// Process-wide 15-bit pseudo-random source (draws 0..32767), seeded from the
// clock by the first random operation of the series workspace.

#include <cstdint>

inline constexpr int kRandomDrawMax = 32767;

// 1 until the first random operation of the workspace has seeded the source.
extern int gSeedRandomPending;

// Sets the generator state; the same seed gives the same draws.
void SeedRandom(std::uint32_t seed);

// Seeds from the current time (other subsystems call this at their own first draw).
void SeedRandomFromClock();

// When gSeedRandomPending is set: clears it and seeds from the clock.
void SeedRandomWhenPending();

// One draw, 0..32767.
int RandomDraw();

// Index in 0..n-1 for n >= 1 (0 for smaller n). Above 32768 elements two draws
// are combined so that every index can come out.
int RandomIndex(int n);

// Fraction in [0, 1): a draw divided by 32768.
double RandomFraction();
