#pragma once
// Checks whose cost grows with the program's tables (every command times
// every bound or allocation) run whole under `make check-all`
// (ZELVOX_CHECK_ALL=1) and as a sample in the ordinary run. The cases are
// parted into classes by their names; the sample is the class that the
// seed picks (ZELVOX_SAMPLE_SEED, the commit's hash), so the sample changes
// with the commit and every case runs over a series of commits.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace testsupport {

// FNV-1a, the same on every machine.
inline std::uint64_t SampleHash(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Whether every case runs (ZELVOX_CHECK_ALL set and not "0").
inline bool CheckAll()
{
    const char* all = std::getenv("ZELVOX_CHECK_ALL");
    return all && *all && std::strcmp(all, "0") != 0;
}

// The seed of this run's sample; 0 where none is set.
inline std::uint64_t SampleSeed()
{
    const char* seed = std::getenv("ZELVOX_SAMPLE_SEED");
    return seed && *seed ? SampleHash(seed) : 0;
}

// Whether the case named caseName is in this run's sample of about one case
// in oneIn; every case under CheckAll().
inline bool InSample(std::string_view caseName, unsigned oneIn)
{
    if (oneIn <= 1 || CheckAll())
        return true;
    return SampleHash(caseName) % oneIn == SampleSeed() % oneIn;
}

}  // namespace testsupport
