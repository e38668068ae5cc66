// The test statistics against R (data/inference_reference.txt, made by
// data/make_inference_reference.R).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "stats/frequency_tests.h"
#include "stats/paired_and_anova.h"
#include "stats/two_sample_tests.h"
#include "tests/stats/reference_fixture.h"

namespace {

// p values through the t distribution with 99999 or 90000 df stand in for
// the normal distribution.
constexpr double kNormalByT = 2e-5;

struct TwoSamples {
    Series first, second;
};

TwoSamples Samples(const std::string& name)
{
    const Series& c1 = Ref(name + ".col1");
    const Series& c2 = Ref(name + ".col2");
    if (name != "grouped")
        return {ValidValues(c1, -9), ValidValues(c2)};
    TwoSamples s;  // column 1 groups column 2: "= 1" and "= 2"
    for (std::size_t i = 0; i < c1.size() && i < c2.size(); ++i) {
        if (IsMissing(c1[i]) || IsMissing(c2[i]))
            continue;
        if (c1[i] == 1)
            s.first.push_back(c2[i]);
        if (c1[i] == 2)
            s.second.push_back(c2[i]);
    }
    return s;
}

// The t test with Levene's pre-test and the F test of samples scaled by
// 2^e against R's values on the samples as they are: t, F, their df and p
// as they stand, means and SDs scaled back (the pooled variance of scaled
// samples may lie beyond the doubles and is held for e = 0 only; its root
// is not).
void ExpectTAndFTestsAgreeWithR(const std::string& k, const Series& first, const Series& second, int e)
{
    const TTestResult t = TwoSampleTests::TTest(first, second);
    ASSERT_EQ(t.stop, SampleTestStop::kNone);
    EXPECT_EQ(t.group1.n, Ref(k + ".n", 0));
    EXPECT_EQ(t.group2.n, Ref(k + ".n", 1));
    EXPECT_TRUE(Close(std::ldexp(t.group1.mean, -e), Ref(k + ".mean", 0)));
    EXPECT_TRUE(Close(std::ldexp(t.group1.sd, -e), Ref(k + ".sd", 0)));
    EXPECT_TRUE(Close(std::ldexp(t.group2.sd, -e), Ref(k + ".sd", 1)));
    EXPECT_TRUE(Close(t.leveneF, Ref(k + ".levene", 0)));
    EXPECT_TRUE(Close(t.leveneP, Ref(k + ".levene", 1)));
    EXPECT_EQ(t.unequalVariances, Ref(k + ".unequal", 0) == 1);
    if (e == 0)
        EXPECT_TRUE(Close(t.pooledVariance, Ref(k + ".pooled", 0)));
    EXPECT_TRUE(Close(std::ldexp(t.pooledSd, -e), std::sqrt(Ref(k + ".pooled", 0))));
    EXPECT_TRUE(Close(std::ldexp(t.standardError, -e), Ref(k + ".pooled", 1)));
    EXPECT_TRUE(Close(t.t, Ref(k + ".t", 0)));
    EXPECT_TRUE(Close(t.df, Ref(k + ".t", 1)));
    EXPECT_TRUE(Close(t.pOneTailed, Ref(k + ".t", 2)));
    EXPECT_TRUE(Close(t.pTwoTailed, Ref(k + ".t", 3)));
    EXPECT_TRUE(Close(t.effectSize, Ref(k + ".effect", 0)));

    const FTestResult f = TwoSampleTests::FTest(first, second);
    EXPECT_TRUE(Close(std::ldexp(f.group1.sd, -e), Ref(k + ".sd", 0)));
    EXPECT_TRUE(Close(f.f, Ref(k + ".f", 0)));
    EXPECT_EQ(f.dfNumerator, Ref(k + ".f", 1));
    EXPECT_EQ(f.dfDenominator, Ref(k + ".f", 2));
    EXPECT_TRUE(Close(f.p, Ref(k + ".f", 3)));
}

class TwoSampleReference : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoSampleReference, TTestLeveneFTestAndUTestAgreeWithR)
{
    const std::string k = GetParam();
    const TwoSamples s = Samples(k);
    ExpectTAndFTestsAgreeWithR(k, s.first, s.second, 0);

    const UTestResult u = TwoSampleTests::UTest(s.first, s.second);
    EXPECT_TRUE(Close(u.rankSum1, Ref(k + ".u", 0)));
    EXPECT_TRUE(Close(u.rankSum2, Ref(k + ".u", 1)));
    EXPECT_TRUE(Close(u.uMin, Ref(k + ".u", 2)));
    EXPECT_TRUE(Close(u.uMax, Ref(k + ".u", 3)));
    EXPECT_TRUE(Close(u.z, Ref(k + ".u", 4)));
    EXPECT_TRUE(Close(u.zTies, Ref(k + ".u", 5)));
    EXPECT_TRUE(Close(u.pOneTailed, Ref(k + ".u", 6), kNormalByT));
    EXPECT_TRUE(Close(u.pTwoTailed, Ref(k + ".u", 7), kNormalByT));
}

// The values scaled by a power of two so that the largest of them lies near
// the largest double (end > 0) or near 1e-289 (end < 0), where the squares of
// deviations underflow while the spread of heart rates from 1e9 on stays a
// normal double.
Series ScaledNearTheEnd(const Series& values, int end, double userMissing = 0)
{
    double largest = 0;
    for (double v : values)
        if (!IsMissing(v) && v != userMissing)
            largest = std::max(largest, std::fabs(v));
    const int k = (end > 0 ? 1020 : -960) - std::ilogb(largest);
    Series scaled(values);
    for (double& v : scaled)
        if (!IsMissing(v) && v != userMissing)
            v = std::ldexp(v, k);
    return scaled;
}

int ScaleOf(const Series& scaled, const Series& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!IsMissing(values[i]) && values[i] != 0 && values[i] != -9)
            return std::ilogb(scaled[i]) - std::ilogb(values[i]);
    return 0;
}

// Squares of such values lie beyond the doubles; the tests still give R's
// values on the data in ordinary units.
TEST_P(TwoSampleReference, TestsOfValuesNearTheEndsOfTheDoublesAgreeWithR)
{
    const std::string k = GetParam();
    const TwoSamples s = Samples(k);
    for (int end : {1, -1}) {
        SCOPED_TRACE(end);
        Series both(s.first);
        both.insert(both.end(), s.second.begin(), s.second.end());
        const Series scaled = ScaledNearTheEnd(both, end);
        const auto middle = scaled.begin() + static_cast<long>(s.first.size());
        ExpectTAndFTestsAgreeWithR(k, Series(scaled.begin(), middle), Series(middle, scaled.end()),
                                   ScaleOf(scaled, both));
    }
}

// Ties and user missing values (pooled form), unequal variances (Welch),
// a grouping column with a group of two values, heart rates from 1e9 on.
INSTANTIATE_TEST_SUITE_P(Cases, TwoSampleReference, ::testing::Values("equal", "welch", "grouped", "shifted"));

TEST(TwoSampleTests, StopsAndUndefinedStatisticsAreSaid)
{
    EXPECT_EQ(TwoSampleTests::TTest({}, {}).stop, SampleTestStop::kNoCases);
    EXPECT_EQ(TwoSampleTests::TTest({3}, {4}).stop, SampleTestStop::kNoSpread);
    EXPECT_EQ(TwoSampleTests::TTest({3, 3, 3}, {1, 2, 4}).stop, SampleTestStop::kNoPooledVariance);
    // One group without spread: no F, not an infinite one.
    const FTestResult f = TwoSampleTests::FTest({2, 2, 2}, {1, 2, 4});
    EXPECT_EQ(f.stop, SampleTestStop::kNone);
    EXPECT_FALSE(Computable(f.f));
    EXPECT_FALSE(Computable(f.p));
    // Every value tied: no tie-corrected Z and no p; an empty group: no Z.
    const UTestResult tied = TwoSampleTests::UTest({5, 5, 5}, {5, 5});
    EXPECT_EQ(tied.rankSum1, 9);
    EXPECT_TRUE(Computable(tied.z));
    EXPECT_FALSE(Computable(tied.zTies));
    EXPECT_FALSE(Computable(tied.pTwoTailed));
    const UTestResult empty = TwoSampleTests::UTest({1, 2, 3}, {});
    EXPECT_FALSE(Computable(empty.z));
    EXPECT_FALSE(Computable(empty.pOneTailed));
    // Group 1 entirely below group 2.
    const UTestResult below = TwoSampleTests::UTest({1, 2, 3}, {4, 5, 6, 7});
    EXPECT_EQ(below.rankSum1, 6);
    EXPECT_EQ(below.uMin, 0);
    EXPECT_EQ(below.uMax, 12);
}

TEST(TwoSampleTests, WelchPAtFractionalDegreesOfFreedom)
{
    // The t distribution's series holds for whole df only; at df 5.5 it is
    // far off, the incomplete beta is not. R: 2 * pt(-2.1, 5.5).
    EXPECT_TRUE(Close(TwoSampleTests::TwoSidedTP(2.1, 5.5), 0.084691925129746964, 1e-9));
}

class ProportionReference : public ::testing::TestWithParam<const char*> {};

TEST_P(ProportionReference, ApproximationsAndExactTestAgreeWithR)
{
    const std::string k = GetParam();
    const ProportionTestResult r =
        FrequencyTests::CompareProportions(Ref(k + ".counts", 0), Ref(k + ".counts", 1), Ref(k + ".counts", 2),
                                           Ref(k + ".counts", 3));
    ASSERT_EQ(r.stop, ProportionTestResult::Stop::kNone);
    ASSERT_TRUE(r.oddsRatios);
    EXPECT_TRUE(Close(r.odds1, Ref(k + ".odds", 0)));
    EXPECT_TRUE(Close(r.odds2, Ref(k + ".odds", 1)));
    EXPECT_TRUE(Close(r.ratio12, Ref(k + ".odds", 2)));
    EXPECT_TRUE(Close(r.low12, Ref(k + ".odds", 3)));
    EXPECT_TRUE(Close(r.high12, Ref(k + ".odds", 4)));
    EXPECT_TRUE(Close(r.ratio21, Ref(k + ".odds", 5)));
    EXPECT_TRUE(Close(r.low21, Ref(k + ".odds", 6)));
    EXPECT_TRUE(Close(r.high21, Ref(k + ".odds", 7)));
    EXPECT_TRUE(Close(r.z, Ref(k + ".z", 0)));
    EXPECT_TRUE(Close(r.pZOneTailed, Ref(k + ".z", 1), kNormalByT));
    EXPECT_TRUE(Close(r.t, Ref(k + ".t", 0)));
    EXPECT_EQ(r.df, Ref(k + ".t", 1));
    EXPECT_TRUE(Close(r.pTOneTailed, Ref(k + ".t", 2)));
    EXPECT_TRUE(Close(r.pExactOneTailed, Ref(k + ".exact", 0)));
    EXPECT_TRUE(Close(r.pExactTwoTailed, Ref(k + ".exact", 1)));
}

// "close": the rates differ by less than the continuity correction, which
// then takes the difference to 0 rather than past it.
INSTANTIATE_TEST_SUITE_P(Cases, ProportionReference, ::testing::Values("fisher", "close"));

TEST(FrequencyTests, ProportionStops)
{
    using Stop = ProportionTestResult::Stop;
    EXPECT_EQ(FrequencyTests::CompareProportions(0, 0, 5, 2).stop, Stop::kNoCases);
    EXPECT_EQ(FrequencyTests::CompareProportions(4, 0, 5, 5).stop, Stop::kNoComparison);
    // One rate at an end: compared, but odds 0 leave out the odds ratios.
    const ProportionTestResult oneEnd = FrequencyTests::CompareProportions(10, 2, 10, 0);
    EXPECT_EQ(oneEnd.stop, Stop::kNone);
    EXPECT_FALSE(oneEnd.oddsRatios);
    EXPECT_EQ(FrequencyTests::CompareProportions(600, 300, 500, 100).stop, Stop::kTooManyForExact);
}

TEST(FrequencyTests, FrequencyDistributionsPairRows)
{
    const KsFrequencyResult r = FrequencyTests::CompareFrequencyDistributions(Ref("ksfreq.col1"), Ref("ksfreq.col2"));
    ASSERT_EQ(r.stop, KsFrequencyResult::Stop::kNone);
    EXPECT_TRUE(Close(r.d, Ref("ksfreq.result", 0)));
    EXPECT_EQ(r.categories, Ref("ksfreq.result", 1));
    EXPECT_TRUE(Close(r.p, Ref("ksfreq.result", 2)));

    using Stop = KsFrequencyResult::Stop;
    EXPECT_EQ(FrequencyTests::CompareFrequencyDistributions({0.5, 1.2}, {0.5, 0.5}).stop, Stop::kFirstAboveOne);
    EXPECT_EQ(FrequencyTests::CompareFrequencyDistributions({0.5, 0.5}, {0.5, 0.5, 0.1}).stop, Stop::kSizesDiffer);
    // Equal distributions: D = 0 and p = 1, not the series' 2.
    const KsFrequencyResult same = FrequencyTests::CompareFrequencyDistributions({0.5, 0.5}, {0.5, 0.0});
    EXPECT_LE(same.p, 1.0);
}

TEST(FrequencyTests, ObservedAgainstExpectedAgreesWithR)
{
    const ChiSquareFitResult r = FrequencyTests::ObservedAgainstExpected(Ref("chisq.col1"), Ref("chisq.col2"));
    ASSERT_EQ(r.stop, ChiSquareFitResult::Stop::kNone);
    EXPECT_TRUE(Close(r.chiSquare, Ref("chisq.result", 0)));
    EXPECT_EQ(r.df, Ref("chisq.result", 1));
    EXPECT_TRUE(Close(r.p, Ref("chisq.result", 2)));
    const Series& expected = Ref("chisq.expected");
    ASSERT_EQ(r.scaledExpected.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (IsMissing(expected[i]))
            EXPECT_TRUE(IsMissing(r.scaledExpected[i])) << i;
        else
            EXPECT_TRUE(Close(r.scaledExpected[i], expected[i])) << i;
    }
    // Expected 1, 1, 2 against 10, 10, 20: a perfect fit.
    const ChiSquareFitResult fit = FrequencyTests::ObservedAgainstExpected({1, 1, 2}, {10, 10, 20});
    EXPECT_EQ(fit.chiSquare, 0);
    EXPECT_TRUE(Close(fit.p, 1));
    EXPECT_EQ(FrequencyTests::ObservedAgainstExpected({1, 0, 2}, {1, 1, 1}).stop,
              ChiSquareFitResult::Stop::kExpectedZero);
}

TEST(FrequencyTests, CrossTableAgreesWithR)
{
    // The dialog dichotomises at 0.5 and turns the user missing -9 missing.
    Series x = Ref("cross.col1"), y = Ref("cross.col2");
    for (double& v : x)
        v = IsMissing(v) ? v : (v > 0.5 ? 1 : 0);
    for (double& v : y)
        v = IsMissing(v) || v == -9 ? kMissingValue : (v > 0.5 ? 1 : 0);
    const FourFoldResult r = FrequencyTests::CrossTable(x, y);
    EXPECT_EQ(r.f[0][0], Ref("cross.counts", 0));
    EXPECT_EQ(r.f[1][0], Ref("cross.counts", 1));
    EXPECT_EQ(r.f[0][1], Ref("cross.counts", 2));
    EXPECT_EQ(r.f[1][1], Ref("cross.counts", 3));
    EXPECT_TRUE(Close(r.expected[0][0], Ref("cross.expected", 0)));
    EXPECT_TRUE(Close(r.expected[1][0], Ref("cross.expected", 1)));
    EXPECT_TRUE(Close(r.expected[0][1], Ref("cross.expected", 2)));
    EXPECT_TRUE(Close(r.expected[1][1], Ref("cross.expected", 3)));
    EXPECT_EQ(r.expectedBelowFive, 4);
    EXPECT_TRUE(Close(r.chiSquare, Ref("cross.result", 0)));
    EXPECT_TRUE(Close(r.p, Ref("cross.result", 1)));
    EXPECT_TRUE(Close(r.phi, Ref("cross.result", 2)));
    EXPECT_TRUE(Close(r.positivePredictive, Ref("cross.result", 3)));
    EXPECT_TRUE(Close(r.negativePredictive, Ref("cross.result", 4)));
    EXPECT_TRUE(Close(r.sensitivity, Ref("cross.result", 5)));
    EXPECT_TRUE(Close(r.specificity, Ref("cross.result", 6)));

    // Variable 1 never 1: an empty margin leaves chi-square, phi and the
    // rates with an empty denominator undefined.
    const FourFoldResult empty = FrequencyTests::CrossTable({0, 0, 0}, {0, 1, 1});
    EXPECT_FALSE(Computable(empty.chiSquare));
    EXPECT_FALSE(Computable(empty.phi));
    EXPECT_FALSE(Computable(empty.sensitivity));
    EXPECT_TRUE(Close(empty.specificity, 1.0 / 3));
}

TEST(PairedAndAnova, PairedTTestAgreesWithR)
{
    const PairedTTestResult r = PairedAndAnova::PairedTTest(Ref("paired.col1"), Ref("paired.col2"), -9, std::nullopt);
    ASSERT_FALSE(r.noSpread);
    EXPECT_TRUE(Close(r.differences.mean, Ref("paired.result", 0)));
    EXPECT_TRUE(Close(r.differences.sd, Ref("paired.result", 1)));
    EXPECT_EQ(r.differences.n, Ref("paired.result", 2));
    EXPECT_TRUE(Close(r.t, Ref("paired.result", 3)));
    EXPECT_EQ(r.df, Ref("paired.result", 4));
    EXPECT_TRUE(Close(r.pOneTailed, Ref("paired.result", 5)));
    EXPECT_TRUE(Close(r.pTwoTailed, Ref("paired.result", 6)));
    EXPECT_TRUE(Close(r.r, Ref("paired.result", 7)));
    EXPECT_EQ(r.pairs, r.differences.n);
    EXPECT_TRUE(Close(r.pCorrelation, Ref("paired.result", 8)));
    EXPECT_TRUE(Close(r.effectLow, Ref("paired.result", 9)));
    EXPECT_TRUE(Close(r.effectHigh, Ref("paired.result", 10)));

    // A constant column: the differences vary, the correlation does not exist.
    const PairedTTestResult flat = PairedAndAnova::PairedTTest({1, 2, 4, 3}, {5, 5, 5, 5}, {}, {});
    EXPECT_FALSE(flat.noSpread);
    EXPECT_FALSE(Computable(flat.r));
    EXPECT_FALSE(Computable(flat.pCorrelation));
    EXPECT_FALSE(Computable(flat.effectLow));
    EXPECT_TRUE(PairedAndAnova::PairedTTest({1, 2, 3}, {0, 1, 2}, {}, {}).noSpread);
}

TEST(PairedAndAnova, AnovaAgreesWithR)
{
    const AnovaResult r = PairedAndAnova::OneFactorAnova(Ref("anova.col1"), Ref("anova.col2"), std::nullopt, -9);
    ASSERT_EQ(r.levels.size(), 3u);
    for (const AnovaLevel& l : r.levels) {
        const std::string key = "anova.level" + std::to_string(static_cast<int>(l.level));
        EXPECT_TRUE(Close(l.values.mean, Ref(key, 1))) << key;
        EXPECT_TRUE(Close(l.values.sd, Ref(key, 2))) << key;
        EXPECT_EQ(l.read, Ref(key, 3)) << key;
        EXPECT_EQ(l.read - l.values.n, Ref(key, 4)) << key;
        EXPECT_TRUE(Close(l.median, Ref(key, 5))) << key;
        EXPECT_EQ(l.values.minimum, Ref(key, 6)) << key;
        EXPECT_EQ(l.values.maximum, Ref(key, 7)) << key;
    }
    EXPECT_EQ(r.n, Ref("anova.result", 0));
    EXPECT_TRUE(Close(r.betweenVariance, Ref("anova.result", 2)));
    EXPECT_TRUE(Close(r.withinVariance, Ref("anova.result", 3)));
    EXPECT_TRUE(Close(r.totalVariance, Ref("anova.result", 4)));
    EXPECT_TRUE(Close(r.betweenSquares, Ref("anova.result", 5)));
    EXPECT_TRUE(Close(r.f, Ref("anova.result", 7)));
    EXPECT_TRUE(Close(r.p, Ref("anova.result", 8)));
    EXPECT_TRUE(Close(r.withinSquares, Ref("anova.result", 9)));
    EXPECT_TRUE(Close(r.totalSquares, Ref("anova.result", 11)));
    EXPECT_TRUE(Close(r.explained, Ref("anova.result", 13)));
}

// The dependent values scaled toward either end of the doubles: F, p and
// the explained share stay R's, means and SDs scale with the data.
TEST(PairedAndAnova, AnovaOfValuesNearTheEndsOfTheDoublesAgreesWithR)
{
    for (int end : {1, -1}) {
        SCOPED_TRACE(end);
        const Series& values = Ref("anova.col2");
        const Series scaled = ScaledNearTheEnd(values, end, -9);
        const int e = ScaleOf(scaled, values);
        const AnovaResult r = PairedAndAnova::OneFactorAnova(Ref("anova.col1"), scaled, std::nullopt, -9);
        ASSERT_EQ(r.levels.size(), 3u);
        for (const AnovaLevel& l : r.levels) {
            const std::string key = "anova.level" + std::to_string(static_cast<int>(l.level));
            EXPECT_TRUE(Close(std::ldexp(l.values.mean, -e), Ref(key, 1))) << key;
            EXPECT_TRUE(Close(std::ldexp(l.values.sd, -e), Ref(key, 2))) << key;
        }
        EXPECT_TRUE(Close(r.f, Ref("anova.result", 7)));
        EXPECT_TRUE(Close(r.p, Ref("anova.result", 8)));
        EXPECT_TRUE(Close(r.explained, Ref("anova.result", 13)));
    }
}

TEST(PairedAndAnova, AnovaWithoutWithinSpreadOrWithOneLevel)
{
    // Three levels of one value each: no cases left for the within variance.
    const AnovaResult one = PairedAndAnova::OneFactorAnova({1, 2, 3}, {4, 6, 9}, {}, {});
    EXPECT_FALSE(Computable(one.withinVariance));
    EXPECT_FALSE(Computable(one.f));
    // Levels without spread inside: MW 0, no F.
    const AnovaResult flat = PairedAndAnova::OneFactorAnova({1, 1, 2, 2}, {4, 4, 6, 6}, {}, {});
    EXPECT_EQ(flat.withinVariance, 0);
    EXPECT_FALSE(Computable(flat.f));
    EXPECT_TRUE(Close(flat.explained, 100));
    // Levels without spread inside on scales from 1e-3 to 1e15: the between-groups
    // sum is the whole total, and rounding never carries the share past 100%.
    for (double offset : {0.0, 1e-3, 1e6, 1e9, 1e12, 1e15}) {
        for (double step : {0.1, 0.3, 0.7}) {
            Series g, y;
            for (int i = 0; i < 60; ++i) {
                g.push_back(i % 6);
                y.push_back(offset + step * (i % 6) + (i % 6 == 5 ? step / 3 : 0));
            }
            const AnovaResult steps = PairedAndAnova::OneFactorAnova(g, y, {}, {});
            ASSERT_TRUE(Computable(steps.explained)) << offset << ' ' << step;
            EXPECT_LE(steps.explained, 100) << offset << ' ' << step;
            EXPECT_GE(steps.explained, 99.999) << offset << ' ' << step;
        }
    }
    // A level whose mean lies as far from the grand mean as the missing-value
    // code is from 0 still counts in the between-groups sum.
    const AnovaResult code = PairedAndAnova::OneFactorAnova({1, 2}, {0, 2 * kMissingValue}, {}, {});
    EXPECT_TRUE(Close(code.betweenSquares, 2 * kMissingValue * kMissingValue));
    // A single level: no F with 0 degrees of freedom.
    const AnovaResult single = PairedAndAnova::OneFactorAnova({2, 2, 2}, {1, 2, 4}, {}, {});
    EXPECT_EQ(single.levels.size(), 1u);
    EXPECT_EQ(single.betweenSquares, 0);
    EXPECT_FALSE(Computable(single.f));
}

}  // namespace
