/*
 * Checks the pointwise dimension from the counting of distances up to the summary.
 * CountPointDistances is compared with a plain double loop, CalculatePointwiseD2 is run on ramps
 * and Henon series whose dimension is known or bounded, and PointScalingSlope is given slopes by
 * hand. The scaling regions passed to a run are indexed by embedding dimension, so they hold one
 * entry more than the last dimension. Both calculations also write results back into the settings
 * they are given, which the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dimension/correlation_pairs.h"
#include "dimension/pointwise_dimension.h"
#include "dimension_series.h"
#include "pair_loop_levels.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "sheet/column_store.h"

namespace {

// Ramp runs over dimensions 2 to 6 with one fixed scaling region and no pooling of points. The
// region suits a ramp of thousands of values; the test with the short ramp sets its own limits
// after this call.
D2Settings RampSettings()
{
    D2Settings s = dimtest::Plain(2, 6);
    s.fixedScalingRegion = 1;
    // Distances far above the ramp's step, where its counts grow like 2l.
    s.logLMin = std::log(100.0);
    s.logLMax = std::log(400.0);
    s.minCorrInScaling = 0.8;
    s.focusPoints = 1;
    return s;
}

}  // namespace

// Each point's counters against a direct loop over its compared vectors,
// with spacing and Theiler window, on one thread and on all workers, on
// every level of vector units the processor has.
TEST(PointwiseCounts, MatchDirectCountOnEveryThreadCount)
{
    const Series x = dimtest::Henon(4000);  // enough pairs for the worker threads
    PairGeometry g;
    g.dimension = 3;
    g.delay = 2;
    g.spacing = 2;
    g.theilerWindow = 5;
    g.vectorCount = static_cast<std::size_t>(DelayVectorCount(x.size(), 3, 2, 2));
    const int classes = 22;
    // Maps a squared sum to one of 22 classes: 0 to 20 in steps of 0.04, and 21 for distances
    // above 0.8. A distance of 0.5 gives 0.5 / 0.04 = 12.5 and so class 12; the minimum keeps a
    // distance of 0.8 itself within class 20. The negated comparison also sends a NaN to class 21,
    // before it could be converted to an integer.
    auto rule = [](double q) {
        if (q == 0)
            return 0;
        const double d = PairDistance(q, 3);
        if (!(std::log(d) <= std::log(0.8)))
            return 21;
        return std::min(20, static_cast<int>(std::floor(d / 0.04)));
    };
    // The bounds are the smallest and the largest positive double, so the table has to reproduce
    // the rule over the whole range.
    const DistanceClasses table(rule, classes, 4.9406564584124654e-324, 1.7976931348623157e308);
    // Rounds up, since start 0 counts too: 5 vectors with spacing 2 have the starts 0, 2 and 4,
    // which is 3 points.
    const std::size_t points = (g.vectorCount + 1) / 2;
    // Each point's row is longer than its counters by the spare slots. Both the buffer size and
    // the row offsets below must use this stride.
    const int stride = classes + DistanceClasses::kSpareSlots;
    dimtest::OnEveryPairLoopLevel([&] {
        std::vector<std::uint32_t> one(points * stride), many(points * stride);
        PairPassControl serial;
        serial.parallel = false;
        ASSERT_TRUE(CountPointDistances(x.data(), x.size(), g, table, 0, points, one.data(), stride, serial));
        ASSERT_TRUE(CountPointDistances(x.data(), x.size(), g, table, 0, points, many.data(), stride, {}));
        for (std::size_t p = 0; p < points; ++p) {
            std::vector<std::uint32_t> direct(classes, 0);
            // With spacing 2, point p stands for the vector that starts at position 2p of the
            // series.
            const std::size_t h = p * 2;
            for (std::size_t j = 0; j < g.vectorCount; j += 2) {
                // The window is measured in series positions, not in points: starts 2 or 4 away
                // are left out, and 6 away is the nearest one compared.
                if (j == h || (j > h ? j - h : h - j) < 5)
                    continue;
                double q = 0;
                for (int k = 0; k < 3; ++k) {
                    // Delay 2 puts the three components at h, h + 2 and h + 4.
                    const double d = x[h + 2 * k] - x[j + 2 * k];
                    q += d * d;
                }
                ++direct[rule(q)];
            }
            // Cuts off the spare slots, whose contents are not compared.
            const auto row = [&](const std::vector<std::uint32_t>& rows) {
                return std::vector<std::uint32_t>(rows.begin() + p * stride, rows.begin() + p * stride + classes);
            };
            ASSERT_EQ(row(one), direct) << p;
            ASSERT_EQ(row(many), direct) << p;
            // The rule puts each compared vector in exactly one class, so the counters must add up
            // to the number ComparedVectorCount gives for this start.
            std::uint64_t sum = 0;
            for (auto c : direct)
                sum += c;
            EXPECT_EQ(ComparedVectorCount(g, h), sum);
        }
    });
}

// A ramp is a line: every point's dimension is 1, so the median is 1.00.
TEST(PointwiseDimension, RampHasDimensionOne)
{
    Series ramp;
    for (int i = 0; i < 4000; ++i)
        ramp.push_back(i);
    D2Settings s = RampSettings();
    std::vector<double> low(7, s.logLMin), high(7, s.logLMax);
    ColumnStore store;
    TOutput out;
    const PointwiseSummary r = CalculatePointwiseD2(ramp, s, low, high, 7, &out, &store, 0);
    ASSERT_TRUE(r.completed);
    EXPECT_NEAR(r.medianD2, 1.0, 0.005) << "with ln(kR) it is 0.987";
    // A vector of the last dimension, 6, reaches 5 values past its start, so 4000 values leave
    // 3995 points.
    EXPECT_EQ(r.points, static_cast<int>(ramp.size()) - 5);
    EXPECT_STREQ(store.GetColumnName(1), "P-D2");
    EXPECT_STREQ(store.GetColumnName(2), "P-K2(e)");
    EXPECT_STREQ(store.GetColumnName(3), "P-K2(2)");
    EXPECT_EQ(store.GetColumnLength(1), r.points);
    EXPECT_NE(out.Text().find("Over all"), std::string::npos);
}

// Pooled focus points give fewer points; the last dimension sets the count.
TEST(PointwiseDimension, FocusPointsPoolNeighbours)
{
    const Series x = dimtest::Henon(600);
    for (int focus : {1, 3}) {
        D2Settings s = dimtest::Plain(2, 4);
        s.fixedScalingRegion = 1;
        s.logLMin = -3.5;
        s.logLMax = -1.0;
        s.focusPoints = focus;
        std::vector<double> low(5, -3.5), high(5, -1.0);
        const PointwiseSummary r = CalculatePointwiseD2(x, s, low, high, 5, nullptr, nullptr, 0);
        // Dimension 4 leaves 597 vectors of 600 values. Pooling 3 neighbours takes off 2 more,
        // giving 595 points.
        EXPECT_EQ(r.points, 600 - 3 - (focus - 1)) << focus;
        EXPECT_GT(r.medianD2, 0.9);
        EXPECT_LT(r.medianD2, 1.5);
    }
}

// Without a fixed region the run needs a region for every dimension.
TEST(PointwiseDimension, NeedsTheRegionsOfAD2Run)
{
    const Series x = dimtest::Henon(300);
    D2Settings s = dimtest::Plain(2, 5);
    s.meanRegionForKq7 = 0;
    TOutput out;
    const PointwiseSummary r = CalculatePointwiseD2(x, s, {}, {}, 0, &out, nullptr, 0);
    EXPECT_FALSE(r.completed);
    // The run must end before it writes any "Dim" text to the report.
    EXPECT_EQ(out.Text().find("Dim"), std::string::npos);
    // With the mean region the union of the recorded regions is used and shown.
    D2Settings mean = dimtest::Plain(2, 3);
    mean.meanRegionForKq7 = 1;
    // Entries 0 and 1 have no region and must not enter the union. Dimension 2 gives -3.0 to -1.2
    // and dimension 3 gives -3.4 to -1.0, so the union runs from -3.4 to -1.0.
    std::vector<double> low = {kNoRegion, kNoRegion, -3.0, -3.4}, high = {kNoRegion, kNoRegion, -1.2, -1.0};
    const PointwiseSummary u = CalculatePointwiseD2(x, mean, low, high, 4, nullptr, nullptr, 0);
    EXPECT_TRUE(u.completed);
    // The call turns the settings into a fixed-region run and leaves the union in them, so a
    // caller that reuses the settings gets these values.
    EXPECT_EQ(mean.fixedScalingRegion, 1);
    EXPECT_EQ(mean.logLMin, -3.4);
    EXPECT_EQ(mean.logLMax, -1.0);
}

TEST(PointwiseDimension, SaveCorrelationIntegralColumn)
{
    Series ramp;
    for (int i = 0; i < 400; ++i)
        ramp.push_back(i);
    D2Settings s = RampSettings();
    // Short distances, where the ramp's integer steps raise its slope a little above 1.
    s.logLMin = std::log(4.0);
    s.logLMax = std::log(60.0);
    s.saveCorrIntegral = 1;
    s.logLForK2 = std::log(10.0);
    std::vector<double> low(7, s.logLMin), high(7, s.logLMax);
    ColumnStore store;
    TOutput out;
    CalculatePointwiseD2(ramp, s, low, high, 7, &out, &store, 0);
    // Median a little above 1: best = floor(2 median + 1) + 1 = 4, which the run has.
    EXPECT_NE(out.Text().find("Best embeding may be 4"), std::string::npos);
    EXPECT_NE(out.Text().find("We have data for this embeding!"), std::string::npos);
    EXPECT_STREQ(store.GetColumnName(4), "C(r)");
    // The column's length follows the best dimension, not the last one: 400 - 3 = 397 for
    // dimension 4. A median just below 1, such as 0.99, would give floor(2.98) + 1 = 3 and a
    // different length.
    EXPECT_EQ(store.GetColumnLength(4), 400 - 3 * 1);
}

TEST(PointScalingSlope, RangesOfSettledSlopes)
{
    struct Case {
        const char* what;
        int first, last;
        std::vector<double> values;  // indexed from `first`
        double d2;                   // kMissingValue when none
        // First and last dimension averaged, both included. They are 0 when no slope results, and
        // also when only one dimension was run.
        int rangeStart, rangeEnd;
    };
    // In "rising head left out" the slopes of dimensions 4 to 9 add up to 11.54 over 6 values, so
    // the 1.5 still counts while 0.2 and 0.8 do not. In "rising tail cut" dimensions 2 to 5 give
    // 4.03 / 4 = 1.0075.
    const Case cases[] = {
        {"one dimension", 4, 4, {1.3}, 1.3, 0, 0},
        {"one invalid", 4, 4, {-1}, kMissingValue, 0, 0},
        {"two valid", 2, 3, {1.0, 1.4}, 1.2, 2, 3},
        {"two, one valid", 2, 3, {-1, 1.4}, 1.4, 3, 3},
        {"flat", 2, 6, {1.2, 1.2, 1.2, 1.2, 1.2}, 1.2, 2, 6},
        {"levelled", 2, 6, {1.0, 1.05, 1.1, 1.12, 1.1}, 1.074, 2, 6},
        {"rising head left out", 2, 9, {0.2, 0.8, 1.5, 2.0, 2.01, 2.0, 2.02, 2.01}, 11.54 / 6, 4, 9},
        {"rising tail cut", 2, 7, {1.0, 1.01, 1.0, 1.02, 2.2, 3.0}, 1.0075, 2, 5},
        {"one valid of three", 2, 4, {-1, 1.1, -1}, kMissingValue, 0, 0},
        {"never settles", 2, 6, {1, 2, 3, 4, 5}, kMissingValue, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D2Settings s = dimtest::Plain(c.first, c.last);
        // Slots are addressed by dimension, so those below the first one exist but keep -1, the
        // mark of an invalid slope.
        std::vector<double> values(c.last + 1, -1.0);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            values[c.first + i] = c.values[i];
        const double d2 = PointScalingSlope(s, values, c.first, c.last);
        EXPECT_NEAR(d2, c.d2, 1e-9);
        EXPECT_EQ(s.slopeRangeStart, c.rangeStart);
        EXPECT_EQ(s.slopeRangeEnd, c.rangeEnd);
    }
}
