// The ordinal-pattern count: with words of n values from 1 to n every weak
// order of n elements occurs, so the count of different codes is the
// ordered Bell (Fubini) number of n: 1, 3, 13, 75, 541, 4683, 47293.

#include <gtest/gtest.h>

#include <vector>

#include "app/ordinal_pattern_count.h"

TEST(OrdinalPatternCount, CountsEveryWeakOrderOnce)
{
    const double fubini[] = {1, 3, 13, 75, 541, 4683, 47293};
    for (int n = 1; n <= 7; ++n) {
        std::vector<int> firsts;
        const OrdinalCountResult r =
            OrdinalPatternCounter(n, n).Run([&](int v) { firsts.push_back(v); }, nullptr);
        EXPECT_EQ(r.distinctCodes, fubini[n - 1]) << n;
        EXPECT_EQ(r.endedEarly, 0);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(int(firsts.size()), n);  // "Starten" once per first value
    }
}

TEST(OrdinalPatternCount, FewerValuesThanPositionsGiveFewerOrders)
{
    // Words of 3 values from {1, 2}: orders with at most two classes: 1 + 6 = 7.
    EXPECT_EQ(OrdinalPatternCounter(3, 2).Run(nullptr, nullptr).distinctCodes, 7);
}

TEST(OrdinalPatternCount, PollCanStopAndSeesTheShareDone)
{
    double lastShare = -1;
    int polls = 0;
    const OrdinalCountResult r = OrdinalPatternCounter(8, 8).Run(nullptr, [&](double share) {
        EXPECT_GT(share, lastShare);
        lastShare = share;
        return ++polls == 3;
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(polls, 3);
    EXPECT_NEAR(lastShare, 3.0 * OrdinalPatternCounter::kPollInterval / 16777216.0, 1e-12);
}
