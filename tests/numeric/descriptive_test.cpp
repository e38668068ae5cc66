#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "fixture_reader.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_sample_tests.h"

namespace {
constexpr double M = kMissingValue;
using W = TDataVerwaltenNew;
}  // namespace

TEST(StatRecord, EmptyRecordAndFieldOrder)
{
    const StatRecord empty = W::Accumulate(W::Accumulate(StatRecord(), 0, 3, 4), 1, 0, 0);
    for (int i = 0; i < 30; ++i) {
        double expected = 0;
        if (i == 13 || i == 14) expected = 9.99;
        if (i == 24 || i == 26) expected = 999999999.0;
        if (i == 25 || i == 27) expected = -999999999.0;
        EXPECT_EQ(empty[i], expected) << "field " << i;
    }
    StatRecord r = W::Accumulate(StatRecord(), 0, 2, 5);
    r = W::Accumulate(r, 0, 4, 7);
    EXPECT_EQ(r[0], 6);    // Σx
    EXPECT_EQ(r[1], 20);   // Σx²
    EXPECT_EQ(r[2], 38);   // Σxy
    EXPECT_EQ(r[5], 3);    // Σt
    EXPECT_EQ(r[6], 5);    // Σt²
    EXPECT_EQ(r[7], 10);   // Σtx
    EXPECT_EQ(r[11], 19);  // Σty
    EXPECT_EQ(r[18], 2);   // N
}

TEST(Describe, VarianceDivisorAndMissingValues)
{
    const StatRecord a = W::Describe({1, 2, M, 4}, -1, -1, 0, 0);
    EXPECT_EQ(a.n, 3);
    EXPECT_DOUBLE_EQ(a.meanX, 7.0 / 3);
    EXPECT_DOUBLE_EQ(a.varianceX, (1 + 4 + 16 - 49.0 / 3) / 2);
    EXPECT_EQ(a.r, 9.99);
    EXPECT_EQ(a.minX, 1);
    EXPECT_EQ(a.maxX, 4);

    const StatRecord one = W::Describe({5}, -1, -1, 0, 0);
    EXPECT_EQ(one.n, 1);
    EXPECT_EQ(one.sdX, 0);
    EXPECT_EQ(one.minX, 5);
    EXPECT_EQ(one.maxX, 5);

    const StatRecord two = W::Describe({1, 3}, -1, -1, 0, 0);
    EXPECT_EQ(two.varianceX, 1);
    EXPECT_EQ(two.sdX, 1);

    // Range and skip value: elements 1..3 without the value 9.
    const StatRecord part = W::Describe({100, 9, 2, 4, 100}, 1, 4, 1, 9);
    EXPECT_EQ(part.n, 2);
    EXPECT_EQ(part.meanX, 3);
    // to < from takes the whole series; from beyond the end gives the empty record.
    EXPECT_EQ(W::Describe({1, 2, 3}, 2, 1, 0, 0).n, 3);
    EXPECT_EQ(W::Describe({1, 2, 3}, 5, -1, 0, 0).n, 0);
}

TEST(Regress, LineCorrelationAndUncomputedMarkers)
{
    const StatRecord r = W::Regress({1, 2, 3}, {2, 4, 6}, -1, -1, 0, 0, 0, 0);
    EXPECT_NEAR(r.r, 1, 1e-12);
    EXPECT_NEAR(r.slope, 2, 1e-12);
    EXPECT_NEAR(r.intercept, 0, 1e-12);
    EXPECT_NEAR(r.covariance, 4.0 / 3, 1e-12);

    const StatRecord flat = W::Regress({5, 5, 5}, {1, 2, 3}, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(flat.r, 9.99);
    EXPECT_EQ(flat.covariance, 9.99);
    EXPECT_EQ(flat.slope, 0);
    EXPECT_EQ(flat.intercept, 0);

    // Lag of y 1: pairs (1,20), (2,30), (3,40).
    const StatRecord lagged = W::Regress({1, 2, 3, 4}, {10, 20, 30, 40}, -1, -1, 0, 0, 0, 1);
    EXPECT_EQ(lagged.n, 3);
    EXPECT_NEAR(lagged.intercept, 10, 1e-12);

    EXPECT_EQ(W::GroupMean({1, 2, 3, 4}, {1, 2, 1, 2}, 2), 3);
    EXPECT_EQ(W::GroupMean({1, 2}, {1, 1}, 7), 0);
    EXPECT_EQ(W::DescribeGroup({1, 2, 3, 4}, {1, 2, 1, 2}, 1).n, 2);
}

// No r beyond [-1, 1] and no negative variance, through Regress and
// through Accumulate point by point: exact lines of uneven steps (where
// rounding carries the quotient a hair past 1), and a series far from 0
// whose spread is a few units in the last place. The congruence
// coefficient of proportional columns likewise stays within [-1, 1].
TEST(Regress, CorrelationWithinOneAndVarianceNotNegative)
{
    int beyond = 0, negative = 0;
    const auto check = [&](const StatRecord& s) {
        beyond += std::fabs(s.r) > 1 && s.r != kNotComputedCorrelation;
        negative += s.varianceX < 0 || s.varianceY < 0 || std::isnan(s.sdX) || std::isnan(s.sdY);
    };
    for (int n = 3; n <= 40; ++n)
        for (const double step : {0.1, 0.7, 1.3, 1e-3, 3.7e5})
            for (const double slope : {3.0, -0.3, 1e-4, -7e6}) {
                Series x(n), y(n);
                StatRecord running;
                for (int i = 0; i < n; ++i) {
                    x[i] = 17.3 + step * i * (1 + 0.01 * (i % 3));
                    y[i] = 0.7 + slope * x[i];
                    running = W::Accumulate(running, 0, x[i], y[i]);
                }
                check(W::Regress(x, y, -1, -1, 0, 0, 0, 0));
                check(running);
                Series proportional(x);
                for (double& v : proportional)
                    v *= slope;
                beyond += std::fabs(W::CongruenceCoefficient(x, proportional, -1, -1, 0, 0)) > 1;
            }
    Series far(40);
    for (int i = 0; i < 40; ++i)
        far[i] = std::nextafter(1e9 + (i % 4), 2e9);
    StatRecord running;
    for (double v : far)
        running = W::Accumulate(running, 0, v, v);
    check(running);
    check(W::Regress(far, far, -1, -1, 0, 0, 0, 0));
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(negative, 0);
}

// The empty record's extremes (+-999,999,999) bound no data: values beyond
// them, on either side and in x and y, are their own minimum and maximum.
TEST(Describe, ExtremesOfDataBeyondTheEmptyRecordsStartValues)
{
    const struct {
        Series x;
        double lo, hi;
    } cases[] = {
        {{1000000000.2, 1000000003.7, 1000000001}, 1000000000.2, 1000000003.7},
        {{-1000000003.7, -1000000000.2}, -1000000003.7, -1000000000.2},
        {{2e9, 2e9}, 2e9, 2e9},
        {{-1e300, M, -3e300}, -3e300, -1e300},
    };
    for (const auto& c : cases) {
        const StatRecord d = W::Describe(c.x, -1, -1, 0, 0);
        EXPECT_EQ(d.minX, c.lo) << c.x[0];
        EXPECT_EQ(d.maxX, c.hi) << c.x[0];
        const StatRecord r = W::Regress(Series(c.x.size(), 1.0), c.x, -1, -1, 0, 0, 0, 0);
        EXPECT_EQ(r.minY, c.lo) << c.x[0];
        EXPECT_EQ(r.maxY, c.hi) << c.x[0];
    }
}

TEST(MedianAndPercentiles, OrderStatisticConventions)
{
    EXPECT_EQ(W::Median({3, 1, 2}, 0, 0, -1, -1), 2);
    EXPECT_EQ(W::Median({4, 1, 3, 2}, 0, 0, -1, -1), 2.5);
    EXPECT_EQ(W::Median({}, 0, 0, -1, -1), M);
    EXPECT_EQ(W::Median({9, 4, M, 1, 3, 9}, 1, 9, 1, 5), 3);  // elements 1..5, 9 skipped

    const Series four{4, 2, 1, 3};
    EXPECT_EQ(W::Percentile(four, 50, 0, 0), 3.5);
    EXPECT_EQ(W::Percentile(four, 0.75, 0, 0), M);
    EXPECT_EQ(W::Percentile(four, 100, 0, 0), M);
    EXPECT_EQ(W::Percentile({5, 1, 4, 2, 3}, 0.5, 0, 0), 4);
    EXPECT_EQ(W::Percentile(four, 0.3, 0, 0), 3);  // b = 1.2 -> s[2]

    EXPECT_DOUBLE_EQ(W::PercentileInterpolated(four, 0.25, 0, 0), 1.25);
    EXPECT_EQ(W::PercentileInterpolated({7}, 0.25, 0, 0), M);
    EXPECT_EQ(W::PercentileInterpolated(four, 0.8, 0, 0), 4);  // h = N
    EXPECT_DOUBLE_EQ(W::PercentileInterpolatedAtNp(four, 0.25, 0, 0), 1);

    // Zeros of both signs: the sorted order (0, -0, -0, 1) decides which zero
    // comes out, and it prints as "-0".
    const Series zeros{0.0, 1, -0.0, -0.0};
    EXPECT_TRUE(std::signbit(W::Median(zeros, 0, 0, -1, -1)));
    EXPECT_TRUE(std::signbit(W::Percentile(zeros, 0.3, 0, 0)));   // s[2]
    EXPECT_TRUE(std::signbit(W::Percentile(zeros, 0.25, 0, 0)));  // (s[1] + s[2]) / 2
    EXPECT_FALSE(std::signbit(W::Percentile(zeros, 0, 0, 0)));    // (s[0] + s[1]) / 2
}

// Order statistics are as good in any power-of-two units: between two values
// near the largest double (whose sum overflows) the median and percentiles
// are those of the same values in units 16 times larger, scaled back.
TEST(MedianAndPercentiles, MidpointsNearTheLargestDouble)
{
    for (double sign : {1.0, -1.0}) {
        Series x{1.7e308, 1.5e308, 1.75e308, 1.6e308}, small;
        for (double& v : x) {
            v *= sign;
            small.push_back(std::ldexp(v, -4));
        }
        Series sorted(x), sortedSmall(small);
        std::sort(sorted.begin(), sorted.end());
        std::sort(sortedSmall.begin(), sortedSmall.end());
        EXPECT_EQ(W::Median(x, 0, 0, -1, -1), std::ldexp(W::Median(small, 0, 0, -1, -1), 4)) << sign;
        EXPECT_EQ(W::Percentile(x, 50, 0, 0), std::ldexp(W::Percentile(small, 50, 0, 0), 4)) << sign;
        using K = DescriptiveStatisticsKernels;
        EXPECT_EQ(K::OrderStatisticRule(sorted, 1), std::ldexp(K::OrderStatisticRule(sortedSmall, 1), 4)) << sign;
    }
}

TEST(MedianAndPercentiles, PercentileIntervalAndBiasCorrection)
{
    double lo = -5, bcLo = -5, hi = -5, bcHi = -5;
    W::PercentileInterval({}, lo, bcLo, hi, bcHi, 0.05, 0, 0);
    EXPECT_EQ(lo, -5);  // empty series: outputs untouched
    W::PercentileInterval({M, M}, lo, bcLo, hi, bcHi, 0.05, 0, 0);
    EXPECT_EQ(lo, M);

    // Values 1..100: b = 5 is whole, so the bound is the mean of s[5] and s[6].
    Series even;
    for (int i = 1; i <= 100; ++i)
        even.push_back(i);
    W::PercentileInterval(even, lo, bcLo, hi, bcHi, 0.05, 0, 0);
    EXPECT_EQ(lo, 6.5);
    EXPECT_EQ(hi, 96.5);
    // The mean splits the values in half, so z0 = 0; the t distribution with
    // 999 degrees of freedom puts Φ(za)·N just above 5 and Φ(-za)·N just below 95.
    EXPECT_EQ(bcLo, 7);
    EXPECT_EQ(bcHi, 96);
    // Out-of-range alpha is read as 0.025: b = 2.5 -> s[3].
    W::PercentileInterval(even, lo, bcLo, hi, bcHi, 7, 0, 0);
    EXPECT_EQ(lo, 4);

    // Only 10 of 100 values lie at or below the mean: z0 = 1.2816 and
    // 2·z0 + za = 0.918 > 0. With the sign kept, Φ(0.918)·N = 82.07 -> s[83];
    // taking |2·z0 + za| would fold it back to 17.9 -> s[18].
    Series biased(10, 0.0);
    for (int i = 0; i < 90; ++i)
        biased.push_back(100.0 + i * 0.01);
    W::PercentileInterval(biased, lo, bcLo, hi, bcHi, 0.05, 0, 0);
    EXPECT_DOUBLE_EQ(bcLo, biased[83]);
    EXPECT_EQ(bcHi, M);  // Φ(2·z0 - za)·N = 99.9987 needs s[100]
    EXPECT_EQ(lo, 0);
}

TEST(FrequencyTable, EveryValueEqualWidthAndDegenerateData)
{
    Series values, counts;
    EXPECT_EQ(W::FrequencyTable({1, 1, 2}, values, counts, 0, 0, -1), 3);
    EXPECT_EQ(values, (Series{1, 2}));
    EXPECT_EQ(counts, (Series{2, 1}));
    EXPECT_EQ(W::FrequencyTable({7}, values, counts, 0, 0, -1), 1);
    EXPECT_TRUE(values.empty());

    // Width (10 - 0) / 4 = 2.5; classes [0, 2.5], [2.5, 5], (5, 7.5] empty, [7.5, 10].
    EXPECT_EQ(W::FrequencyTable({0, 1, 2.5, 3, 5, 10}, values, counts, 0, 0, 4), 6);
    EXPECT_EQ(values, (Series{0, 2.5, 2.5, 5, 5, 7.5, 7.5, 10}));
    EXPECT_EQ(counts, (Series{3, 3, 2, 2, 0, 0, 1, 1}));

    // The last class's upper bound is written as the maximum.
    W::FrequencyTable({0, 3, 9.5}, values, counts, 0, 0, 2);
    EXPECT_EQ(values, (Series{0, 4.75, 4.75, 9.5}));

    // All values equal: one class instead of an endless search for the next one.
    EXPECT_EQ(W::FrequencyTable({3, 3, 3}, values, counts, 0, 0, 5), 3);
    EXPECT_EQ(values, (Series{3, 3}));
    EXPECT_EQ(counts, (Series{3, 3}));
    EXPECT_EQ(W::FrequencyTable({3, 3}, values, counts, 0, 0, 0), 2);
    EXPECT_EQ(counts, (Series{2, 2}));
    // A width below the spacing of doubles at the data cannot open further
    // classes; the table still ends and keeps every value.
    EXPECT_EQ(W::FrequencyTable({1e17, 1e17 + 16, 1e17 + 32}, values, counts, 0, 0, 1000), 3);
    double total = 0;
    for (size_t i = 0; i < counts.size(); i += 2)
        total += counts[i];
    EXPECT_EQ(total, 3);
    EXPECT_EQ(W::FrequencyTable({M}, values, counts, 0, 0, 3), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(W::FrequencyTable({1, 2}, values, counts, 0, 0, -7), 2);
    EXPECT_TRUE(counts.empty());

    // Automatic width: range 10 -> 100 (one step), r = 101, g = 9 (odd) -> width 0.9,
    // first class centred on 0.
    W::FrequencyTable({0, 0.2, 10}, values, counts, 0, 0, 0);
    ASSERT_GE(values.size(), 4u);
    EXPECT_DOUBLE_EQ(values[0], -0.45);
    EXPECT_DOUBLE_EQ(values[1], 0.45);
    EXPECT_EQ(counts[0], 2);
}

TEST(Counting, ValuesDistinctRunsAndMostFrequent)
{
    double count = 0, percent = 0;
    W::CountValue({1, 2, 2, M}, 2, count, percent, 0, 0);
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(percent, 200.0 / 3);
    W::CountValue({}, 2, count, percent, 0, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(percent, 0);

    EXPECT_EQ(W::CountDistinct({3, 1, 3, 2, M}), 3);
    EXPECT_EQ(W::CountDistinct({}), 0);
    EXPECT_EQ(W::CountDistinct({M}), 0);
    Series distinct;
    EXPECT_EQ(W::DistinctValues({3, 1, 3, 2}, distinct), 3);
    EXPECT_EQ(distinct, (Series{1, 2, 3}));

    EXPECT_EQ(W::MaxRunLength({5, 5, 7, 7, 7}), 3);
    EXPECT_EQ(W::MaxRunLength({1, 2, 2, 2}), 3);
    EXPECT_EQ(W::MaxRunLength({4}), 0);
    EXPECT_EQ(W::MaxRunLength({M, M, M, 1}), 1);

    EXPECT_EQ(W::MostFrequentValue({4, 1, 4, 1, 2}, count, percent, 0, 0), 4);  // last of the equals wins
    EXPECT_EQ(count, 2);
    EXPECT_EQ(percent, 40);
}

// Longest runs against the definition worked out run by run: each run
// starts at a value and takes the neighbours equal to it; a missing value
// or NaN is a run of one.
TEST(Counting, LongestRunEqualsRunByRunCountingOnRandomSeries)
{
    const auto byRuns = [](const Series& x) {
        int longest = 0;
        for (std::size_t start = 0; start + 1 < x.size();) {
            std::size_t next = start + 1;
            if (!IsMissing(x[start]))
                while (next < x.size() && x[next] == x[start])
                    ++next;
            longest = std::max(longest, static_cast<int>(next - start));
            start = next;
        }
        return longest;
    };
    const double values[] = {0.0, -0.0, 1.0, 1.0, 2.5, M, M, std::nan("")};
    unsigned state = 12345;
    for (int trial = 0; trial < 2000; ++trial) {
        Series x(static_cast<std::size_t>(trial % 40));
        for (double& v : x) {
            state = state * 1103515245u + 12345u;
            // Mostly repeats of the value before, so long runs occur.
            v = (state >> 16) % 3 != 0 && &v != x.data() ? *(&v - 1) : values[(state >> 20) % 8];
        }
        ASSERT_EQ(W::MaxRunLength(x), byRuns(x)) << "trial " << trial;
    }
}

TEST(Counting, CongruenceAndNmse)
{
    EXPECT_DOUBLE_EQ(W::CongruenceCoefficient({1, 2, M}, {2, 4, 5}, -1, -1, 0, 0), 1);
    EXPECT_DOUBLE_EQ(W::CongruenceCoefficient({0, 0}, {1, 2}, -1, -1, 0, 0), M);
    EXPECT_EQ(W::CongruenceCoefficient({}, {}, -1, -1, 0, 0), M);

    Series perPoint;
    EXPECT_EQ(W::Nmse({1, 2, 3}, {1, 2, 3}, perPoint, -1, -1, 0, 0), 0);
    EXPECT_EQ(perPoint, (Series{0, M, 0}));  // the observed value equal to the mean
    EXPECT_EQ(W::Nmse({4, 4, 4}, {1, 2, 3}, perPoint, -1, -1, 0, 0), -1);
    // Mean 2; numerator 1 + 0 + 1 = 2 over (1 + 0 + 1): 1.
    EXPECT_DOUBLE_EQ(W::Nmse({1, 2, 3, M}, {2, 2, 2, 5}, perPoint, -1, -1, 0, 0), 1);
    EXPECT_EQ(perPoint, (Series{1, M, 1, M}));
}

// Data near the largest and the smallest normal doubles: the squares of
// their deviations lie beyond the doubles, the means, SDs, z-scores and the
// line do not (exact values: data/extreme_magnitude_reference.txt).
TEST(Describe, DataNearTheEndsOfTheDoublesKeepTheirSpread)
{
    std::map<std::string, Series> ref;
    ForEachFixtureLine("extreme_magnitude_reference.txt",
                       [&ref](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
    for (const std::string set : {"huge", "same_sign", "tiny"}) {
        const Series& x = ref.at(set + ".x");
        const Series& y = ref.at(set + ".y");
        const Series& describe = ref.at(set + ".describe");
        const StatRecord d = W::Describe(x, -1, -1, 0, 0);
        EXPECT_NEAR(d.meanX, describe[0], 1e-14 * std::fabs(describe[0])) << set;
        EXPECT_NEAR(d.sdX, describe[1], 1e-14 * describe[1]) << set;
        const StatRecord line = W::Regress(x, y, -1, -1, 0, 0, 0, 0);
        const Series& expected = ref.at(set + ".line");
        EXPECT_NEAR(line.r, expected[0], 1e-14) << set;
        EXPECT_NEAR(line.slope, expected[1], 1e-14 * std::fabs(expected[1])) << set;
        EXPECT_NEAR(line.intercept, expected[2], 1e-13 * std::fabs(expected[2])) << set;
        Series z(x);
        EXPECT_EQ(W::ZTransform(z, -1, -1, 0, 0, 0), 1) << set;
        const Series& zExpected = ref.at(set + ".z");
        ASSERT_EQ(z.size(), zExpected.size()) << set;
        for (std::size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(z[i], zExpected[i], 1e-14) << set << ' ' << i;
    }
}

// Scaling data by a power of two is exact, and so must be every mean, SD,
// slope and r of them: the record of x 2^k is the record of x, scaled, to
// the last bit, for magnitudes from 1e-300 to 1e300.
TEST(Describe, PowerOfTwoUnitsScaleTheRecordExactly)
{
    Series x, y;
    for (int i = 0; i < 500; ++i) {
        x.push_back(1e3 + 17.3 * std::sin(0.37 * i) + 0.01 * i);
        y.push_back(-4.2 + 0.8 * x.back() + std::cos(1.3 * i));
    }
    const StatRecord base = W::Regress(x, y, -1, -1, 0, 0, 0, 0);
    for (int k : {-1020, -990, -600, -400, 400, 600, 990}) {
        Series xs(x), ys(y);
        for (std::size_t i = 0; i < x.size(); ++i) {
            xs[i] = std::ldexp(x[i], k);
            ys[i] = std::ldexp(y[i], k / 2);
        }
        const StatRecord s = W::Regress(xs, ys, -1, -1, 0, 0, 0, 0);
        EXPECT_EQ(s.meanX, std::ldexp(base.meanX, k)) << k;
        EXPECT_EQ(s.sdX, std::ldexp(base.sdX, k)) << k;
        EXPECT_EQ(s.meanY, std::ldexp(base.meanY, k / 2)) << k;
        EXPECT_EQ(s.sdY, std::ldexp(base.sdY, k / 2)) << k;
        EXPECT_EQ(s.r, base.r) << k;
        EXPECT_EQ(s.slope, std::ldexp(base.slope, k / 2 - k)) << k;
        EXPECT_EQ(s.minX, std::ldexp(base.minX, k)) << k;
        EXPECT_EQ(s.maxY, std::ldexp(base.maxY, k / 2)) << k;
    }
}

namespace {

// The record that Accumulate builds of the pairs (a, b), point by point.
StatRecord AccumulatedRecord(const Series& a, const Series& b)
{
    StatRecord s;
    for (std::size_t i = 0; i < a.size(); ++i)
        s = W::Accumulate(s, 0, a[i], b[i]);
    return s;
}

// Within 1e-13 of the value wanted: what rounding of a record carries.
bool Near(double got, double want) { return std::fabs(got - want) <= 1e-13 * std::fabs(want); }

}  // namespace

// Point by point the same: the record that Accumulate builds of x 2^k and
// y 2^(k/2), and so the r of moving windows and of runs of codes, is the
// record of x and y scaled, for magnitudes from 1e-300 to 1e300 (within
// what rounding the running sums carry; r, slope and the SDs agree within
// 1e-13). Variances beyond the doubles are infinite, the SDs are numbers.
TEST(Accumulate, PowerOfTwoUnitsScaleTheRecord)
{
    Series x, y, codes;
    for (int i = 0; i < 500; ++i) {
        x.push_back(1e3 + 17.3 * std::sin(0.37 * i) + 0.01 * i);
        y.push_back(-4.2 + 0.8 * x.back() + std::cos(1.3 * i));
        codes.push_back(i / 120);
    }
    const StatRecord base = AccumulatedRecord(x, y);
    Series baseWindows, baseRunsR, baseRunsP = y;
    ASSERT_TRUE(SampleTestKernels::MovingCorrelation(x, y, baseWindows, 2, 40));
    baseRunsR = x;
    ASSERT_TRUE(SampleTestKernels::CorrelateBySection(baseRunsR, baseRunsP, codes));
    for (int k : {-1020, -990, -600, -400, 400, 600, 990}) {
        Series xs(x), ys(y);
        for (std::size_t i = 0; i < x.size(); ++i) {
            xs[i] = std::ldexp(x[i], k);
            ys[i] = std::ldexp(y[i], k / 2);
        }
        const StatRecord s = AccumulatedRecord(xs, ys);
        EXPECT_TRUE(Near(s.meanX, std::ldexp(base.meanX, k))) << k;
        EXPECT_TRUE(Near(s.sdX, std::ldexp(base.sdX, k))) << k;
        EXPECT_TRUE(Near(s.meanY, std::ldexp(base.meanY, k / 2))) << k;
        EXPECT_TRUE(Near(s.sdY, std::ldexp(base.sdY, k / 2))) << k;
        EXPECT_TRUE(Near(s.r, base.r)) << k;
        EXPECT_TRUE(Near(s.slope, std::ldexp(base.slope, k / 2 - k))) << k;
        const double variance = std::ldexp(base.varianceX, 2 * k);
        if (std::isinf(variance))
            EXPECT_TRUE(std::isinf(s.varianceX)) << k;
        else if (variance >= 0x1p-1022)
            EXPECT_TRUE(Near(s.varianceX, variance)) << k;
        Series windows, runsR(xs), runsP(ys);
        ASSERT_TRUE(SampleTestKernels::MovingCorrelation(xs, ys, windows, 2, 40));
        ASSERT_EQ(windows.size(), baseWindows.size());
        for (std::size_t i = 0; i < windows.size(); ++i)
            EXPECT_TRUE(Near(windows[i], baseWindows[i])) << k << " window " << i;
        ASSERT_TRUE(SampleTestKernels::CorrelateBySection(runsR, runsP, codes));
        for (std::size_t i = 0; i < runsR.size(); ++i) {
            EXPECT_TRUE(Near(runsR[i], baseRunsR[i])) << k << " run r " << i;
            EXPECT_NEAR(runsP[i], baseRunsP[i], 1e-12) << k << " run p " << i;
        }
    }
}

// Values about an offset far beyond their spread keep their digits point by
// point. offset + u m, with u the unit in the last place at the offset and
// m whole numbers of a spread of about 20 (2^480 at 2^520), are exact
// doubles, and their record is the record of the m moved and scaled: SD u
// times theirs, the same r and slope, and the same r of moving windows and
// of runs of codes (within 1e-13, what rounding of the ordinary record
// carries).
TEST(Accumulate, OffsetsKeepTheDigitsOfTheData)
{
    Series codes;
    for (int i = 0; i < 300; ++i)
        codes.push_back(i / 70);
    for (const auto& [offset, spread] : {std::pair{1e8, 20.0}, {0x1p40, 20.0}, {1e15, 20.0}, {0x1p520, 0x1p480}}) {
        const double u = std::nextafter(offset, HUGE_VAL) - offset, steps = spread / u;
        Series mx, my, x, y;
        for (int i = 0; i < 300; ++i) {
            mx.push_back(std::round(steps * (0.5 + 0.45 * std::sin(0.37 * i))));
            my.push_back(std::round(steps * (0.5 + 0.3 * std::sin(0.37 * i) + 0.15 * std::cos(1.3 * i))));
            x.push_back(offset + u * mx.back());
            y.push_back(offset + u * my.back());
            ASSERT_EQ(x.back() - offset, u * mx.back());
            ASSERT_EQ(y.back() - offset, u * my.back());
        }
        const StatRecord base = AccumulatedRecord(mx, my), s = AccumulatedRecord(x, y);
        EXPECT_TRUE(Near(s.sdX, u * base.sdX)) << offset << ": " << s.sdX << " for " << u * base.sdX;
        EXPECT_TRUE(Near(s.sdY, u * base.sdY)) << offset;
        EXPECT_TRUE(Near(s.r, base.r)) << offset << ": " << s.r << " for " << base.r;
        EXPECT_TRUE(Near(s.slope, base.slope)) << offset;
        EXPECT_LE(std::fabs(s.meanX - (offset + u * base.meanX)), u) << offset;
        Series baseWindows, windows, baseRunsR(mx), baseRunsP(my), runsR(x), runsP(y);
        ASSERT_TRUE(SampleTestKernels::MovingCorrelation(mx, my, baseWindows, 2, 40));
        ASSERT_TRUE(SampleTestKernels::MovingCorrelation(x, y, windows, 2, 40));
        ASSERT_EQ(windows.size(), baseWindows.size());
        for (std::size_t i = 0; i < windows.size(); ++i)
            EXPECT_TRUE(Near(windows[i], baseWindows[i])) << offset << " window " << i;
        ASSERT_TRUE(SampleTestKernels::CorrelateBySection(baseRunsR, baseRunsP, codes));
        ASSERT_TRUE(SampleTestKernels::CorrelateBySection(runsR, runsP, codes));
        for (std::size_t i = 0; i < runsR.size(); ++i)
            EXPECT_TRUE(Near(runsR[i], baseRunsR[i])) << offset << " run r " << i;
    }
}

// A point's NMSE term (o - p)² of data times 2^k is the term of the data
// times 2^2k, or missing where that lies beyond the doubles (or where o is
// the mean). Differences of 2^-j (j = 0..40) make terms 2^(2k - 2j), exact
// powers of two on either side of the ends of the doubles.
TEST(Counting, NmseTermsAtTheEndsOfTheDoubles)
{
    Series o, p;
    for (int j = 0; j <= 40; ++j) {
        o.push_back(2 + j / 64.0);
        p.push_back(o.back() + std::ldexp(1.0, -j));
    }
    const double mean = 2 + 20 / 64.0;
    for (int k : {0, -520, -600, -1020, 520, 600, 1000}) {
        Series os(o), ps(p), terms;
        for (std::size_t i = 0; i < o.size(); ++i) {
            os[i] = std::ldexp(o[i], k);
            ps[i] = std::ldexp(p[i], k);
        }
        W::Nmse(os, ps, terms, -1, -1, 0, 0);
        ASSERT_EQ(terms.size(), o.size()) << k;
        for (int j = 0; j <= 40; ++j) {
            const double exact = std::ldexp(1.0, 2 * k - 2 * j);
            const double expected = o[j] == mean || exact == 0 || std::isinf(exact) ? M : exact;
            EXPECT_EQ(terms[j], expected) << "k " << k << ", j " << j;
        }
    }
}

// Values worked out from data are all taken, whichever value they land on.
TEST(Describe, EveryValueTakenWhereAValueMayLandOnTheMissingCode)
{
    const double values[] = {M, 1, -1, 3};
    const StatRecord every = DescriptiveStatisticsKernels::DescribeEvery(values, 4);
    EXPECT_EQ(every.n, 4);
    EXPECT_DOUBLE_EQ(every.meanX, (M + 3) / 4);
    const StatRecord pairs = DescriptiveStatisticsKernels::RegressEvery(values, values + 1, 3);
    EXPECT_EQ(pairs.n, 3);
    EXPECT_EQ(W::Describe(Series(values, values + 4), -1, -1, 0, 0).n, 3);
}

// The congruence coefficient and the NMSE are the same in any units: in
// powers of two from 1e-300 to 1e300 they keep their value within 1e-14.
TEST(Counting, CongruenceAndNmseInPowerOfTwoUnits)
{
    Series x, y;
    for (int i = 0; i < 200; ++i) {
        x.push_back(3 + std::sin(0.37 * i));
        y.push_back(1 + 0.8 * x.back() + 0.3 * std::cos(1.3 * i));
    }
    Series perPoint;
    const double congruence = W::CongruenceCoefficient(x, y, -1, -1, 0, 0);
    const double nmse = W::Nmse(x, y, perPoint, -1, -1, 0, 0);
    for (int k : {-1020, -990, -600, -400, 400, 600, 990}) {
        Series xs(x), ys(y), yk(y);
        for (std::size_t i = 0; i < x.size(); ++i) {
            xs[i] = std::ldexp(x[i], k);
            ys[i] = std::ldexp(y[i], k / 2);
            yk[i] = std::ldexp(y[i], k);
        }
        EXPECT_NEAR(W::CongruenceCoefficient(xs, ys, -1, -1, 0, 0), congruence, 1e-14) << k;
        EXPECT_NEAR(W::Nmse(xs, yk, perPoint, -1, -1, 0, 0), nmse, 1e-14 * nmse) << k;
    }
}
