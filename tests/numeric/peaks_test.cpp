#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"

namespace {

using W = TDataVerwaltenNew;

Series Spikes(size_t n, const std::vector<std::pair<size_t, double>>& spikes)
{
    Series x(n, 0.0);
    for (auto [at, height] : spikes)
        x[at] = height;
    return x;
}

std::vector<size_t> Marks(Series x, int mode = 1)
{
    Series result;
    W::DetectPeaks(x, result, mode);
    std::vector<size_t> at;
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == 1)
            at.push_back(i);
    return at;
}

}  // namespace

TEST(Peaks, CloseMarksMerge)
{
    using V = std::vector<size_t>;
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}})), V({100}));
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}, {102, 10}})), V({101}));
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}, {103, 10}})), V({101}));
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}, {104, 10}})), V({102}));
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}, {106, 10}})), V({103}));
    // The last two samples are never marked.
    EXPECT_EQ(Marks(Spikes(300, {{100, 10}, {298, 10}})), V({100}));
}

TEST(Peaks, GapsAreNeverPeaks)
{
    using V = std::vector<size_t>;
    Series x = Spikes(400, {{50, 10}, {260, 10}});
    x[150] = kMissingValue;  // inside a stretch long enough to get a mark added
    x[151] = 1;
    EXPECT_EQ(Marks(x), V({50, 151, 260}));
}

TEST(Peaks, SpacingRules)
{
    using V = std::vector<size_t>;
    // 35 samples apart: the smaller peak goes; on equal heights the earlier.
    // (Short series, so that no stretch left by a removal is long enough to
    // have the removed peak marked again.)
    EXPECT_EQ(Marks(Spikes(180, {{60, 10}, {95, 8}})), V({60}));
    EXPECT_EQ(Marks(Spikes(180, {{60, 8}, {95, 10}})), V({95}));
    EXPECT_EQ(Marks(Spikes(180, {{60, 10}, {95, 10}})), V({95}));
    // A stretch of 209 samples gets a mark at its largest positive z value,
    // which lies below the threshold.
    EXPECT_EQ(Marks(Spikes(400, {{50, 10}, {150, 1}, {140, 0.5}, {260, 10}})), V({50, 150, 260}));
}

TEST(Peaks, IntervalValuesAndCounts)
{
    Series x = Spikes(100, {{10, 10}, {60, 10}});
    Series result;
    W::DetectPeaks(x, result, 4);
    ASSERT_EQ(result.size(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(result[i], i <= 10 ? 10 : (i <= 60 ? 49 : 0)) << i;
    EXPECT_NEAR(W::Describe(x, -1, -1, 0, 0).meanX, 0.0, 1e-12);  // z-transformed in place

    // Mode 3: peaks per window of 2560 samples.
    Series train(3000, 0.0);
    for (size_t at = 40; at < 2990; at += 80)
        train[at] = 10;
    W::DetectPeaks(train, result, 3);
    ASSERT_EQ(result.size(), 441u);
    EXPECT_EQ(result[0], 32);   // 40, 120, ..., 2520
    EXPECT_EQ(result[440], 32); // 440 .. 2999: 440, ..., 2920

    // Constant and empty series give nothing.
    Series flat(50, 2.0), none;
    W::DetectPeaks(flat, result, 1);
    EXPECT_TRUE(result.empty());
    W::DetectPeaks(none, result, 4);
    EXPECT_TRUE(result.empty());
}

TEST(Peaks, CombinedIntervalSeries)
{
    // A regular train: the peaks of the differences lie one sample earlier.
    Series train(1000, 0.0);
    for (size_t at = 30; at < 990; at += 100)
        train[at] = 10;
    Series copy = train, mode4, combined;
    W::DetectPeaks(copy, mode4, 4);
    Series caller = train;
    W::PeakEventSeries(caller, combined, 9);
    ASSERT_EQ(combined.size(), 1000u);
    EXPECT_EQ(mode4[29], 30);
    EXPECT_EQ(combined[29], 30);  // 29 from the differences lies outside too: kept
    EXPECT_EQ(mode4[30], 30);
    EXPECT_EQ(combined[30], 99);  // 30 outside 40 .. 155, the differences' 99 inside: taken
    EXPECT_EQ(combined[500], 99);
    EXPECT_EQ(mode4[995], 0);
    // The caller's series ends as z-transformed first differences.
    EXPECT_EQ(caller[999], kMissingValue);
    EXPECT_LT(caller[30], 0);

    // Mode 9 on an empty series leaves the result alone; other modes pass through.
    Series empty, kept{7};
    W::PeakEventSeries(empty, kept, 9);
    EXPECT_EQ(kept, Series({7}));
    Series again = train, marks;
    W::PeakEventSeries(again, marks, 1);
    EXPECT_EQ(marks[130], 1);
}

// With a poll the searches give the same series, ask between their passes,
// and end with an empty result when told to stop.
TEST(Peaks, PolledSearchesMatchAndStop)
{
    Series beats(20000);
    for (std::size_t i = 0; i < beats.size(); ++i)
        beats[i] = std::sin(0.07 * static_cast<double>(i)) + (i % 97 == 3 ? 6.0 : 0.0) + (i % 13) * 0.05;
    for (int mode : {1, 3, 4, 5, 9}) {
        SCOPED_TRACE(mode);
        Series a = beats, b = beats, plain, polled;
        W::PeakEventSeries(a, plain, mode);
        int polls = 0, last = -1;
        EXPECT_TRUE(W::PeakEventSeries(b, polled, mode, [&](int percent) {
            EXPECT_GE(percent, last);
            last = percent;
            ++polls;
            return false;
        }));
        EXPECT_EQ(polled, plain);
        EXPECT_EQ(b, a);
        EXPECT_GE(polls, mode == 9 ? 8 : 4);
        Series c = beats, stopped{1, 2};
        int asked = 0;
        EXPECT_FALSE(W::PeakEventSeries(c, stopped, mode, [&](int) { return ++asked == 3; }));
        EXPECT_TRUE(stopped.empty());
    }
}
