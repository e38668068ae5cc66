#include <gtest/gtest.h>

#include "dimension/D2short.h"
#include "dimension/dimension_wrappers.h"
#include "dimension_series.h"
#include "numeric/TOutput.h"

TEST(D2short, TooShortWindowKeepsOnlyTheDelay)
{
    D2short calculator;
    D2SummaryRecord r;
    calculator.CalculateWindow(dimtest::Henon(60), 2, 10, 2, 1, 15, -2.0, -2.0);
    calculator.GetSummary(r);
    EXPECT_EQ(r[0], 2);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(r[i], 0) << i;
}

// Two passes: the second fits every dimension over the union of the first
// pass's regions and finds the Henon map's saturation.
TEST(D2short, HenonSummary)
{
    D2short calculator;
    D2SummaryRecord r;
    calculator.Reset();
    calculator.CalculateWindow(dimtest::Henon(1500), 2, 8, 1, 1, 15, -2.0, -2.0);
    calculator.GetSummary(r);
    EXPECT_EQ(r[0], 1);
    EXPECT_GT(r[3], 1.1);
    EXPECT_LT(r[3], 1.3);
    EXPECT_GE(r[1], 2);
    EXPECT_LE(r[2], 8);
    // Dimensions up to 250 fit, where fixed arrays of 200 ended.
    calculator.CalculateWindow(dimtest::Henon(1500), 249, 250, 1, 1, 15, -2.0, -2.0);
}

TEST(D2Wrappers, SummaryLineAndMovingWindows)
{
    TOutput out;
    double pair[2] = {-5, -5};
    D2Summary(dimtest::Henon(800), out, 2, 6, 1, pair);
    EXPECT_EQ(pair[0], 1);
    EXPECT_GT(pair[1], 1.0);
    EXPECT_EQ(out.Text().rfind("\t1.0000\t", 0), 0u) << out.Text();

    Series result{1, 2, 3};
    const Series x = dimtest::Henon(260);
    D2MovingWindow(x, result, 2, 3, 250, 1);
    EXPECT_EQ(result.size(), 11u);  // n - c + 1 windows
    D2MovingWindow(x, result, 2, 3, 261, 1);
    EXPECT_TRUE(result.empty());
    D2MovingWindow(x, result, 2, 3, 0, 1);
    EXPECT_TRUE(result.empty());
}
