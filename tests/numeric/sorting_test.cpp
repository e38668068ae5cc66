#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/kernels_sorting.h"
#include "numeric/random_source.h"

namespace {
constexpr double M = kMissingValue;
using W = TDataVerwaltenNew;
}  // namespace

TEST(Sort, MissingSortsAsItsNumber)
{
    Series up{3, M, 1};
    EXPECT_EQ(W::Sort(up, 1), 1);
    EXPECT_EQ(up, (Series{1, 3, M}));
    Series down{3, M, 1};
    W::Sort(down, 2);
    EXPECT_EQ(down, (Series{M, 3, 1}));
    Series other{3, 1};
    W::Sort(other, 9);
    EXPECT_EQ(other, (Series{3, 1}));
}

TEST(Sort, LargeSeriesAndNaNFallBackToShellsMethod)
{
    std::mt19937 gen(5);
    Series s(20000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<double>(i) * 0.5;
    std::shuffle(s.begin(), s.end(), gen);
    W::Sort(s, 1);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s[i], static_cast<double>(i) * 0.5);

    // With a NaN present the plain comparisons of Shell's method decide.
    Series withNaN{3, std::nan(""), 1, 2};
    Series expected = withNaN;
    SortingKernels::ShellSort(expected.data(), 4, [](double lower, double taken) { return !(lower <= taken); });
    W::Sort(withNaN, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(withNaN[i] == expected[i] || (std::isnan(withNaN[i]) && std::isnan(expected[i])));
}

TEST(Sort, ZerosOfBothSignsKeepTheOrderOfShellsMethod)
{
    // The gap-2 pass moves -0 in front of +0; both print differently.
    Series up{1, 0.0, -0.0, 5};
    W::Sort(up, 1);
    EXPECT_EQ(up, (Series{0, 0, 1, 5}));
    EXPECT_TRUE(std::signbit(up[0]));
    EXPECT_FALSE(std::signbit(up[1]));
    Series down{-1, 0.0, -0.0, -5};
    W::Sort(down, 2);
    EXPECT_TRUE(std::signbit(down[0]));
    EXPECT_FALSE(std::signbit(down[1]));
}

TEST(Sort, ShellsMethodAgreesWithTheFastSortOnTiedData)
{
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> pick(0, 40);
    Series data(5000);
    for (double& v : data)
        v = pick(gen) == 0 ? M : pick(gen) / 4.0;
    for (int mode : {1, 2}) {
        Series fast = data, shell = data;
        W::Sort(fast, mode);
        if (mode == 1)
            SortingKernels::ShellSort(shell.data(), 5000, [](double l, double t) { return !(l <= t); });
        else
            SortingKernels::ShellSort(shell.data(), 5000, [](double l, double t) { return !(l >= t); });
        EXPECT_EQ(fast, shell) << "mode " << mode;
    }
}

TEST(Sort, RandomOrderKeepsTheValuesAndDependsOnTheSeed)
{
    // Any mode seeds the source once, when it has not been seeded yet.
    gSeedRandomPending = 1;
    Series one{1};
    W::Sort(one, 1);
    EXPECT_EQ(gSeedRandomPending, 0);

    Series base(1000);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<double>(i);
    SeedRandom(1);
    Series a = base;
    W::Sort(a, 3);
    SeedRandom(1);
    Series b = base;
    W::Sort(b, 3);
    SeedRandom(2);
    Series c = base;
    W::Sort(c, 3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, base);
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, base);
}

// The sort with a poll gives the sort's result, asks at least once per
// 65,536 elements taken in the long ways (random order, Shell's method for
// zeros of both signs), and ends when the poll says so.
TEST(Sort, PolledSortAsksAsItGoesAndStopsWhenTold)
{
    const int n = 100000;
    Series base(n), zeros(n);
    for (int i = 0; i < n; ++i) {
        base[static_cast<size_t>(i)] = static_cast<double>((i * 7919) % 1009);
        zeros[static_cast<size_t>(i)] = i % 3 == 0 ? (i % 2 ? 0.0 : -0.0) : static_cast<double>(i % 11) - 5;
    }
    int gaps = 0;
    for (int gap = n / 2; gap > 0; gap /= 2)
        ++gaps;
    gSeedRandomPending = 0;
    for (int mode : {1, 2, 3}) {
        for (const Series* data : {&base, &zeros}) {
            SCOPED_TRACE(mode);
            SeedRandom(5);
            Series plain = *data;
            W::Sort(plain, mode);
            SeedRandom(5);
            Series polled = *data;
            int polls = 0, last = -1;
            EXPECT_TRUE(W::Sort(polled, mode, [&](int percent) {
                EXPECT_GE(percent, last);
                last = percent;
                ++polls;
                return false;
            }));
            EXPECT_EQ(std::memcmp(plain.data(), polled.data(), plain.size() * sizeof(double)), 0);
            const bool shells = mode == 3 || data == &zeros;
            if (shells)
                EXPECT_GE(polls, (static_cast<long long>(n) * gaps - n) / 65536);
        }
    }
    Series stopped = base;
    int polls = 0;
    EXPECT_FALSE(W::Sort(stopped, 3, [&](int) { return ++polls == 2; }));
    EXPECT_EQ(polls, 2);
    std::sort(stopped.begin(), stopped.end());
    Series sorted = base;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(stopped, sorted);  // cut short, but no value lost
}

TEST(SortWithCompanions, FastSortAgreesWithShellsMethodOnTiedKeys)
{
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> pick(0, 30);
    const int n = 4000;
    Series key(n), first(n), tiedFirst(n), second(n);
    for (int i = 0; i < n; ++i) {
        key[i] = pick(gen) == 0 ? M : pick(gen);
        first[i] = (i * 7919) % n;  // distinct, so every tie is broken
        tiedFirst[i] = pick(gen) % 3;  // ties on key and first: the second companion shows the order
        second[i] = i;
    }
    for (const Series* companion : {&first, &tiedFirst})
        for (int order : {1, 2}) {
            Series k1 = key, f1 = *companion, s1 = second;
            Series k2 = key, f2 = *companion, s2 = second;
            W::SortWithCompanions(k1, f1, s1, order);
            SortingKernels::ShellSortWithCompanions(k2.data(), f2.data(), s2.data(), n, order);
            EXPECT_EQ(k1, k2) << "order " << order;
            EXPECT_EQ(f1, f2) << "order " << order;
            EXPECT_EQ(s1, s2) << "order " << order;
        }
}

// The companion sort with a poll gives the plain sort's result bit for bit,
// asks as it goes where Shell's method takes over (drawn rows tied on key
// and first companion, as a bootstrap sample has them), and a poll that
// says stop leaves the three series as they were.
TEST(SortWithCompanions, PolledSortAsksAsItGoesAndAStoppedSortChangesNothing)
{
    const int n = 200000;
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> row(0, n - 1);
    Series key(n), first(n), second(n), distinctKey(n);
    for (int i = 0; i < n; ++i) {
        const int drawn = row(gen);  // a row drawn again ties on key and first
        key[i] = (drawn * 7919) % n / 100.0;
        first[i] = drawn % 97;
        second[i] = i;
        distinctKey[i] = (i * 7919) % n;
    }
    for (const Series* k : {&key, &distinctKey}) {
        SCOPED_TRACE(k == &key ? "tied rows" : "distinct keys");
        Series k1 = *k, f1 = first, s1 = second;
        W::SortWithCompanions(k1, f1, s1, 1);
        Series k2 = *k, f2 = first, s2 = second;
        int polls = 0;
        EXPECT_TRUE(SortingKernels::SortWithCompanions(k2, f2, s2, 1, [&polls](int) { return ++polls, false; }));
        EXPECT_EQ(std::memcmp(k1.data(), k2.data(), n * sizeof(double)), 0);
        EXPECT_EQ(f1, f2);
        EXPECT_EQ(s1, s2);
        EXPECT_GE(polls, 2);  // between the passes at least
        if (k == &key)
            EXPECT_GT(polls, 20) << "Shell's method asks as it goes";
        for (int stopAt : {1, 2, polls}) {
            SCOPED_TRACE(stopAt);
            Series k3 = *k, f3 = first, s3 = second;
            int asked = 0;
            EXPECT_FALSE(SortingKernels::SortWithCompanions(k3, f3, s3, 1, [&](int) { return ++asked == stopAt; }));
            EXPECT_EQ(asked, stopAt);
            EXPECT_EQ(std::memcmp(k3.data(), k->data(), n * sizeof(double)), 0);
            EXPECT_EQ(f3, first);
            EXPECT_EQ(s3, second);
        }
    }
}

TEST(SortWithCompanions, TieBreakOnFirstCompanionAndAliasing)
{
    Series key{2, 1, 2}, first{5, 7, 4}, second{50, 70, 40};
    EXPECT_EQ(W::SortWithCompanions(key, first, second, 1), 1);
    EXPECT_EQ(key, (Series{1, 2, 2}));
    EXPECT_EQ(first, (Series{7, 4, 5}));
    EXPECT_EQ(second, (Series{70, 40, 50}));

    Series k2{2, 1, 2, 3}, f2{5, 7, 4, 0}, s2{0, 1, 2, 3};
    W::SortWithCompanions(k2, f2, s2, 2);
    EXPECT_EQ(k2, (Series{3, 2, 2, 1}));
    EXPECT_EQ(f2, (Series{0, 4, 5, 7}));
    EXPECT_EQ(s2, (Series{3, 2, 0, 1}));

    // Key and first companion tied, row numbers as second companion: the rows
    // keep the places Shell's gap passes give them, not their input order.
    Series k5{0, 2, 2, 0}, f5{0, 0, 0, 0}, s5{0, 1, 2, 3};
    W::SortWithCompanions(k5, f5, s5, 1);
    EXPECT_EQ(s5, (Series{0, 3, 2, 1}));
    Series k6{1, 3, 3, 1}, f6{0, 0, 0, 0}, s6{0, 1, 2, 3};
    W::SortWithCompanions(k6, f6, s6, 2);
    EXPECT_EQ(k6, (Series{3, 3, 1, 1}));
    EXPECT_EQ(s6, (Series{2, 1, 0, 3}));

    // The key passed as its own companion, the second companion longer than the key.
    Series k3{3, 1, 2};
    Series longer{30, 10, 20, 99};
    W::SortWithCompanions(k3, k3, longer, 1);
    EXPECT_EQ(k3, (Series{1, 2, 3}));
    EXPECT_EQ(longer, (Series{10, 20, 30, 99}));

    Series shortCompanion{1};
    Series k4{2, 1};
    EXPECT_EQ(W::SortWithCompanions(k4, shortCompanion, shortCompanion, 1), 0);
    EXPECT_EQ(k4, (Series{2, 1}));
}

namespace {

// Bit-exact comparison: tells -0 from +0 and matches NaN with NaN.
bool SameBitsEverywhere(const Series& a, const Series& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    return true;
}

// Values that trip bit-pattern sorts: zeros of both signs, denormals,
// infinities, the missing code, extremes, heavy ties and random bit patterns.
// The zero kinds and NaN are switched on per case.
Series TrickyValues(std::mt19937_64& gen, size_t n, bool negativeZero, bool positiveZero, bool withNaN)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    std::vector<double> pool{M, -M, 1, -1, 0.5, 1e-300, -1e-300, denormal, -denormal, 7 * denormal,
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    if (negativeZero)
        pool.push_back(-0.0);
    if (positiveZero)
        pool.push_back(0.0);
    if (withNaN)
        pool.push_back(std::nan(""));
    std::uniform_int_distribution<size_t> pick(0, pool.size() + 3);
    Series s(n);
    for (double& v : s) {
        const size_t k = pick(gen);
        if (k < pool.size()) {
            v = pool[k];
        } else if (k == pool.size()) {
            v = static_cast<double>(gen() % 50) / 8;  // small ties
        } else {
            do
                v = std::bit_cast<double>(gen());
            while (std::isnan(v) || v == 0);
        }
    }
    return s;
}

}  // namespace

TEST(Sort, MatchesShellsMethodBitForBitOnTrickyData)
{
    std::mt19937_64 gen(2024);
    const auto ascending = [](double l, double t) { return !(l <= t); };
    const auto descending = [](double l, double t) { return !(l >= t); };
    struct Case {
        size_t n;
        bool negativeZero, positiveZero, withNaN;
    };
    const Case cases[] = {{1, true, false, false},    {7, true, true, false},       {300, true, false, false},
                          {300, false, true, false},  {3000, true, true, false},    {3000, false, false, true},
                          {70000, true, false, false}, {70000, false, true, false}, {70000, true, true, false}};
    for (const Case& c : cases)
        for (int mode : {1, 2}) {
            const Series data = TrickyValues(gen, c.n, c.negativeZero, c.positiveZero, c.withNaN);
            Series fast = data, shell = data;
            W::Sort(fast, mode);
            if (mode == 1)
                SortingKernels::ShellSort(shell.data(), static_cast<int>(c.n), ascending);
            else
                SortingKernels::ShellSort(shell.data(), static_cast<int>(c.n), descending);
            EXPECT_TRUE(SameBitsEverywhere(fast, shell))
                << "n " << c.n << " mode " << mode << " -0 " << c.negativeZero << " +0 " << c.positiveZero;
        }
}

TEST(SortWithCompanions, MatchesShellsMethodBitForBitOnTrickyData)
{
    std::mt19937_64 gen(77);
    for (size_t n : {size_t{5}, size_t{500}, size_t{20000}})
        for (int order : {1, 2})
            for (int variant = 0; variant < 4; ++variant) {
                // Variant bits: zeros of both signs in key and companion; the
                // second companion equal to the first (ties stay plain) or row numbers.
                const bool mixedZeros = (variant & 1) != 0, rowNumbers = (variant & 2) != 0;
                const Series key = TrickyValues(gen, n, true, mixedZeros, false);
                const Series first = TrickyValues(gen, n, mixedZeros, true, false);
                Series second = first;
                if (rowNumbers)
                    for (size_t i = 0; i < n; ++i)
                        second[i] = static_cast<double>(i);
                Series k1 = key, f1 = first, s1 = second, k2 = key, f2 = first, s2 = second;
                W::SortWithCompanions(k1, f1, s1, order);
                SortingKernels::ShellSortWithCompanions(k2.data(), f2.data(), s2.data(), static_cast<int>(n), order);
                EXPECT_TRUE(SameBitsEverywhere(k1, k2) && SameBitsEverywhere(f1, f2) && SameBitsEverywhere(s1, s2))
                    << "n " << n << " order " << order << " variant " << variant;
            }
}

TEST(RandomSource, DrawRangesSeedingAndWideIndexes)
{
    SeedRandom(123);
    int low = 32767, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const int d = RandomDraw();
        low = std::min(low, d);
        high = std::max(high, d);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    EXPECT_LT(RandomFraction(), 1.0);

    // Above 32768 elements every index can be drawn, the high ones included.
    const int n = 200000;
    int above = 0, top = 0;
    for (int i = 0; i < 200000; ++i) {
        const int k = RandomIndex(n);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, n);
        above += k >= 32768;
        top = std::max(top, k);
    }
    EXPECT_GT(above, 150000);
    EXPECT_GT(top, n - 100);
    EXPECT_EQ(RandomIndex(1), 0);

    // The pending flag seeds once and is then cleared.
    gSeedRandomPending = 1;
    SeedRandomWhenPending();
    EXPECT_EQ(gSeedRandomPending, 0);
    SeedRandom(77);
    const int first = RandomDraw();
    SeedRandomWhenPending();  // no reseed
    SeedRandom(77);
    EXPECT_EQ(RandomDraw(), first);
}

// The stable order of a large series hears a stop set before it, on a
// thread whose scratch has still to grow for it and on one where it has
// grown; a stopped order is left as it was, and a stop never set changes
// nothing in the order.
TEST(StableAscendingOrder, AStopLeavesTheOrderAndAClearOneChangesNothing)
{
    const std::size_t n = 300000;
    Series series(n);
    for (std::size_t i = 0; i < n; ++i)
        series[i] = static_cast<double>((i * 7919) % 1000) - 500;  // ties keep their positions
    std::vector<std::uint32_t> expected;
    ASSERT_TRUE(SortingKernels::StableAscendingOrder(series, expected));
    ASSERT_EQ(expected.size(), n);
    for (const bool freshThread : {true, false}) {
        SCOPED_TRACE(freshThread ? "scratch to grow" : "scratch grown");
        const auto run = [&](const ProgressPoll& poll, std::vector<std::uint32_t>& order) {
            bool result = false;
            const auto sort = [&] { result = SortingKernels::StableAscendingOrder(series, order, poll); };
            if (freshThread)
                std::thread(sort).join();
            else
                sort();
            return result;
        };
        const ProgressPoll stop = [](int) { return true; }, goOn = [](int) { return false; };
        std::vector<std::uint32_t> stopped = {7, 8, 9};
        EXPECT_FALSE(run(stop, stopped));
        EXPECT_EQ(stopped, (std::vector<std::uint32_t>{7, 8, 9}));
        std::vector<std::uint32_t> order;
        EXPECT_TRUE(run(goOn, order));
        EXPECT_EQ(order, expected);
    }
}
