#include "numeric/kernels_spectra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/fourier_transform.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_transforms.h"
#include "numeric/lagged_pearson.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/stat_record.h"

namespace {

// The series with gaps filled by the time-series convention; false when no
// value is valid.
bool FilledSeries(const Series& x, Series& values)
{
    values = x;
    for (double& v : values)
        v = StorableValue(v);
    SeriesElementKernels::FillMissingWithLast(values);
    return !values.empty() && !IsMissing(values[0]);
}

int Percent(double part, double whole) { return static_cast<int>(part / whole * 100.0); }

// The slice of s from the 1-based position begin to its end position: the
// given last position when it lies inside s and beyond begin, else the end of s.
Series Slice(const Series& s, int begin, int last)
{
    const int length = static_cast<int>(s.size());
    const int end = (last > 0 && last <= length && last > begin) ? last : length;
    if (begin > end)
        return {};
    return Series(s.begin() + (begin - 1), s.begin() + end);
}

// The correlations by lag; false when poll (asked before each lag, with the
// share of all lags in both directions, `before` of them done earlier) asked
// to stop, out then holding the lags done.
bool LaggedCorrelations(const Series& leading, const Series& following, int first, int last, int lags,
                        int skipFlag, double skipValue, const ProgressPoll& poll, int before, Series& out)
{
    out.clear();
    for (int k = 0; k < lags; ++k) {
        if (!(first + k < static_cast<int>(leading.size()) - 7))
            continue;
        if (poll && poll(static_cast<int>(50.0 * (before + k) / lags)))
            return false;
        const Series a = Slice(leading, first + k, last);
        const Series b = Slice(following, first, last);
        const double r = DescriptiveStatisticsKernels::Regress(a, b, -1, -1, skipFlag, skipValue, 0, 0).r;
        out.push_back(r <= 2.0 ? StorableValue(r) : kMissingValue);
    }
    return true;
}

// First position a < n - 2 where test(a) holds, or -1.
template <class Test>
int FirstPosition(const Series& c, Test test)
{
    for (int a = 0; a + 2 < static_cast<int>(c.size()); ++a)
        if (test(a))
            return a;
    return -1;
}

}  // namespace

void SpectrumKernels::FourierSpectrum(const Series& x, Series& result, int phasesFlag, const ProgressPoll& poll)
{
    result.clear();
    const int n = static_cast<int>(x.size());
    // One transform of the whole series: a long one runs while the windows
    // are served, and the poll, asked as they are, may end it between its
    // passes.
    auto step = [&](const ProgressPoll& asked) {
        const FourierStopScope scope(asked);
        Series values;
        if (n < 11 || !FilledSeries(x, values))
            return;
        // Only the form asked for is computed.
        Series chosen(values.size(), 0.0);
        if (DftAmplitudePhase(values.data(), n, phasesFlag ? nullptr : chosen.data(),
                              phasesFlag ? chosen.data() : nullptr) != 0)
            return;
        result.assign(chosen.begin(), chosen.begin() + n / 2);
        for (double& v : result)
            v = StorableValue(v);
        if (!phasesFlag)
            ColumnTransformKernels::Normalize(result, 0.0, 1.0, 0, 0.0);
    };
    if (x.size() < kPumpedStepElements)
        step(ProgressPoll());
    else
        RunStoppableStep(x.size(), step, [&] { return poll && poll(50); });
}

void SpectrumKernels::AutoCorrelation(const Series& x, const Series& y, Series& result, unsigned largestLag,
                                      platform::Window* parent)
{
    result.clear();
    if (largestLag == 0)
        return;
    KernelProgress progress(parent, "Auto Correlation...", KernelProgress::Buttons::kStop);
    if (LaggedPearson(x, y, largestLag, result, [&progress](int percent) {
            progress.SetPosition(percent);
            return progress.StopPressed();
        }))
        progress.SetPosition(100);
}

bool SpectrumKernels::AutocorrelationSpectrum(const Series& x, Series& result, platform::Window* parent)
{
    const std::size_t n = x.size();
    const std::size_t lags = static_cast<std::size_t>(0.8 * static_cast<double>(n));
    result.clear();
    Series values;
    if (lags == 0 || !FilledSeries(x, values))
        return true;
    // The sums are taken about a value near the series' mean: covariances do
    // not change, while sums of x and x² of values far from 0 (1e9 + 0.1,
    // ...) would lose every digit of their spread. The first value anchors
    // that mean, so a constant series is exactly 0 about it. Values near the
    // ends of the doubles are taken in units 2^exponent, in which their sums
    // and squares stay inside the doubles; the spectrum, a variance, goes
    // back with twice the exponent.
    const int exponent = MagnitudeScaleOf(values.data(), values.size(), [](double) { return true; });
    if (exponent != 0)
        for (double& v : values)
            v = std::ldexp(v, -exponent);
    double offsets = 0.0;
    for (double v : values)
        offsets += v - values[0];
    const double centre = values[0] + offsets / static_cast<double>(n);
    for (double& v : values)
        v -= centre;
    KernelProgress progress(parent, "Auto Correlation...", KernelProgress::Buttons::kStop);
    Series covariance(lags + 1, 0.0);
    double variance = 0.0;
    for (std::size_t g = 0; g <= lags; ++g) {
        // The statistics record's formulas, in one tight pass per lag.
        const std::size_t pairs = n - g;
        double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
        for (std::size_t j = 0; j < pairs; ++j) {
            const double a = values[j], b = values[j + g];
            sx += a;
            sxx += a * a;
            sy += b;
            syy += b * b;
            sxy += a * b;
        }
        const double count = static_cast<double>(pairs);
        const double vx = (sxx - sx * sx / count) / count;
        const double vy = (syy - sy * sy / count) / count;
        // Without spread at this lag the record computes no covariance; its
        // 9.99 mark is no covariance, so the lag adds nothing.
        covariance[g] = (vx > 0.0 && vy > 0.0) ? (sxy - sy * sx / count) / count : 0.0;
        if (g == 0 && vx > 0.0)
            variance = count > 2 ? vx * count / (count - 1) : vx;
        progress.SetPosition(Percent(static_cast<double>(g), static_cast<double>(lags)));
        if (progress.StopPressed())
            return false;
    }
    progress.SetText("Spectrum...");
    const double m = static_cast<double>(lags);
    Series weighted(lags + 1, 0.0);
    for (std::size_t g = 1; g <= lags; ++g) {
        const double t = static_cast<double>(g) / m;
        const double w = (static_cast<double>(g) <= m / 2.0) ? 1.0 - 6.0 * t * t + 6.0 * t * t * t
                                                             : 2.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
        weighted[g] = w * covariance[g];
    }
    // cos(π·g·e/M) depends only on g·e modulo 2M.
    Series cosines(2 * lags);
    for (std::size_t j = 0; j < 2 * lags; ++j)
        cosines[j] = std::cos(std::numbers::pi * static_cast<double>(j) / m);
    for (std::size_t e = 1; e <= lags; ++e) {
        progress.SetPosition(Percent(static_cast<double>(e), m));
        if (progress.StopPressed()) {
            result.clear();
            return false;
        }
        double sum = 0.0;
        std::size_t angle = 0;
        for (std::size_t g = 1; g <= lags; ++g) {
            angle += e;
            if (angle >= 2 * lags)
                angle -= 2 * lags;
            sum += weighted[g] * cosines[angle];
        }
        result.push_back(
            StorableValue(ScaledBack(variance / (2.0 * std::numbers::pi) + sum / std::numbers::pi, 2 * exponent)));
    }
    return true;
}

bool SpectrumKernels::CrossCorrelation(Series& x, Series& y, int first, int last, int lags, int skipFlag,
                                       double skipValue, const ProgressPoll& poll)
{
    if (first <= 0)
        first = 1;
    if (lags <= 0)
        lags = 100;
    Series xLeading, yLeading;
    bool finished = true;
    if (x.size() > 20 && y.size() > 20)
        finished = LaggedCorrelations(x, y, first, last, lags, skipFlag, skipValue, poll, 0, xLeading) &&
                   LaggedCorrelations(y, x, first, last, lags, skipFlag, skipValue, poll, lags, yLeading);
    x = std::move(xLeading);
    y = std::move(yLeading);
    return finished;
}

int SpectrumKernels::CrossCorrelationLags(std::size_t leading, std::size_t following, int first, int lags)
{
    if (leading <= 20 || following <= 20)
        return 0;
    if (first <= 0)
        first = 1;
    if (lags <= 0)
        lags = 100;
    // Lag k is taken while first + k < length - 7.
    const long long taken = static_cast<long long>(leading) - 7 - first;
    return static_cast<int>(std::clamp<long long>(taken, 0, lags));
}

int SpectrumKernels::ChooseTimeLag(const Series& curve)
{
    const Series& c = curve;
    auto localMinimum = [&c](int a) { return c[a] > c[a + 1] && c[a + 1] < c[a + 2]; };
    const int passes[4] = {
        FirstPosition(c, [&c](int a) { return c[a] >= 1e-4 && c[a + 1] <= 1e-4; }) + 1,
        FirstPosition(c, [&c](int a) { return c[a] < 0.05; }),
        FirstPosition(c, [&](int a) { return localMinimum(a) && c[a + 1] <= 0.08; }) + 1,
        FirstPosition(c, localMinimum) + 1,
    };
    // A pass that finds nothing (-1, or 0 after the +1) or finds position 0 gives 0.
    for (int lag : passes)
        if (lag > 0)
            return lag;
    // Later passes raise the threshold 0.05 + i/80 until every examined value lies
    // below it; after that each pass repeats the same first position.
    double highest = -1e300;
    for (int a = 0; a + 2 < static_cast<int>(c.size()); ++a)
        if (c[a] == c[a])
            highest = std::max(highest, c[a]);
    for (int i = 5;; ++i) {
        const double threshold = 0.05 + i / 80.0;
        const int lag = FirstPosition(c, [&c, threshold](int a) { return c[a] < threshold; });
        if (lag > 0)
            return lag;
        if (lag == 0 || threshold > highest)
            return 1;
    }
}
