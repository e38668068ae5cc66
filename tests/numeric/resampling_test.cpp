/*
 * Checks the random resampling kernels: bootstrap draws for one series or a pair, and Fourier
 * surrogates for a whole series or block by block. Since the output is random, the tests mostly
 * compare what has to survive the draw, such as the set of values, the mean or the amplitudes.
 * Each test seeds the generator first. The bootstrap tests also set or clear
 * gPreviousBootstrapIndexes, global state that outlives a call and would otherwise carry over
 * between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/fourier_transform.h"
#include "numeric/random_source.h"

namespace {
constexpr double M = kMissingValue;
using T = TDataVerwaltenNew;

double Mean(const Series& s) { return std::accumulate(s.begin(), s.end(), 0.0) / s.size(); }

// A real series of n values has n / 2 + 1 distinct terms, so 64 values give 33. The phases are not
// wanted, hence the null pointer.
Series Amplitudes(const Series& s)
{
    Series a(s.size() / 2 + 1);
    DftAmplitudePhase(s.data(), static_cast<int>(s.size()), a.data(), nullptr);
    return a;
}

Series Wave(int n)
{
    Series s;
    for (int i = 0; i < n; ++i)
        s.push_back(std::sin(0.7 * i) + 0.3 * std::cos(2.3 * i) + 1.5);
    return s;
}
}  // namespace

TEST(BootstrapSample, DrawsFromTheSeriesAndAvoidsRepeatingTheLastDraw)
{
    SeedRandom(11);
    Series result = {5};
    // An empty input leaves the result untouched, so the 5 stays.
    T::BootstrapSample({}, result);
    EXPECT_EQ(result, (Series{5}));
    T::BootstrapSample({42}, result);
    EXPECT_EQ(result, (Series{42}));
    for (int i = 0; i < 40; ++i) {
        // Set anew each round because the call replaces it with its own draw. With 0, 1 as the
        // last draw, the unchanged order is the one that must not come out.
        gPreviousBootstrapIndexes = {0, 1};
        T::BootstrapSample({10, 20}, result);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_NE(result, (Series{10, 20}));  // r = 1 with the draw before: drawn again
        EXPECT_EQ(gPreviousBootstrapIndexes, (Series{(result[0] - 10) / 10, (result[1] - 10) / 10}));
    }
    const Series big = Wave(1000);
    T::BootstrapSample(big, result);
    ASSERT_EQ(result.size(), 1000u);
    for (double v : result)
        EXPECT_NE(std::find(big.begin(), big.end(), v), big.end());
}

TEST(PairedBootstrapSample, SamePositionsInBothSeries)
{
    SeedRandom(5);
    gPreviousBootstrapIndexes.clear();
    Series rx, ry;
    T::PairedBootstrapSample({1, 2, 3, 4, 5, 6}, {10, 20, 30}, rx, ry);
    ASSERT_EQ(rx.size(), 6u);
    ASSERT_EQ(ry.size(), 6u);
    // Positions 3 to 5 lie beyond the shorter second series and come out missing: a drawn 2 pairs
    // with 20, a drawn 4 with the missing code.
    for (std::size_t i = 0; i < rx.size(); ++i)
        EXPECT_EQ(ry[i], rx[i] <= 3 ? rx[i] * 10 : M);
    T::PairedBootstrapSample({7}, {8}, rx, ry);
    EXPECT_EQ(rx, (Series{7}));
    EXPECT_EQ(ry, (Series{8}));
}

TEST(DftSurrogate, KeepsMeanAndAmplitudesAndChangesPhases)
{
    SeedRandom(3);
    Series result = {1};
    T::DftSurrogate(Wave(10), result);
    EXPECT_TRUE(result.empty());
    for (int n : {11, 64, 1001}) {
        const Series x = Wave(n);
        Series a, b;
        T::DftSurrogate(x, a);
        T::DftSurrogate(x, b);
        ASSERT_EQ(a.size(), x.size());
        EXPECT_NEAR(Mean(a), Mean(x), 1e-12);
        const Series ax = Amplitudes(x), aa = Amplitudes(a);
        for (std::size_t k = 0; k < ax.size(); ++k)
            EXPECT_NEAR(std::abs(aa[k]), std::abs(ax[k]), 1e-12) << n << " k=" << k;
        EXPECT_NE(a, b);
        EXPECT_NE(a, x);
    }
}

TEST(DftSurrogate, GapsAreFilledBeforeTheTransform)
{
    SeedRandom(9);
    Series x = Wave(20), filled = x;
    x[4] = M;
    // The gap takes the value before it, so the surrogate has the mean of the filled series, not
    // of the 19 values present.
    filled[4] = filled[3];
    Series s;
    T::DftSurrogate(x, s);
    ASSERT_EQ(s.size(), 20u);
    EXPECT_NEAR(Mean(s), Mean(filled), 1e-12);
    // With no value at all there is nothing to fill from, and the old result is emptied.
    T::DftSurrogate(Series(12, M), s);
    EXPECT_TRUE(s.empty());
}

TEST(DftSurrogateByGroup, ShufflesOrRandomisesBlockByBlock)
{
    SeedRandom(21);
    Series x, codes;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i);
        codes.push_back(i < 20 ? 1 : 2);
    }
    Series result;
    // Mode 1 shuffles within each block: sorting must give back 0 to 19 and 20 to 39, which fails
    // if a value crosses over.
    T::DftSurrogateByGroup(x, result, codes, 1);
    ASSERT_EQ(result.size(), 40u);
    Series first(result.begin(), result.begin() + 20), second(result.begin() + 20, result.end());
    EXPECT_NE(first, Series(x.begin(), x.begin() + 20));
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, Series(x.begin(), x.begin() + 20));
    EXPECT_EQ(second, Series(x.begin() + 20, x.end()));

    // A block of ten values or fewer is copied unchanged in surrogate mode.
    Series shortCodes(25, 2.0);
    std::fill(shortCodes.begin(), shortCodes.begin() + 5, 1.0);
    const Series y = Wave(25);
    T::DftSurrogateByGroup(y, result, shortCodes, 0);
    ASSERT_EQ(result.size(), 25u);
    EXPECT_EQ(Series(result.begin(), result.begin() + 5), Series(y.begin(), y.begin() + 5));
    EXPECT_NEAR(Mean(Series(result.begin() + 5, result.end())), Mean(Series(y.begin() + 5, y.end())), 1e-12);
    // Eight values in all give an empty result, unlike a short block inside a longer series.
    T::DftSurrogateByGroup(Wave(8), result, Series(8, 1.0), 0);
    EXPECT_TRUE(result.empty());
    T::DftSurrogateByGroup(Wave(12), result, Series(11, 1.0), 1);
    EXPECT_TRUE(result.empty());
}

TEST(DftSurrogateByGroup, ACodeInTwoRunsIsTakenAgain)
{
    SeedRandom(2);
    // Codes 1 (6×), 2 (6×), 1 (6×): the result passes the 2s, reaches position 12 and takes code 1 again.
    Series codes(18, 1.0);
    std::fill(codes.begin() + 6, codes.begin() + 12, 2.0);
    Series x(18);
    std::iota(x.begin(), x.end(), 0.0);
    Series result;
    T::DftSurrogateByGroup(x, result, codes, 1);
    EXPECT_EQ(result.size(), 24u);
}
