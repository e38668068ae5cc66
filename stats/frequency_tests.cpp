/*
 * Compares two proportions, two cumulative frequency distributions, observed with expected counts,
 * and two yes/no variables. Each test works on its own arguments and shares no state with the
 * others. Input that rules a test out is recorded as a stop reason in the result, and values
 * computed before that point stay filled in. Pairs with a missing value are left out of the
 * distribution and expected-count tests.
 */
#include "stats/frequency_tests.h"

#include <algorithm>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/missing_value.h"

namespace {

constexpr double kZOf95 = 1.95997;
constexpr double kNormalDf = 90000;
constexpr double kExactLimit = 1000;

// Largest valid value; 0 for none.
double LargestValid(const Series& values)
{
    double largest = 0;
    for (double v : values)
        if (!IsMissing(v))
            largest = std::max(largest, v);
    return largest;
}

// One-sided exact p in the observed direction: with X the successes of
// group 1 in the hypergeometric table of the margins, P(X <= k1) when the
// first rate is the lower one, else P(X >= k1). A tail may exceed 0.5 in a
// discrete distribution; halving the doubled two-sided value cannot show that.
double ExactOneTailed(double n1, double k1, double n2, double k2)
{
    // Both group sizes must be above 0 here; the caller has already returned for empty groups.
    const double total = n1 + n2, k = k1 + k2;
    const bool lower = k1 / n1 < k2 / n2;
    // The bounds keep every cell of the table at 0 or more. For 1 of 10 against 6 of 10, k = 7 and
    // m runs from max(0, 7 - 10) = 0 to 1, giving 2220 / 77520, about 0.029. Equal rates take the
    // upper tail.
    const double from = lower ? std::max(0.0, k - n2) : k1;
    const double to = lower ? k1 : std::min(k, n1);
    double sum = 0;
    for (double m = from; m <= to; ++m) {
        // A negative term means the probability was not obtained; half the two-sided Fisher value
        // is then returned instead of a partial sum.
        const double term = HypergeometricProbability(total, k, n1, m);
        if (term < 0)
            return FisherExactTest(n1, n2, k1 / n1, k2 / n2) / 2;
        sum += term;
    }
    return std::min(sum, 1.0);
}

// Share a of b, or not computable for an empty margin.
double Share(double a, double b) { return b > 0 ? a / b : kNotComputable; }

}  // namespace

ProportionTestResult FrequencyTests::CompareProportions(double n1, double k1, double n2, double k2)
{
    using Stop = ProportionTestResult::Stop;
    ProportionTestResult r;
    r.n1 = n1;
    r.k1 = k1;
    r.n2 = n2;
    r.k2 = k2;
    // -1 marks odds without a finite value, as when every case is a success. The odds are filled
    // in before the stops below, so they remain even when no test is run.
    r.odds1 = n1 - k1 > 0 ? k1 / (n1 - k1) : -1;
    r.odds2 = n2 - k2 > 0 ? k2 / (n2 - k2) : -1;
    // A zero cell would put an infinite term in w or a zero in the logarithm, so the ratios need
    // all four cells filled.
    if (r.odds1 != -1 && r.odds1 != 0 && r.odds2 != -1 && r.odds2 != 0) {
        // The interval is built on the log scale. For 20 of 50 against 10 of 50 the ratio is
        // (20/30) / (10/40) = 2.67, w = 0.208 and h = 0.895, which gives about 1.09 to 6.52.
        const double w = 1 / k1 + 1 / k2 + 1 / (n1 - k1) + 1 / (n2 - k2);
        const double h = kZOf95 * std::sqrt(w);
        r.oddsRatios = true;
        r.ratio12 = r.odds1 / r.odds2;
        r.low12 = std::exp(std::log(r.ratio12) - h);
        r.high12 = std::exp(std::log(r.ratio12) + h);
        r.ratio21 = r.odds2 / r.odds1;
        r.low21 = std::exp(std::log(r.ratio21) - h);
        r.high21 = std::exp(std::log(r.ratio21) + h);
    }
    if (n1 == 0 || n2 == 0) {
        r.stop = Stop::kNoCases;
        return r;
    }
    const double p1 = k1 / n1, p2 = k2 / n2;
    // When both rates are 0 or both are 1, the pooled variance is 0 and z would divide by it.
    const bool atEnds = (p1 == 0 || p1 == 1) && (p2 == 0 || p2 == 1);
    if (atEnds || p1 > 1 || p2 > 1) {
        r.stop = Stop::kNoComparison;
        return r;
    }
    // Continuity correction towards 0, never past it.
    const double c = (1 / n2 + 1 / n1) / 2;
    const double d = p1 - p2;
    // With 50 cases in each group c is 0.02, so a difference of 0.20 becomes 0.18, and one of
    // -0.01 becomes 0 instead of changing sign.
    const double corrected = std::copysign(std::max(std::fabs(d) - c, 0.0), d);
    const double n = n1 + n2;
    const double pooled = (p1 * n1 + p2 * n2) / n;
    const double s0 = std::sqrt(pooled * (1 - pooled) / n2 + pooled * (1 - pooled) / n1);
    r.z = std::fabs(corrected / s0 * std::sqrt((n - 1) / n));
    // With this many degrees of freedom the t distribution is practically the normal one.
    r.pZOneTailed = 1 - TDistributionCdf(r.z, kNormalDf);
    r.df = n - 2;
    if (r.df >= 1) {
        // k(1 - p) is a group's sum of squares for 0/1 data, and n / (n1 * n2) equals 1/n1 + 1/n2.
        // This is therefore the pooled standard error of a two-sample t test.
        const double s = std::sqrt(((1 - p1) * k1 + (1 - p2) * k2) / r.df * n / (n1 * n2));
        if (s > 0) {
            r.t = std::fabs(corrected / s);
            r.pTOneTailed = 1 - TDistributionCdf(r.t, std::floor(r.df));
        }
    }
    // z and t are already in the result; only the exact values are left out. A total of exactly
    // 1000 is still computed.
    if (n > kExactLimit) {
        r.stop = Stop::kTooManyForExact;
        return r;
    }
    r.pExactOneTailed = ExactOneTailed(n1, k1, n2, k2);
    r.pExactTwoTailed = FisherExactFromRates(n1, n2, p1, p2);
    return r;
}

KsFrequencyResult FrequencyTests::CompareFrequencyDistributions(const Series& a, const Series& b)
{
    using Stop = KsFrequencyResult::Stop;
    KsFrequencyResult r;
    if (LargestValid(a) > 1) {
        r.stop = Stop::kFirstAboveOne;
        return r;
    }
    if (LargestValid(b) > 1) {
        r.stop = Stop::kSecondAboveOne;
        return r;
    }
    if (a.size() != b.size()) {
        r.stop = Stop::kSizesDiffer;
        return r;
    }
    // Each b is compared with its own a and with the a before it.
    double carried = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsMissing(a[i]) || IsMissing(b[i]))
            continue;
        // The first b is compared with 0 as the a before it. With a = 0.2, 0.5 and b = 0.4, 0.5
        // the distances are 0.2 and 0.4, then 0 and 0.3, so D is 0.4.
        r.d = std::max({r.d, std::fabs(a[i] - b[i]), std::fabs(carried - b[i])});
        // Reached only for complete pairs, so a skipped row leaves the last used a in place.
        carried = a[i];
        ++r.categories;
    }
    // The alternating tail series gives values above 1 for a very small
    // distance (2 for D = 0); a probability stays at most 1.
    r.p = std::min(1.0, SampleTestKernels::KolmogorovSmirnovP(r.categories, r.d, 999));
    return r;
}

ChiSquareFitResult FrequencyTests::ObservedAgainstExpected(const Series& expected, const Series& observed)
{
    ChiSquareFitResult r;
    double smallest = 0;
    bool any = false;
    for (double e : expected) {
        if (IsMissing(e))
            continue;
        // Starts from the first valid value; starting the minimum from 0 would make every input
        // look as if it held a zero.
        smallest = any ? std::min(smallest, e) : e;
        any = true;
    }
    if (!any || smallest <= 0) {
        r.stop = ChiSquareFitResult::Stop::kExpectedZero;
        return r;
    }
    if (expected.size() != observed.size()) {
        r.stop = ChiSquareFitResult::Stop::kSizesDiffer;
        return r;
    }
    const std::size_t rows = expected.size();
    auto kept = [&](std::size_t i) { return !IsMissing(expected[i]) && !IsMissing(observed[i]); };
    double e = 0, o = 0;
    int n = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        if (!kept(i))
            continue;
        e += expected[i];
        o += observed[i];
        ++n;
    }
    r.scaledExpected.assign(rows, kMissingValue);
    for (std::size_t i = 0; i < rows; ++i) {
        if (!kept(i))
            continue;
        // Scales the expected values to the observed total, so they may be given as ratios.
        // Expected 1, 1, 2 with observed 10, 20, 30 become 15, 15, 30; chi-square is 25/15 + 25/15
        // + 0 = 3.33 with 2 df.
        const double scaled = expected[i] / e * o;
        r.scaledExpected[i] = scaled;
        r.chiSquare += (observed[i] - scaled) * (observed[i] - scaled) / scaled;
    }
    // Counts the pairs used, not the rows.
    r.df = n - 1;
    // If all observed counts are 0, the scaled values are 0 too, and 0/0 makes the sum NaN.
    if (!std::isfinite(r.chiSquare))
        r.chiSquare = kNotComputable;
    else if (r.df >= 1)
        r.p = 1 - ChiSquareCdf(r.chiSquare, r.df);
    return r;
}

FourFoldResult FrequencyTests::CrossTable(const Series& x, const Series& y)
{
    FourFoldResult r;
    int both, onlyY, onlyX, neither;
    SampleTestKernels::FourFoldCounts(x, y, both, onlyY, onlyX, neither);
    // The first index is the value of x, the second that of y.
    r.f[0][0] = neither;
    r.f[1][0] = onlyX;
    r.f[0][1] = onlyY;
    r.f[1][1] = both;
    // Doubles, because the product of the four margins soon exceeds the range of an int.
    const double f00 = neither, f10 = onlyX, f01 = onlyY, f11 = both;
    const double m = f00 + f10 + f01 + f11;
    r.total = static_cast<long>(m);
    const double column[2] = {f00 + f01, f10 + f11};  // by the value of variable 1
    const double row[2] = {f00 + f10, f01 + f11};     // by the value of variable 2
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            r.expected[a][b] = m > 0 ? row[b] * column[a] / m : kNotComputable;
            // Negated, so that an expected value that is NaN would be counted as well.
            if (!(r.expected[a][b] >= 5))
                ++r.expectedBelowFive;
        }
    }
    const double q = row[0] * row[1] * column[0] * column[1];
    const double d = f11 * f00 - f01 * f10;
    // An empty margin leaves chi-square and phi undefined.
    if (q != 0) {
        // With f11 = 30, f00 = 40, f01 = 10 and f10 = 20, d = 1000 and q = 6000000, so chi-square
        // is 16.67 and phi 0.41. Phi keeps the sign of d, which chi-square loses.
        r.chiSquare = d * d * m / q;
        r.p = r.chiSquare > 0 ? 1 - ChiSquareCdf(r.chiSquare, 1) : 1;
        r.phi = d / std::sqrt(q);
    }
    // x is taken as the true state and y as the test result. The counts of the example above give
    // 30/40 = 0.75, 40/60 = 0.67, 30/50 = 0.60 and 40/50 = 0.80.
    r.positivePredictive = Share(f11, f11 + f01);
    r.negativePredictive = Share(f00, f00 + f10);
    r.sensitivity = Share(f11, f11 + f10);
    r.specificity = Share(f00, f01 + f00);
    return r;
}
