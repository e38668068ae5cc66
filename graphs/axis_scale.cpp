/*
 * Chooses limits and step widths for plot axes, places the ticks and writes their labels. The two
 * range functions multiply the data by tens until it is large enough to round outward to whole
 * numbers, then scale back. EnumerateTicks turns limits and a step, such as NiceTickStep returns,
 * into multiples of that step. The label functions print such values, divided by an extension on
 * the y axis. No state is kept between calls.
 */
#include "graphs/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/text_functions.h"

namespace {

// More ticks than this inside one range cannot be told apart on any page.
constexpr double kMostTicks = 1e6;

// Halves go up, so -0.5 gives 0; the range functions therefore test both x and -x for a usable
// magnitude.
double RoundToNearest(double x) { return std::floor(x + 0.5); }

std::string Format(const char* format, double v)
{
    // Large enough for the longest double: 309 digits before the point, 12 decimals, sign, point
    // and blank.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

std::string WithComma(std::string text, bool germanNumbers)
{
    if (germanNumbers)
        ToDecimalComma(text);
    return text;
}

bool IsWhole(double v, double tolerance) { return std::fabs(v - std::round(v)) < tolerance; }

}  // namespace

AxisLimits NiceLimits(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return {};
    // Equal values would leave no range: 5 and 5 become 5 to 6.
    if (a == b)
        a += 1;
    double hi = std::max(a, b);
    double lo = std::min(a, b);
    AxisLimits limits;
    int n = 0;
    for (;;) {
        if (n > 9)
            return {};
        if (RoundToNearest(hi) > 0 || RoundToNearest(lo) > 0 || RoundToNearest(-lo) > 0 || RoundToNearest(-hi) > 0) {
            limits.upper = std::ceil(hi);
            limits.lower = std::floor(lo);
            break;
        }
        // For 0.12 and 0.03 one round gives 1.2 and 0.3, hence 2 and 0, scaled back to 0.2 and 0.
        hi *= 10;
        lo *= 10;
        ++n;
    }
    const double scale = std::pow(10.0, n);
    limits.upper /= scale;
    limits.lower /= scale;
    return limits;
}

// Scaling brings r above 5 and up to 50, so the step cuts r into 4 to 10 parts: 3 becomes 30,
// picks 5 and returns 0.5. The result 0 for an unusable r makes EnumerateTicks return no ticks.
double NiceTickStep(double r)
{
    if (!(r > 0) || !std::isfinite(r))
        return 0;
    double a = r;
    int n = 0;
    while (a <= 5) {
        a *= 10;
        ++n;
    }
    while (a > 50) {
        a /= 10;
        --n;
    }
    double step = 1;
    if (a > 10 && a <= 20)
        step = 2;
    else if (a > 20 && a <= 50)
        step = 5;
    return step * std::pow(10.0, -n);
}

// Unlike NiceLimits this does not sort, so the larger value must come first.
AxisLimits NiceAxisRange(double high, double low)
{
    AxisLimits limits;
    if (!std::isfinite(high) || !std::isfinite(low))
        return {1, -1};
    int n = 0;
    double h = high, l = low;
    while (limits.upper == limits.lower && n < 10) {
        if (RoundToNearest(h) > 0 || RoundToNearest(l) > 0 || RoundToNearest(-l) > 0 || RoundToNearest(-h) > 0) {
            limits.upper = std::ceil(h);
            limits.lower = std::floor(l);
            break;  // whatever came out: a constant whole number rounds to itself
        }
        h *= 10;
        l *= 10;
        ++n;
    }
    const double scale = std::pow(10.0, n);
    limits.upper /= scale;
    limits.lower /= scale;
    // A constant 3 arrives here as 3 and 3 and leaves as 4 and 2.
    if (!(limits.upper > limits.lower)) {
        limits.upper += 1;
        limits.lower -= 1;
    }
    return limits;
}

// Lists the positive side first, each side running outward from zero; zero itself gets no tick.
std::vector<AxisTick> EnumerateTicks(double lo, double hi, double step, const TickRhythm& rhythm)
{
    std::vector<AxisTick> ticks;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return ticks;
    // Beyond 2^53 steps from 0 neighbouring ticks are no longer distinct doubles.
    if ((hi - lo) / step > kMostTicks || std::fabs(lo) / step > 9e15 || std::fabs(hi) / step > 9e15)
        return ticks;
    const long long every = std::max<long long>(1, rhythm.labelEvery);
    const bool inclusive = rhythm.inclusiveEnds;
    // A tick a rounding error away from an end counts as lying on it.
    const double eps = step * 1e-9;
    auto belowHi = [&](double t) { return inclusive ? t <= hi + eps : t < hi - eps; };
    auto aboveLo = [&](double t) { return inclusive ? t >= lo - eps : t > lo + eps; };

    // Positive side: k = 1 .. kLast, visible from kFirst on.
    long long kLast = 0;
    if (belowHi(step)) {
        // The division only estimates the last index; the loops settle it. With hi 5 and step 1 it
        // is 4, or 5 when the ends are inclusive.
        kLast = std::max<long long>(1, static_cast<long long>(std::ceil(hi / step)) - 1);
        while (belowHi(static_cast<double>(kLast + 1) * step))
            ++kLast;
        while (kLast >= 1 && !belowHi(static_cast<double>(kLast) * step))
            --kLast;
    }
    long long kFirst = 1;
    if (lo > step)
        kFirst = std::max<long long>(1, static_cast<long long>(std::floor(lo / step)));
    // A tick on the end nearer zero stays even with exclusive ends: 2 to 5 by 1 gives 2, 3, 4.
    while (kFirst > 1 && static_cast<double>(kFirst - 1) * step >= lo - eps)
        --kFirst;
    while (kFirst <= kLast && static_cast<double>(kFirst) * step < lo - eps)
        ++kFirst;
    for (long long k = kFirst; k <= kLast; ++k)
        ticks.push_back({static_cast<double>(k) * step, k, k % every == 0});

    // Negative side: j = 1 .. jLast for t = -j * step, visible from jFirst on.
    const long long start = rhythm.carryCountToNegative ? kLast % every : 0;
    long long jLast = 0;
    if (aboveLo(-step)) {
        jLast = std::max<long long>(1, static_cast<long long>(std::ceil(-lo / step)) - 1);
        while (aboveLo(-static_cast<double>(jLast + 1) * step))
            ++jLast;
        while (jLast >= 1 && !aboveLo(-static_cast<double>(jLast) * step))
            --jLast;
    }
    long long jFirst = 1;
    if (-hi > step)
        jFirst = std::max<long long>(1, static_cast<long long>(std::floor(-hi / step)));
    while (jFirst > 1 && -static_cast<double>(jFirst - 1) * step <= hi + eps)
        --jFirst;
    while (jFirst <= jLast && -static_cast<double>(jFirst) * step > hi + eps)
        ++jFirst;
    // With kLast 3 and every fifth tick labelled, a carried count labels j = 2 and 7, otherwise 5
    // and 10.
    for (long long j = jFirst; j <= jLast; ++j)
        ticks.push_back({-static_cast<double>(j) * step, -j, (start + j) % every == 0});
    return ticks;
}

std::string XYAxisLabel(double t, bool germanNumbers) { return WithComma(Format("%6.1f ", t), germanNumbers); }

int YLabelDecimals(double stepOverExtension)
{
    const double s = std::fabs(stepOverExtension);
    if (s >= 0.1 || !std::isfinite(s))
        return 1;
    // Just under 0.05, so that a step of 0.05 with a rounding error still gets two decimals.
    if (s >= 0.049)
        return 2;
    if (s >= 0.001 || s == 0)
        return 3;
    // Enough decimals that the step itself is written exactly.
    int decimals = 4;
    // 0.00025 is not whole at four decimals but is 25 at five, so five are used.
    while (decimals < 12 && !IsWhole(s * std::pow(10.0, decimals), 1e-6))
        ++decimals;
    return decimals;
}

std::string YTickLabel(double t, double step, double extension, bool germanNumbers, int* decimalsUsed)
{
    const double ext = extension == 0 ? 1.0 : extension;
    const double shown = t / ext;
    int decimals = 0;
    // Whole values print without decimals, whatever the step.
    if (!IsWhole(shown, 1e-9))
        decimals = YLabelDecimals(step / ext);
    if (decimalsUsed)
        *decimalsUsed = decimals;
    return YEndLabel(t, ext, decimals, germanNumbers);
}

std::string YEndLabel(double value, double extension, int decimals, bool germanNumbers)
{
    const double ext = extension == 0 ? 1.0 : extension;
    char format[16];
    // Builds the format at run time: 2 decimals give "%6.2f ". The clamp keeps it within the 16
    // characters.
    std::snprintf(format, sizeof format, "%%6.%df ", std::clamp(decimals, 0, 12));
    return WithComma(Format(format, value / ext), germanNumbers);
}

