#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/distributions.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/stat_record.h"

namespace {
constexpr double M = kMissingValue;
using W = TDataVerwaltenNew;

double NormalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }
}  // namespace

TEST(KsNormalityTest, ConstantSeriesSkipValueAndLastRun)
{
    EXPECT_EQ(W::KsNormalityTest({4, 4, 4}), -1);
    EXPECT_EQ(W::KsNormalityTest({4}), -1);
    EXPECT_EQ(W::KsNormalityTest({M, -1}), -1);

    // For (0, 10, 10, 10, 10) the largest gap lies at the run of the largest
    // value: F0 = 0.2 against Φ((10 - 8)/sqrt(20)).
    const Series data{0, 10, 10, 10, 10};
    const double d = std::fabs(0.2 - NormalCdf(2 / std::sqrt(20.0)));
    // (t with 999 degrees of freedom stands for Φ, a few 1e-5 away from it.)
    EXPECT_NEAR(W::KsNormalityTest(data), W::KolmogorovSmirnovP(5, d, 999), 5e-4);
    // Values equal to -1 and missing values take no part.
    EXPECT_EQ(W::KsNormalityTest({0, -1, 10, 10, M, 10, 10, -1}), W::KsNormalityTest(data));
}

// The test of values takes every value, -1 and the missing code too: it is
// the test of the same values shifted, which land on neither.
TEST(KsNormalityTest, TestOfValuesTakesEveryValue)
{
    const Series values{-1, 0.5, 2, -1, M, 3.5, 7, 0};
    Series shifted(values);
    for (double& v : shifted)
        v += 20000;
    EXPECT_NEAR(SampleTestKernels::KsNormalityOfValues(values), W::KsNormalityTest(shifted), 1e-12);
    EXPECT_EQ(SampleTestKernels::KsNormalityOfValues({}), -1);
    EXPECT_EQ(SampleTestKernels::KsNormalityOfValues({-1, -1}), -1);
}

TEST(KsNormalityTest, LargestGapAmongManyRunsAsCountedValueByValue)
{
    // 40,000 logistic quantiles and one run of 10,000 ties above their
    // middle, where the largest gap lies: runs enough to be shared among
    // workers, the gap among the later ones.
    Series data;
    for (int i = 1; i <= 40000; ++i) {
        const double u = (i - 0.5) / 40000;
        data.push_back(std::log(u / (1 - u)));
    }
    data.insert(data.end(), 10000, 0.8);
    const StatRecord r = W::Describe(data, -1, -1, 0, 0.0);
    Series sorted = data;
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(sorted.size());
    double d = 0;
    for (double v : sorted) {
        const double below = static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
        const double upTo = static_cast<double>(std::upper_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
        const double phi = W::TDistributionCdfSeries((v - r.meanX) / r.sdX, 999);
        d = std::max({d, std::fabs(upTo / n - phi), std::fabs(below / n - phi)});
    }
    EXPECT_GT(d, 0.1);
    EXPECT_EQ(W::KsNormalityTest(data), W::KolmogorovSmirnovP(n, d, 999));
}

TEST(KsNormalityTest, KolmogorovTailAndSignedT)
{
    // λ = 1: 1 - Σ(-1)^k e^(-2k²) = 2e^-2 - 2e^-8 + ...
    EXPECT_NEAR(W::KolmogorovSmirnovP(2, 1, 999), 2 * std::exp(-2.0) - 2 * std::exp(-8.0) + 2 * std::exp(-18.0), 1e-12);
    EXPECT_NEAR(W::TDistributionCdfSeries(-1, 999) + W::TDistributionCdfSeries(1, 999), 1, 1e-15);
    EXPECT_LT(W::TDistributionCdfSeries(-1, 999), 0.5);
    EXPECT_EQ(W::TDistributionCdfSeries(1.5, 12), TDistributionCdf(1.5, 12));
    EXPECT_EQ(W::TDistributionCdfSeries(1, 0), M);
}

TEST(FourFoldCounts, CellsAndValuesBetweenTheCuts)
{
    int a = 9, b = 9, c = 9, d = 9;
    W::FourFoldCounts({0, 1, 1, 0.5, M, 0.05}, {1, 1, 0, 1, 0, 0.95}, a, b, c, d);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 0);
}

TEST(CorrelateBySection, SectionsMissingCodesAndTooFewPairs)
{
    Series x{1, 2, 3, 1, 2, 3}, y{2, 4, 6, 3, 2, 1};
    W::CorrelateBySection(x, y, {1, 1, 1, 2, 2, 2});
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x[i], 1, 1e-12);
        EXPECT_EQ(y[i], 0);
        EXPECT_NEAR(x[i + 3], -1, 1e-12);
    }

    // A missing code in the middle of a section: missing there, and the
    // section goes on after it (rows 0, 1, 3, 4 form one section).
    Series x2{1, 2, 50, 3, 4, 7}, y2{1, 3, 0, 2, 5, 7};
    W::CorrelateBySection(x2, y2, {1, 1, M, 1, 1, 2});
    EXPECT_EQ(x2[2], M);
    EXPECT_EQ(y2[2], M);
    const StatRecord section = W::Regress({1, 2, 3, 4}, {1, 3, 2, 5}, -1, -1, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(x2[0], section.r);
    EXPECT_DOUBLE_EQ(x2[4], section.r);
    EXPECT_DOUBLE_EQ(y2[0], CorrelationPValue(section.r, 4));
    // A section with a single complete pair has no r.
    EXPECT_EQ(x2[5], M);
    EXPECT_EQ(y2[5], M);

    // Shortest length wins; a missing value gives missing in both outputs.
    Series x3{1, M, 3, 4, 9}, y3{2, 1, 7, 1};
    W::CorrelateBySection(x3, y3, {1, 1, 1, 1, 1, 1});
    ASSERT_EQ(x3.size(), 4u);
    EXPECT_EQ(x3[1], M);
    EXPECT_EQ(y3[1], M);
    EXPECT_NE(x3[0], M);

    Series x4{1, 2}, y4{1, 2};
    W::CorrelateBySection(x4, y4, {M, M});
    EXPECT_EQ(x4, (Series{M, M}));
}

TEST(CorrelateBySection, APollLeavesTheResultAloneOrStopsWithTheRowsDone)
{
    // Enough rows for the poll to be asked in both passes: twice in the
    // first, three times in the second.
    Series x0, y0, codes;
    for (int i = 0; i < 600000; ++i) {
        x0.push_back(std::sin(0.37 * i));
        y0.push_back(i % 13 == 0 ? M : std::cos(0.11 * i) + 0.1 * std::sin(0.37 * i));
        codes.push_back(i / 50);
    }
    Series wholeX = x0, wholeY = y0;
    ASSERT_TRUE(W::CorrelateBySection(wholeX, wholeY, codes));

    struct Case {
        const char* name;
        int stopAtAsk;  // the ask of the poll that stops (0: never)
    };
    for (const Case& c : {Case{"never stopped", 0}, Case{"stopped in the first pass", 1},
                          Case{"stopped in the second pass", 4}}) {
        SCOPED_TRACE(c.name);
        int asks = 0, lastPercent = -1;
        bool percentsGrow = true;
        const ProgressPoll poll = [&](int percent) {
            percentsGrow = percentsGrow && percent >= lastPercent && percent <= 100;
            lastPercent = percent;
            return ++asks == c.stopAtAsk;
        };
        Series x = x0, y = y0;
        const bool whole = W::CorrelateBySection(x, y, codes, poll);
        EXPECT_GT(asks, c.stopAtAsk == 0 ? 4 : c.stopAtAsk - 1);
        EXPECT_TRUE(percentsGrow);
        EXPECT_EQ(whole, c.stopAtAsk == 0);
        ASSERT_EQ(x.size(), y.size());
        if (c.stopAtAsk == 1)
            EXPECT_TRUE(x.empty());
        if (c.stopAtAsk == 4)
            EXPECT_GT(x.size(), 0u);
        if (c.stopAtAsk != 0)
            EXPECT_LT(x.size(), wholeX.size());
        // The rows done are those of the whole run, bit for bit.
        EXPECT_TRUE(std::equal(x.begin(), x.end(), wholeX.begin()));
        EXPECT_TRUE(std::equal(y.begin(), y.end(), wholeY.begin()));
        if (c.stopAtAsk == 0)
            EXPECT_EQ(x.size(), wholeX.size());
    }
}

TEST(MovingCorrelation, WindowCountLagAndDegenerateWindows)
{
    Series x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(i);
        y.push_back(i * i % 7);
    }
    Series r;
    W::MovingCorrelation(x, y, r, 0, 5);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[2], W::Regress({2, 3, 4, 5, 6}, {4, 2, 2, 4, 1}, -1, -1, 0, 0, 0, 0).r);

    W::MovingCorrelation(x, x, r, 2, 3);  // x[j] against x[j + 2]: perfectly correlated
    ASSERT_EQ(r.size(), 5u);
    for (double v : r)
        EXPECT_NEAR(v, 1, 1e-12);

    W::MovingCorrelation({1, 1, 1, 1}, {1, 2, 3, 4}, r, 0, 2);  // no spread: r not computed
    EXPECT_EQ(r, (Series{M, M}));
    W::MovingCorrelation({1, 2, 3}, {1, 2, 3}, r, 0, 0);
    EXPECT_EQ(r, (Series{M, M, M}));
}

// Asked as the windows go by: a poll that never stops changes nothing, one
// that stops half way leaves the first windows of the whole run.
TEST(MovingCorrelation, StopKeepsTheFirstWindows)
{
    Series x, y;
    for (int i = 0; i < 5000; ++i) {
        x.push_back(std::sin(0.1 * i));
        y.push_back(i % 13 == 0 ? M : std::cos(0.07 * i));
    }
    Series whole, polled, cut;
    EXPECT_TRUE(W::MovingCorrelation(x, y, whole, 3, 200));
    int asked = 0;
    EXPECT_TRUE(W::MovingCorrelation(x, y, polled, 3, 200, [&asked](int) { return ++asked, false; }));
    EXPECT_EQ(polled, whole);
    EXPECT_GT(asked, 1);
    EXPECT_FALSE(W::MovingCorrelation(x, y, cut, 3, 200, [](int percent) { return percent >= 50; }));
    ASSERT_GT(cut.size(), 0u);
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
}
