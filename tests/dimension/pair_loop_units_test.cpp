#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "dimension/correlation_pairs.h"
#include "dimension_series.h"
#include "numeric/vector_units.h"
#include "pair_loop_levels.h"

// The pair loops run on the widest build the processor's features allow,
// whoever made it: a processor with AVX2 and FMA but no AVX-512F runs the
// AVX2 + FMA build, not the baseline. Levels it lacks cannot be chosen.
TEST(PairLoopUnits, TheWidestBuildTheFeaturesAllowRunsThePasses)
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    const bool avx512f = __builtin_cpu_supports("avx512f");
    const bool avx2Fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    const dimtest::PairLoopLevelRestore restore;
    for (auto [units, has] : {std::pair{VectorUnits::Avx512F, avx512f}, std::pair{VectorUnits::Avx2Fma, avx2Fma}})
        if (!has) {
            SCOPED_TRACE(VectorUnitsName(units));
            const VectorUnits before = PairLoopUnits();
            EXPECT_FALSE(ChoosePairLoopUnits(units));
            EXPECT_EQ(PairLoopUnits(), before);
        }
    if (!avx512f && !avx2Fma)
        GTEST_SKIP() << "the processor has neither AVX-512F nor AVX2 with FMA: the baseline build is its only one";
    EXPECT_STREQ(VectorUnitsName(PairLoopUnits()), avx512f ? "avx512f" : "avx2+fma");
    if (avx512f && avx2Fma) {
        // The AVX2 + FMA build, as a processor without AVX-512F runs it.
        ASSERT_TRUE(ChoosePairLoopUnits(VectorUnits::Avx2Fma));
        EXPECT_STREQ(VectorUnitsName(PairLoopUnits()), "avx2+fma");
    }
#else
    GTEST_SKIP() << "not an x86-64 processor: the pair loops have only their baseline build";
#endif
}

namespace {

// Every non-zero distance of one dimension, in the order one worker forms
// them, as bit patterns.
std::vector<std::uint64_t> DistanceBits(const Series& x, int m, int delay, int theiler)
{
    DimensionRange range;
    range.first = range.last = m;
    range.delay = delay;
    range.theilerWindow = theiler;
    range.seriesLength = x.size();
    PairPassControl control;
    control.parallel = false;
    const DistanceScan scan = std::move(ScanPairDistances(x.data(), range, true, control).front());
    std::vector<std::uint64_t> bits;
    bits.reserve(scan.distances.size());
    for (double d : scan.distances)
        bits.push_back(std::bit_cast<std::uint64_t>(d));
    return bits;
}

Series Noise(int n, unsigned seed, double scale)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    Series x(n);
    for (double& v : x)
        v = u(random) * scale;
    return x;
}

}  // namespace

// Every build the processor has forms every pair's squared sum with the
// baseline's roundings: each distance alike in every bit, also where the
// sums are subnormal or overflow, over rows whose lengths leave every
// remainder of the vector width.
TEST(PairLoopUnits, EveryBuildGivesTheBaselineDistancesBitForBit)
{
    struct Case {
        const char* what;
        Series series;
        int m, delay, theiler;
    };
    const std::vector<Case> cases = {
        {"Henon, m 7", dimtest::Henon(1203), 7, 1, 1},
        {"noise, m 5, delay 3", Noise(1100, 1, 1.0), 5, 3, 0},
        {"subnormal sums", Noise(700, 2, 1e-160), 4, 2, 2},
        {"sums past the largest double", Noise(700, 3, 1e154), 3, 1, 0},
        {"one dimension", Noise(900, 4, 7.5), 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> baseline;
        {
            const dimtest::PairLoopLevelRestore restore;
            ASSERT_TRUE(ChoosePairLoopUnits(VectorUnits::Baseline));
            baseline = DistanceBits(c.series, c.m, c.delay, c.theiler);
        }
        ASSERT_FALSE(baseline.empty());
        dimtest::OnEveryPairLoopLevel([&] {
            const std::vector<std::uint64_t> bits = DistanceBits(c.series, c.m, c.delay, c.theiler);
            ASSERT_EQ(bits.size(), baseline.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < bits.size(); ++i)
                differing += bits[i] != baseline[i];
            EXPECT_EQ(differing, 0u);
        });
    }
}
