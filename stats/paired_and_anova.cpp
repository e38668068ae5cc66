#include "stats/paired_and_anova.h"

#include <algorithm>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"

namespace {

constexpr double kZOf95 = 1.95996;

bool Valid(double v, const std::optional<double>& userMissing)
{
    return !IsMissing(v) && !(userMissing && v == *userMissing);
}

}  // namespace

PairedTTestResult PairedAndAnova::PairedTTest(const Series& x, const Series& y, std::optional<double> missingX,
                                              std::optional<double> missingY)
{
    PairedTTestResult r;
    const std::size_t rows = std::max(x.size(), y.size());
    Series differences, px, py;
    px.reserve(rows);
    py.reserve(rows);
    double largest = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const double a = SeriesElementKernels::GetValue(x, static_cast<int>(i));
        const double b = SeriesElementKernels::GetValue(y, static_cast<int>(i));
        if (!Valid(a, missingX) || !Valid(b, missingY))
            continue;
        px.push_back(a);
        py.push_back(b);
        largest = std::max({largest, std::fabs(a), std::fabs(b)});
    }
    // Pairs near the ends of the doubles are differenced scaled by a power of
    // two: a difference of values near +-1e308 would overflow. t, p, r and d
    // are the same in any units; the differences' mean and SD scale back.
    const int e = MagnitudeScale(largest);
    differences.resize(px.size());
    for (std::size_t i = 0; i < px.size(); ++i)
        differences[i] = e == 0 ? px[i] - py[i] : std::ldexp(px[i], -e) - std::ldexp(py[i], -e);
    r.differences = Summarize(differences);
    const double m = r.differences.mean, s = r.differences.sd, n = r.differences.n;
    if (e != 0)
        ScaleBack(r.differences, e);
    if (!(s > 0)) {
        r.noSpread = true;
        return r;
    }
    r.t = m / (s / std::sqrt(n));
    r.df = n - 1;
    r.pOneTailed = 1 - TDistributionCdf(r.t, r.df);
    r.pTwoTailed = 2 * r.pOneTailed;

    const StatRecord pair = DescriptiveStatisticsKernels::Regress(px, py, -1, -1, 0, 0, 0, 0);
    r.pairs = pair.n;
    if (pair.r == kNotComputedCorrelation)
        return r;
    r.r = pair.r;
    const double p = CorrelationPValue(r.r, r.pairs);
    if (p >= 0)
        r.pCorrelation = p;
    if (r.pairs > 1) {
        // Cohen's d of the raw scores: the mean difference over the SD of
        // one score, sqrt(2 (1 - r)) times the SD of the differences.
        const double v = m / s * std::sqrt(2 * (1 - r.r));
        const double h = kZOf95 * std::sqrt(v * v / (2 * (r.pairs - 1)) + 2 * (1 - r.r) / r.pairs);
        r.effectLow = v - h;
        r.effectHigh = v + h;
    }
    return r;
}

namespace {

// The analysis of dependent values of ordinary magnitude.
AnovaResult AnovaInUnits(const Series& g, const Series& y, std::optional<double> missingG,
                         std::optional<double> missingY)
{
    AnovaResult r;
    const std::size_t rows = std::min(g.size(), y.size());
    Series keptGroups, keptValues;
    for (std::size_t i = 0; i < rows; ++i) {
        const bool whole = g[i] == std::trunc(g[i]);
        if (Valid(g[i], missingG) && !whole)
            ++r.notWhole;
        if (!Valid(g[i], missingG) || !Valid(y[i], missingY) || !whole)
            continue;
        keptGroups.push_back(g[i]);
        keptValues.push_back(y[i]);
    }
    const SampleSummary total = Summarize(keptValues);
    r.n = total.n;
    r.grandMean = total.mean;
    r.totalVariance = total.variance;

    SortingKernels::Sort(keptGroups, 1);
    Series levels;
    for (double v : keptGroups)
        if (levels.empty() || v != levels.back())
            levels.push_back(v);

    // The dependent values of each level, in row order; missing values and
    // the user missing code stay in to be counted.
    std::vector<Series> perLevel(levels.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (i >= g.size() || !Valid(g[i], missingG))
            continue;
        const auto at = std::lower_bound(levels.begin(), levels.end(), g[i]);
        if (at != levels.end() && *at == g[i])
            perLevel[static_cast<std::size_t>(at - levels.begin())].push_back(y[i]);
    }

    // The level means enter the between-groups sum as deviations from the
    // grand mean as held, so that values far from 0 (1e12 + 0.1, ...) keep
    // the digits in which their means differ.
    const HeldMean grand{total.mean, total.meanLow};
    double between = 0, within = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        Series taken;
        for (double v : perLevel[l])
            if (Valid(v, missingY))
                taken.push_back(v);
        AnovaLevel level;
        level.level = levels[l];
        level.values = Summarize(taken);
        level.read = static_cast<long>(perLevel[l].size());
        level.median = DescriptiveStatisticsKernels::Median(taken, 0, 0, 0, -1);
        if (level.values.n > 0) {
            const double d = DeviationFrom(level.values.mean, grand) + level.values.meanLow;
            between += level.values.n * d * d;
            within += (level.values.n - 1) * level.values.variance;
        }
        r.levels.push_back(level);
    }
    const double k = static_cast<double>(levels.size());
    r.betweenVariance = k > 1 ? between / (k - 1) : between;
    if (k < r.n)
        r.withinVariance = within / (r.n - k);
    r.betweenSquares = k > 1 ? r.betweenVariance * (k - 1) : r.betweenVariance;
    r.withinSquares = Computable(r.withinVariance) ? r.withinVariance * (r.n - k) : 0;
    r.totalSquares = r.totalVariance * (r.n - 1);
    if (k > 1 && Computable(r.withinVariance) && r.withinVariance > 0) {
        r.f = r.betweenVariance / r.withinVariance;
        r.p = FTestP(r.betweenVariance, r.withinVariance, static_cast<int>(k - 1), static_cast<int>(r.n - k), 0);
    }
    // Between and total sums are taken apart; rounding must not carry their
    // ratio beyond the whole.
    if (r.totalVariance > 0)
        r.explained = std::clamp(100 * r.betweenSquares / r.totalSquares, 0.0, 100.0);
    return r;
}

}  // namespace

AnovaResult PairedAndAnova::OneFactorAnova(const Series& g, const Series& y, std::optional<double> missingG,
                                           std::optional<double> missingY)
{
    const int e = MagnitudeScale(y, missingY);
    if (e == 0)
        return AnovaInUnits(g, y, missingG, missingY);
    // The user missing code stays a missing value among the scaled values.
    Series coded(y);
    if (missingY)
        for (double& v : coded)
            if (v == *missingY)
                v = kMissingValue;
    AnovaResult r = AnovaInUnits(g, ScaledValues(coded, e), missingG, std::nullopt);
    for (AnovaLevel& l : r.levels) {
        ScaleBack(l.values, e);
        l.median = IsMissing(l.median) ? l.median : ScaledBack(l.median, e);
    }
    // F, p and the explained share are the same in any units.
    r.grandMean = ScaledBack(r.grandMean, e);
    r.totalVariance = ScaledBack(r.totalVariance, 2 * e);
    r.betweenVariance = ScaledBack(r.betweenVariance, 2 * e);
    r.withinVariance = ScaledBack(r.withinVariance, 2 * e);
    r.betweenSquares = ScaledBack(r.betweenSquares, 2 * e);
    r.withinSquares = ScaledBack(r.withinSquares, 2 * e);
    r.totalSquares = ScaledBack(r.totalSquares, 2 * e);
    return r;
}
