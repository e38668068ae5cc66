/*
 * Keeps one generator state for the whole process, so a draw depends on the seed and on the number
 * of draws since.
 */
#include "numeric/random_source.h"

#include <ctime>

int gSeedRandomPending = 1;

namespace {
std::uint32_t gRandomState = 1;
}

void SeedRandom(std::uint32_t seed) { gRandomState = seed; }

void SeedRandomFromClock() { SeedRandom(static_cast<std::uint32_t>(std::time(nullptr))); }

void SeedRandomWhenPending()
{
    // SeedRandom leaves the flag alone, so a fixed seed set while it is 1 gives way to the clock
    // here.
    if (gSeedRandomPending) {
        gSeedRandomPending = 0;
        SeedRandomFromClock();
    }
}

int RandomDraw()
{
    // Linear congruential step; the high bits are the better ones, so the
    // draw is taken from bits 16..30.
    gRandomState = gRandomState * 1103515245u + 12345u;
    return static_cast<int>((gRandomState >> 16) & 0x7FFFu);
}

int RandomIndex(int n)
{
    if (n <= 1)
        return 0;
    if (n <= kRandomDrawMax + 1)
        return RandomDraw() % n;
    // Draws of 1 and 5 make 32768 + 5 = 32773.
    const long long wide = static_cast<long long>(RandomDraw()) * (kRandomDrawMax + 1) + RandomDraw();
    return static_cast<int>(wide % n);
}

double RandomFraction() { return RandomDraw() / 32768.0; }
