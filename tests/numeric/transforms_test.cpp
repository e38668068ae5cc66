/*
 * Checks the column transforms of TDataVerwaltenNew, first on short series whose results can be
 * worked out by hand, then on generated ones. The hand-worked tests compare values directly or
 * within a small tolerance, while ranking and splitting are also held bit for bit against slower
 * reference computations. Those references use the class's own description, percentile and sort,
 * so an error shared by both sides does not show there; the hand-worked tables cover that.
 * TrickySeries feeds both cross-checks and SameBits judges them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/random_source.h"

namespace {
// The missing code is an ordinary number that equals itself. The EXPECT_EQ checks against M rely
// on this and would fail if it were a NaN.
constexpr double M = kMissingValue;
using T = TDataVerwaltenNew;
}  // namespace

TEST(RankOrder, TiesShareTheMeanRankAndMissingValuesTakeNoRank)
{
    // Ranks count from 1 over the valid values only. In the first row the two 20s take places 3
    // and 4 and share 3.5; in the last the three 3s take places 3 to 5 and share 4.
    const std::vector<std::pair<Series, Series>> table = {
        {{10, 20, 20, 5}, {2, 3.5, 3.5, 1}},
        {{4, M, 4}, {1.5, M, 1.5}},
        {{1, M, 20000}, {1, M, 2}},
        {{M, M}, {M, M}},
        {{}, {}},
        {{3, 3, 3, 1, M, 2}, {4, 4, 4, 1, M, 2}},
    };
    // The pair is bound by value because RankOrder overwrites its argument and the table is const.
    for (auto [series, expected] : table) {
        T::RankOrder(series);
        EXPECT_EQ(series, expected);
    }
}

TEST(Detrend, RemovesTheLineOfTheValidValuesAndKeepsGaps)
{
    // The gap keeps its place on the x axis: 7 fits the line only at index 3. If the gap were
    // closed up, the residuals would not be 0.
    Series s = {1, 3, M, 7, 9};  // on the line 1 + 2i
    T::Detrend(s);
    EXPECT_NEAR(s[0], 0, 1e-12);
    EXPECT_NEAR(s[1], 0, 1e-12);
    EXPECT_EQ(s[2], M);
    EXPECT_NEAR(s[3], 0, 1e-12);
    EXPECT_NEAR(s[4], 0, 1e-12);
    Series bent = {0, 1, 0, 1};
    T::Detrend(bent);
    EXPECT_NEAR(bent[0], -0.2, 1e-12);  // line 0.2 + 0.2i
    EXPECT_NEAR(bent[3], 0.2, 1e-12);
    // A series without slope comes back as it was, not as zeros.
    Series constant = {4, 4, 4};
    T::Detrend(constant);
    EXPECT_EQ(constant, (Series{4, 4, 4}));
}

TEST(SeasonalAdjust, SubtractsSeasonMeansOfValidValues)
{
    // The value 8 under code 13 is expected to become 0, neither kept nor marked missing.
    const Series codes = {1, 2, 1, 2, 1, 2, 13};
    Series s = {1, 10, 3, M, 5, 20, 8};
    T::SeasonalAdjust(codes, s);
    // Season 1 mean 3, season 2 mean 15 over its valid values; code 13 has no season.
    const Series expected = {-2, -5, 0, M, 2, 5, 0};
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i], expected[i], 1e-12) << i;
}

TEST(ColumnTransforms, LogarithmsPowersAndFisherZGiveMissingWhereUndefined)
{
    Series logs = {100, 0, -5, M};
    T::Log10(logs);
    EXPECT_EQ(logs, (Series{2, M, M, M}));
    Series ln = {std::exp(1.0), 0};
    T::Ln(ln);
    EXPECT_DOUBLE_EQ(ln[0], 1.0);
    EXPECT_EQ(ln[1], M);

    Series r;
    // Exponents -2 and -1 are codes, not powers: -2 gives the reciprocal (2 becomes 0.5, not 0.25)
    // and -1 the natural logarithm. The pair -1, -1 after the exponent takes the whole column.
    T::PowerTransform({0, 2, -3, M}, r, -2, -1, -1, 0, 0);
    EXPECT_EQ(r, (Series{M, 0.5, -1.0 / 3, M}));
    T::PowerTransform({0, std::exp(2.0), -1}, r, -1, -1, -1, 0, 0);
    EXPECT_EQ(r[0], M);
    EXPECT_DOUBLE_EQ(r[1], 2.0);
    EXPECT_EQ(r[2], M);
    T::PowerTransform({0, 2, -3}, r, 3, -1, -1, 0, 0);
    EXPECT_EQ(r, (Series{0, 8, -27}));
    // The range 0 to 3 leaves out its end, so 7 is not read and three results come back. The skip
    // value 9 gives a missing value, not 3.
    T::SquareRoot({4, -1, 9, 7}, r, 0, 3, 1, 9);
    EXPECT_EQ(r, (Series{2, M, M}));

    // The transform is 0.5 * ln((1 + r) / (1 - r)), defined only strictly between -1 and 1; 0.5
    // gives 0.5 * ln 3.
    Series z = {1, -1, 1.5, 0.5, M};
    T::FisherZTransform(z, -1, -1, 0, 0);
    EXPECT_EQ(z[0], M);
    EXPECT_EQ(z[1], M);
    EXPECT_EQ(z[2], M);
    EXPECT_NEAR(z[3], 0.5 * std::log(3.0), 1e-12);
    EXPECT_EQ(z[4], M);
    T::InverseFisherZTransform(z, -1, -1, 0, 0);
    EXPECT_NEAR(z[3], 0.5, 1e-12);
}

TEST(Returns, DifferencesRatesAndLogReturnsWithZeroDivisors)
{
    struct Row {
        Series in;
        int type, skipFlag;
        Series expected;
    };
    // Each result stands at the earlier value of its pair, so the last place is missing and the
    // length stays. Type 0 is the difference, 1 the difference divided by the earlier value (2 to
    // 4 gives 1), 2 the logarithm of the ratio.
    const Row rows[] = {
        {{1, 4, 2}, 0, 0, {3, -2, M}},
        {{0, 5}, 1, 0, {M, M}},
        {{2, 4, M, 1}, 1, 0, {1, M, M, M}},
        {{2, 0, 3}, 2, 0, {M, M, M}},
        {{2, -2, 3}, 2, 0, {M, M, M}},
        {{0, 5, 6}, 1, 1, {0, 0.2, M}},  // the skip value 0 marks the pair
        {{7}, 0, 0, {M}},
        {{}, 0, 0, {}},
    };
    for (const Row& r : rows) {
        Series s = r.in;
        T::Returns(s, -1, -1, r.skipFlag, 0.0, r.type);
        // A wrong length must end the test here, as the loop below indexes both series by the
        // length of one.
        ASSERT_EQ(s.size(), r.expected.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            EXPECT_NEAR(s[i], r.expected[i], 1e-12) << "type " << r.type << " i " << i;
    }
    Series logReturn = {1, std::exp(0.5)};
    T::Returns(logReturn, -1, -1, 0, 0, 2);
    EXPECT_NEAR(logReturn[0], 0.5, 1e-12);
}

TEST(ZTransform, StandardisesCentresAndFlagsZeroSpread)
{
    // The spread divides by n - 1: for 1, 2, 3 it is exactly 1, so the results are whole numbers.
    // The return value is 0 when the divisor is 0, as for the constant series below.
    Series s = {1, 2, 3, M};
    EXPECT_EQ(T::ZTransform(s, -1, -1, 0, 0, 0), 1);
    EXPECT_EQ(s, (Series{-1, 0, 1, M}));
    Series c = {5, 5, 5};
    EXPECT_EQ(T::ZTransform(c, -1, -1, 0, 0, 0), 0);
    EXPECT_EQ(c, (Series{0, 0, 0}));
    Series centred = {2, 4, 9};
    T::ZTransform(centred, 0, 2, 0, 0, 1);  // first two only
    EXPECT_EQ(centred, (Series{-1, 1, 9}));
    // An empty range changes nothing; centring divides by 1, which is never 0.
    Series none = {1, 2};
    EXPECT_EQ(T::ZTransform(none, 1, 1, 0, 0, 1), 1);
    EXPECT_EQ(T::ZTransform(none, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(none, (Series{1, 2}));
    Series empty;
    EXPECT_EQ(T::ZTransform(empty, -1, -1, 0, 0, 1), 1);
}

TEST(ColumnTransforms, RescalingRoundingAndClasses)
{
    // The skip value 0 counts neither as minimum nor as result: 2 is the minimum, 4 becomes (4 -
    // 2) / (6 - 2) = 0.5, and the 0 itself turns missing.
    Series n = {2, 4, M, 6, 0};
    T::Normalize(n, 0, 1, 1, 0);
    EXPECT_EQ(n, (Series{0, 0.5, M, 1, M}));
    Series q = {0, 1, 2, 3};
    T::QuantizeDigits(q, 1, 0, 0);
    EXPECT_EQ(q, (Series{0, 3, 6, 9}));
    // Doubles of this size lie 2 apart, so sixteen nines cannot be stored and the expected maximum
    // is the neighbour below. Seventeen digits are refused and the series stays as it is.
    Series wide = {0, 1}, tooWide = {0.5, 1};
    T::QuantizeDigits(wide, 16, 0, 0);
    T::QuantizeDigits(tooWide, 17, 0, 0);
    EXPECT_EQ(wide, (Series{0, 9999999999999998.0}));
    EXPECT_EQ(tooWide, (Series{0.5, 1}));
    // Halves go up, not away from zero: -1.5 becomes -1, where std::round would give -2.
    Series rounded = {1.5, -1.5, 2.49, M};
    T::RoundValues(rounded, 0, 0);
    EXPECT_EQ(rounded, (Series{2, -1, 2, M}));
    // The class width is 4 / 4 = 1. The maximum would fall into a fifth class and is held in the
    // fourth.
    Series cat = {0, 1, 2, 3, 4};
    T::CategorizeEqualWidth(cat, 4);
    EXPECT_EQ(cat, (Series{1, 2, 3, 4, 4}));
    Series cat2 = {0, 0.3, 4};
    T::CategorizeEqualWidth(cat2, 4);
    EXPECT_EQ(cat2, (Series{1, 1, 4}));
    Series syntax = {0, 0.3, 4};
    // The string goes in as the variable's name and comes out as the syntax text. The classes
    // differ from those above: 0.3 gives 1.3 and lands in class 2, not 1.
    std::string text = "age";
    T::WriteIntervalSyntax(syntax, 4, text);
    EXPECT_EQ(syntax, (Series{1, 2, 4}));
    EXPECT_EQ(text,
              "compute Page= (((age-0.000000)/1.000000)+1) .\r\nEXECUTE .\r\nIF(Page>4) Page=4 .\r\nEXECUTE .\r\n"
              "IF(Page<1.0) Page=1.0 .\r\nEXECUTE .\r\n");
    Series dich = {1, 5, M, 0};
    T::Dichotomize(dich, 2, 1, 0);
    EXPECT_EQ(dich, (Series{0, 1, M, M}));
    // A missing value adds nothing but still gets a result, the running total so far.
    Series sums, products;
    T::CumulativeSum({1, M, 2, 3}, sums);
    T::CumulativeProduct({2, M, 3}, products);
    EXPECT_EQ(sums, (Series{1, 1, 3, 6}));
    EXPECT_EQ(products, (Series{2, 2, 6}));
}

TEST(SplitByProportion, BoundsGoUpOrStayLow)
{
    const Series source = {1, 2, 3, 4, 5, 6, 7, M};
    Series lt, le;
    T::SplitByProportionLt(source, lt, 2, 0, 0, 0);
    T::SplitByProportionLe(source, le, 2, 0, 0, 0);
    // The 50th percentile of 1..7 is 5, the bound between the two groups.
    EXPECT_EQ(lt, (Series{0, 0, 0, 0, 1, 1, 1, M}));
    EXPECT_EQ(le, (Series{0, 0, 0, 0, 0, 1, 1, M}));
    // More than 100 groups leave the output untouched, while a source without spread empties it.
    Series untouched = {9};
    T::SplitByProportionLt(source, untouched, 101, 0, 0, 0);
    EXPECT_EQ(untouched, (Series{9}));
    T::SplitByProportionLt({3, 3, 3}, untouched, 2, 0, 0, 0);
    EXPECT_TRUE(untouched.empty());
    Series centiles;
    Series twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(i);
    // A value on a bound stays in the lower class: 7 still has code 1 and 16 code 3. Nothing
    // exceeds 21, so code 5 does not occur.
    T::CentileClasses(twenty, centiles, 0, 0, 0);
    ASSERT_EQ(centiles.size(), 20u);
    // Bounds 2.5, 7, 11.5, 16 and 21 (the 95th percentile would need a 21st value).
    EXPECT_EQ(centiles, (Series{0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4}));
}

namespace {

// Data where orders are easily got wrong: ties, +0 with -0, the missing code,
// values near the limits, and a skip value.
std::vector<Series> TrickySeries()
{
    std::vector<Series> all;
    // The fixed start value repeats the same data at each run.
    std::uint32_t state = 99;
    auto draw = [&state] {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short periods (the last one just
        // alternates), so they are dropped; 24 bits remain.
        return state >> 8;
    };
    for (std::size_t n : {3u, 7u, 40u, 1000u, 20011u}) {
        Series ties(n), zeros(n), wide(n);
        for (std::size_t i = 0; i < n; ++i) {
            ties[i] = i % 13 == 5 ? M : static_cast<double>(draw() % 17);
            zeros[i] = draw() % 3 == 0 ? (draw() % 2 ? 0.0 : -0.0) : static_cast<double>(draw() % 5) - 2.0;
            wide[i] = std::ldexp(static_cast<double>(draw()) - 8e6, static_cast<int>(draw() % 400) - 200);
        }
        all.insert(all.end(), {ties, zeros, wide});
    }
    all.push_back(Series(50, 4.0));
    return all;
}

bool SameBits(const Series& a, const Series& b)
{
    // Comparing bytes tells +0 from -0 and lets equal NaN patterns match, neither of which ==
    // does. Empty series are settled first, since their data() may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The splits by their definition: each bound the workspace's percentile of
// the taken values, the codes set group after group.
Series SplitByPercentiles(const Series& source, const std::vector<double>& levels, int firstCode, int skipFlag,
                          double skipValue, bool le)
{
    const StatRecord rec = T::Describe(source, -1, -1, skipFlag, skipValue);
    if (rec.minX == rec.maxX || source.size() < 3)
        return {};
    Series result(source.size(), M);
    // With le a group is open below, so the first bound lies 1 under the minimum: for 1..7 it is
    // 0, and the value 1 falls into the first group.
    double lower = le ? rec.minX - 1.0 : rec.minX;
    for (std::size_t j = 0; j <= levels.size(); ++j) {
        double upper = rec.maxX + 1.0;
        if (j < levels.size()) {
            upper = T::Percentile(source, levels[j], skipFlag, skipValue);
            if (IsMissing(upper))
                upper = rec.maxX + 1.0;
        }
        for (std::size_t i = 0; i < source.size(); ++i) {
            const double x = source[i];
            // The skip value is not tested here: it is passed on for the bounds, but an element
            // equal to it gets a code like its neighbours.
            if (!IsMissing(x) && (le ? (lower < x && x <= upper) : (lower <= x && x < upper)))
                result[i] = firstCode + static_cast<double>(j);
        }
        // Where ties make two percentiles equal, the group between them is empty and its code goes
        // unused.
        lower = upper;
    }
    return result;
}

}  // namespace

// The splits and the centile classes take all their bounds from one sort of
// the values; they are the same, bit for bit, as bounds found one by one by
// the workspace's percentile.
TEST(SplitByProportion, OneSortGivesTheBoundsOfTheirDefinition)
{
    for (const Series& source : TrickySeries()) {
        for (const auto& [skipFlag, skipValue] : {std::pair{0, 0.0}, std::pair{1, 3.0}}) {
            SCOPED_TRACE(std::to_string(source.size()) + " values, skip " + std::to_string(skipFlag));
            for (int groups : {2, 3, 7, 11, 20, 40, 100}) {
                std::vector<double> levels;
                // The level is j times the rounded quotient; j * 100.0 / groups can differ in the
                // last bit and might pick another bound.
                for (int j = 1; j < groups; ++j)
                    levels.push_back(j * (100.0 / groups));
                Series lt, le;
                T::SplitByProportionLt(source, lt, groups, 1, skipFlag, skipValue);
                T::SplitByProportionLe(source, le, groups, 1, skipFlag, skipValue);
                EXPECT_TRUE(SameBits(lt, SplitByPercentiles(source, levels, 1, skipFlag, skipValue, false))) << groups;
                EXPECT_TRUE(SameBits(le, SplitByPercentiles(source, levels, 1, skipFlag, skipValue, true))) << groups;
            }
            Series centiles;
            T::CentileClasses(source, centiles, 0, skipFlag, skipValue);
            EXPECT_TRUE(SameBits(centiles,
                                 SplitByPercentiles(source, {5.0, 27.5, 50.0, 72.5, 95.0}, 0, skipFlag, skipValue, true)));
        }
    }
}

// Ranks from one radix order of the values are those of the sort with the
// positions as companions, bit for bit, ties and zeros of both signs included;
// a NaN among the values still takes the sort's way.
TEST(RankOrder, RadixOrderGivesTheRanksOfTheCompanionSort)
{
    std::vector<Series> all = TrickySeries();
    // Index 1 is the three-value series of signed zeros, by the order in which TrickySeries adds
    // them; the write to index 2 needs that length.
    Series withNaN = all[1];
    withNaN[2] = std::numeric_limits<double>::quiet_NaN();
    all.push_back(withNaN);
    for (const Series& source : all) {
        SCOPED_TRACE(source.size());
        Series values, positions, expected = source;
        for (std::size_t i = 0; i < source.size(); ++i)
            if (!IsMissing(source[i])) {
                values.push_back(source[i]);
                positions.push_back(static_cast<double>(i));
            }
        T::SortWithCompanions(values, positions, positions, 1);
        for (std::size_t p = 0; p < values.size();) {
            std::size_t q = p;
            // +0 equals -0, so both join one tie, while a NaN equals nothing and stands alone.
            while (q + 1 < values.size() && values[q + 1] == values[p])
                ++q;
            // Sorted places p to q hold ranks p + 1 to q + 1, whose mean is (p + q + 2) / 2:
            // places 2 and 3 give 3.5.
            for (std::size_t i = p; i <= q; ++i)
                expected[static_cast<std::size_t>(positions[i])] = 0.5 * static_cast<double>(p + q + 2);
            p = q + 1;
        }
        Series ranks = source;
        T::RankOrder(ranks);
        EXPECT_TRUE(SameBits(ranks, expected));
    }
}

TEST(SineSeries, LengthFollowsTheSummedSteps)
{
    Series s;
    T::SineSeries(10, 2, 1000, s);
    // The count is no plain n - 100: 1000 gives 901 values, but 200 gives 100.
    EXPECT_EQ(s.size(), 901u);
    EXPECT_NEAR(s[25], 2 * std::sin(6.283185308 * 1.25), 1e-9);
    T::SineSeries(10, 2, 200, s);
    EXPECT_EQ(s.size(), 100u);
    T::SineSeries(10, 2, 99, s);
    EXPECT_TRUE(s.empty());
}

TEST(ColumnTransforms, HingesAndSmallHelpers)
{
    // Of seven valid values the middle one, 4, belongs to the lower half only.
    const Series s = {1, 2, 3, 4, 5, 6, 7, M};
    EXPECT_EQ(T::LowerHinge(s, 0, 0, 1, -1), 2.5);  // median of 1..4
    EXPECT_EQ(T::UpperHinge(s, 0, 0, 1, -1), 6.0);  // median of 5..7
    EXPECT_EQ(T::PairScore(2, 1), 1.0);
    // A difference of 0.000001 still counts as a tie.
    EXPECT_EQ(T::PairScore(1, 1.000001), 0.5);
    EXPECT_EQ(T::PairScore(1, 2), 0.0);
    SeedRandom(7);
    for (int i = 0; i < 50; ++i) {
        const int v = T::RandomInteger(3, 5);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 5);
        EXPECT_EQ(T::RandomDecision(1.0), 1);
        EXPECT_EQ(T::RandomDecision(0.0), 0);
    }
}
