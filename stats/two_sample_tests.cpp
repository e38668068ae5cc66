#include "stats/two_sample_tests.h"

#include <cmath>

#include "numeric/distributions.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_transforms.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"

namespace {

// The normal distribution stands in as the t distribution with this many
// degrees of freedom.
constexpr double kNormalDf = 99999;

// Hands take the absolute deviation of each valid value from the sample's
// mean.
template <class Take>
void ForEachAbsoluteDeviation(const Series& values, const SampleSummary& sample, Take take)
{
    const HeldMean mean{sample.mean, sample.meanLow};
    for (double x : values)
        if (!IsMissing(x))
            take(std::fabs(DeviationFrom(x, mean)));
}

HeldMoments AbsoluteDeviationMoments(const Series& values, const SampleSummary& sample)
{
    return HeldMomentsOf([&](auto take) { ForEachAbsoluteDeviation(values, sample, take); });
}

// Levene's test on absolute deviations from the group means: F with 1 and
// N1 + N2 - 2 degrees of freedom and its upper tail. It is the one-way
// analysis of variance of the deviations, whose squares between the two
// groups are N1 N2 / (N1 + N2) times the squared difference of their means.
void Levene(const Series& g1, const Series& g2, TTestResult& r)
{
    const double n1 = r.group1.n, n2 = r.group2.n;
    const HeldMoments d1 = AbsoluteDeviationMoments(g1, r.group1), d2 = AbsoluteDeviationMoments(g2, r.group2);
    const double within = d1.squares + d2.squares;
    const double gap = DeviationFrom(d1.mean.high, d2.mean) + d1.mean.low;
    const double between = n1 * n2 / (n1 + n2) * gap * gap;
    const double df = n1 + n2 - 2;
    // Without spread of the deviations inside the groups there is no F.
    if (!(within > 0) || df < 1)
        return;
    r.leveneF = between / within * df;
    double p = IncompleteBeta(df / 2, 0.5, df / (r.leveneF + df));
    if (p > 1)
        p = 2 - p;
    r.leveneP = p;
}

}  // namespace

double TwoSampleTests::TwoSidedTP(double t, double df)
{
    if (!std::isfinite(t) || !(df > 0))
        return kNotComputable;
    return IncompleteBeta(df / 2, 0.5, df / (df + t * t));
}

namespace {

// The tests on samples of ordinary magnitude.
TTestResult TTestInUnits(const Series& group1, const Series& group2)
{
    TTestResult r;
    r.group1 = Summarize(group1);
    r.group2 = Summarize(group2);
    const double n1 = r.group1.n, n2 = r.group2.n, s1 = r.group1.sd, s2 = r.group2.sd;
    if (n1 + n2 == 0) {
        r.stop = SampleTestStop::kNoCases;
        return r;
    }
    if (s1 + s2 == 0) {
        r.stop = SampleTestStop::kNoSpread;
        return r;
    }
    r.pooledVariance = PooledVariance(n1, s1, n2, s2);
    if (r.pooledVariance == 0) {
        r.stop = SampleTestStop::kNoPooledVariance;
        return r;
    }
    // The difference of the means as held: it keeps the digits of values far
    // from 0.
    const double diff = DeviationFrom(r.group1.mean, HeldMean{r.group2.mean, r.group2.meanLow}) + r.group1.meanLow;
    r.pooledSd = std::sqrt(r.pooledVariance);
    r.standardError = std::sqrt((1 / n1 + 1 / n2) * r.pooledVariance);
    Levene(group1, group2, r);
    r.unequalVariances = Computable(r.leveneP) && r.leveneP < 0.2;
    if (r.unequalVariances) {
        const double q1 = s1 * s1 / n1, q2 = s2 * s2 / n2, q = q1 + q2;
        r.df = q * q / (q2 * q2 / (n2 - 1) + q1 * q1 / (n1 - 1));
        r.t = diff / std::sqrt(q);
        // The t distribution at a fractional df through the incomplete beta.
        r.pTwoTailed = TwoSampleTests::TwoSidedTP(r.t, r.df);
        r.pOneTailed = r.pTwoTailed / 2;
    } else {
        r.df = n1 + n2 - 2;
        r.t = diff / r.standardError;
        r.pOneTailed = 1 - TDistributionCdf(r.t, r.df);
        r.pTwoTailed = 2 * r.pOneTailed;
    }
    if (r.t != 0 && r.df != 0)
        r.effectSize = r.t * r.t / (r.t * r.t + n1 + n2 - 2);
    return r;
}

FTestResult FTestInUnits(const Series& group1, const Series& group2)
{
    FTestResult r;
    r.group1 = Summarize(group1);
    r.group2 = Summarize(group2);
    const double n1 = r.group1.n, n2 = r.group2.n;
    if (n1 + n2 == 0) {
        r.stop = SampleTestStop::kNoCases;
        return r;
    }
    if (r.group1.sd + r.group2.sd == 0) {
        r.stop = SampleTestStop::kNoSpread;
        return r;
    }
    const double v1 = r.group1.variance, v2 = r.group2.variance;
    const bool firstOnTop = v1 > v2;
    const double larger = firstOnTop ? v1 : v2, smaller = firstOnTop ? v2 : v1;
    r.dfNumerator = static_cast<int>(firstOnTop ? n1 - 1 : n2 - 1);
    r.dfDenominator = static_cast<int>(firstOnTop ? n2 - 1 : n1 - 1);
    // A sample without spread, or of one value, leaves F undefined.
    if (smaller > 0 && r.dfNumerator >= 1 && r.dfDenominator >= 1) {
        r.f = larger / smaller;
        r.p = FTestP(larger, smaller, r.dfNumerator, r.dfDenominator, 0);
    }
    return r;
}

// A test of two samples in the units of the data: samples of extreme
// magnitude are tested scaled by a common power of two (exponent), and their
// summaries scaled back.
template <class Result>
Result InUnitsOfTheData(Result (*test)(const Series&, const Series&), const Series& group1, const Series& group2,
                        int& exponent)
{
    Series both(group1);
    both.insert(both.end(), group2.begin(), group2.end());
    exponent = MagnitudeScale(both);
    if (exponent == 0)
        return test(group1, group2);
    Result r = test(ScaledValues(group1, exponent), ScaledValues(group2, exponent));
    ScaleBack(r.group1, exponent);
    ScaleBack(r.group2, exponent);
    return r;
}

}  // namespace

TTestResult TwoSampleTests::TTest(const Series& group1, const Series& group2)
{
    int e = 0;
    TTestResult r = InUnitsOfTheData(TTestInUnits, group1, group2, e);
    if (e != 0) {
        // The SDs scale back from their own values: they stay numbers where
        // the pooled variance lies beyond the doubles.
        r.pooledVariance = ScaledBack(r.pooledVariance, 2 * e);
        r.pooledSd = ScaledBack(r.pooledSd, e);
        r.standardError = ScaledBack(r.standardError, e);
    }
    return r;
}

FTestResult TwoSampleTests::FTest(const Series& group1, const Series& group2)
{
    int e = 0;
    return InUnitsOfTheData(FTestInUnits, group1, group2, e);
}

UTestResult TwoSampleTests::UTest(const Series& group1, const Series& group2)
{
    UTestResult r;
    Series ranks;
    SeriesElementKernels::CopyRange(ranks, group1, 1, -1, 0, 0, 1, 0);
    const std::size_t first = ranks.size();
    SeriesElementKernels::CopyRange(ranks, group2, 1, -1, 0, 0, 1, 1);
    ColumnTransformKernels::RankOrder(ranks);
    const double n1 = static_cast<double>(first), n2 = static_cast<double>(ranks.size() - first);
    const double n = n1 + n2;
    double q1 = 0, q2 = 0;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const double x = ranks[i];
        if (i < first) {
            r.rankSum1 += x;
            q1 += x * x;
        } else {
            r.rankSum2 += x;
            q2 += x * x;
        }
    }
    r.n1 = n1;
    r.n2 = n2;
    const double u1 = n1 * (n1 + 1) / 2 + n1 * n2 - r.rankSum1;
    const double u2 = n2 * (n2 + 1) / 2 + n1 * n2 - r.rankSum2;
    r.uMin = std::min(u1, u2);
    r.uMax = std::max(u1, u2);
    // An empty group leaves nothing to compare.
    if (n1 == 0 || n2 == 0)
        return r;
    const double mu = n1 * n2 / 2;
    const double sigma = std::sqrt((n2 + n1 + 1) * n1 * n2 / 12);
    const double varianceTies =
        n1 * n2 / ((n - 1) * n) * (q1 + q2) - (n + 1) * (n + 1) * n1 * n2 / (4 * (n - 1));
    r.z = (r.uMin - mu) / sigma;
    // All values tied: sigma corrected for ties is 0.
    if (varianceTies > 0) {
        r.zTies = (r.uMin - mu) / std::sqrt(varianceTies);
        const double p = TDistributionCdf(std::fabs(r.zTies), kNormalDf);
        r.pOneTailed = 1 - p;
        r.pTwoTailed = 2 * (1 - p);
    }
    return r;
}
