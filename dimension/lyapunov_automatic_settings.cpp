/*
 * Caps a proposed delay and a proposed evolution time at what a series of n values can supply;
 * both functions are pure arithmetic and share no state.
 */
#include "dimension/lyapunov_automatic_settings.h"

#include <algorithm>

int DelayThatEmbeds(int delay, int dimension, long long n)
{
    const long long perDelay = std::max(0LL, static_cast<long long>(dimension) - 1) + 6;
    // With n = 100 and dimension 3, perDelay is 8 and the largest delay is 97 / 8 = 12.
    const long long largest = (n - 3) / perDelay;
    if (largest < 1 || delay <= largest)
        return delay;
    return static_cast<int>(largest);
}

int EvolutionTimeThatFits(int evolution, int dimension, int delay, long long n)
{
    // Taken in 64 bits: a typed dimension and delay may multiply beyond int.
    const long long vectors = n - std::max(0LL, static_cast<long long>(dimension) - 1) * std::max(0, delay);
    const long long most = std::max(1LL, vectors / 2);
    return static_cast<int>(std::clamp<long long>(evolution, 1, most));
}
