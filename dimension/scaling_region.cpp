/*
 * Reduces a ln C over ln l curve to a pair of distance limits, and a row of D2 values to one
 * levelled-off D2. ComputeCurveSlopes has to run first: FindScalingRegion searches in the slopes
 * and the start cut it leaves in the curve, and reads the values of lnL at the very end, when
 * positions become distances. SaturationTest is independent of both. No state is kept between
 * calls.
 */
#include "dimension/scaling_region.h"

#include <cmath>
#include <cstdio>

#include "numeric/checked_integer.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"

namespace {

// Element access that reads the missing value outside the array, as the
// rules of the search expect at both ends.
double At(const Series& s, int index)
{
    return SeriesElementKernels::GetValue(s, index);
}

// printf ignores surplus arguments, so c does no harm to a format with two placeholders. A longer
// text, which %f can produce from a huge value, is cut at the buffer.
std::string Format(const char* format, double a, double b, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string FormatInts(const char* format, int a, int b)
{
    char text[80];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

struct SlopeStatistics {
    double mean = 0;
    double meanLow = 0;  // what rounding left of the mean
    double sd = 0;
    double count = 0;
    double median = 0;
};

// Mean, SD and count of slopes [a, e) and the median of the 1-based slopes
// a .. e, by the workspace's own range rules.
SlopeStatistics Describe(const Series& slopes, int a, int e)
{
    SlopeStatistics s;
    const StatRecord record = DescriptiveStatisticsKernels::Describe(slopes, a, e, 0, 0.0);
    s.mean = record.meanX;
    s.meanLow = record.meanXLow;
    s.sd = record.sdX;
    s.count = record.n;
    s.median = DescriptiveStatisticsKernels::Median(slopes, 0, 0.0, a, e);
    return s;
}

}  // namespace

// Starts from empty slopes, so it can be run again on a changed curve. The loop overwrites the
// cut, so the last match stays: with dimension 3 the slopes 0, 4.1, 2, 1.9 give startCut 2, which
// is also the index of the first slope behind the cut.
void ComputeCurveSlopes(CorrelationCurve& curve, int dimension)
{
    curve.slopes.clear();
    curve.startCut = -1;
    for (std::size_t p = 1; p < curve.lnL.size(); ++p) {
        const double slope = (curve.lnC[p] - curve.lnC[p - 1]) / (curve.lnL[p] - curve.lnL[p - 1]);
        curve.slopes.push_back(slope);
        if (slope == 0 || slope > dimension)
            curve.startCut = static_cast<int>(p);
    }
}

RegionSearch FindScalingRegion(const CorrelationCurve& curve, int accuracy, const RegionTrace& trace)
{
    const Series& S = curve.slopes;
    const int slopeCount = static_cast<int>(S.size());
    const int pointCount = static_cast<int>(curve.lnL.size());
    const int c = curve.startCut;
    auto show = [&](const char* caption, const std::string& text) {
        if (trace)
            trace(caption, text);
    };

    // Longest run of positive slopes; the first of equally long runs wins.
    int a = c, b = -1, best = 0;
    // b ends one past the run: slopes 1, 2, 0, 3 give a = 0 and b = 2. Without a positive slope, a
    // stays at the cut and b at -1.
    for (int q0 = 0; q0 <= pointCount - 2; ++q0) {
        int q = q0;
        while (q < slopeCount && S[q] > 0)
            ++q;
        if (q - q0 > best) {
            best = q - q0;
            a = q0;
            b = q;
        }
    }
    // The cut counts only if it leaves a tenth of the bins before the run's end. With accuracy 100
    // and b = 40, a cut at 30 can raise a to 30, while one at 31 is ignored.
    if (c <= b - accuracy / 10)
        a = std::max(a, c);
    const int a0 = a, b0 = b;
    show("Info (1)...", FormatInts("Raus Anfang: %i - Ende: %i", a, b));

    // Trim a levelling or falling tail from the end, a falling head from the start.
    int e = b;
    // Walks back while a slope exceeds its predecessor by no more than 0.05. Slopes 1, 2, 3, 3.02,
    // 3 give e = 3, and the step after the loop makes it 2.
    for (int q = pointCount - 2; q > a; --q) {
        if (At(S, q) <= At(S, q - 1) + 0.05)
            e = q;
        else
            break;
    }
    e = e - 1;
    for (int q = a0; q < pointCount - 1; ++q) {
        if (At(S, q) > At(S, q + 1) - 0.05)
            a = q + 2;
        else
            break;
    }
    // From here on the loops count slopes from 1 and read slope a as S[a - 1].
    a = a + 1;
    show("Info (2)...", FormatInts("Raus Anfang: %i - Ende: %i", a, e));
    // Trimming ate the whole run, so the untrimmed one is used again; a run of at most one slope
    // keeps a0 itself, or it would be empty.
    if (e <= a) {
        e = b0;
        a = a0 + 1;
        if (b0 <= a0 + 1)
            a = a0;
    }
    show("Info (3)...", FormatInts("Raus Anfang: %i - Ende: %i", a, e));
    // a and q advance together, so this drops leading slopes only as long as neighbours differ by
    // more than 1.
    for (int q = a; q < e; ++q) {
        if (std::fabs(At(S, q - 1) - At(S, q)) > 1.0)
            ++a;
        else
            break;
    }
    show("Info (3.1)...", FormatInts("Raus Anfang: %i - Ende: %i", a, e));

    const SlopeStatistics st = Describe(S, a, e);
    // The gap between mean and median in units of sd, used as a measure of skew; 0 for equal
    // slopes, where sd would divide by zero.
    const double g = st.sd > 0 ? -DeviationFrom(st.median, st.mean, st.meanLow) / st.sd : 0;
    show("Info (3.2)...", Format("am=%f - median=%f - sd=%f", st.mean, st.median, st.sd));
    RegionSearch result;
    // The limits in the result are still 0 here, so a caller must check the outcome before using
    // them.
    if (st.median == 0) {
        result.outcome = RegionOutcome::Kept;
        return result;
    }

    // Band around the median, narrowed on the side a skew points to.
    double spread = 0;
    for (int q = a - 1; q <= e - 2; ++q)
        spread += std::fabs(st.median - At(S, q));
    const double d = spread / st.count;
    double lower = st.median - d, upper = st.median + d;
    // With d = 0.2 and g = 0.5 the upper limit lies 0.5 * 0.3 * 0.2 = 0.03 above the median
    // instead of 0.2.
    if (g < -0.3)
        lower = st.median - (1 - std::fabs(g)) * 0.3 * d;
    if (g > 0.3)
        upper = st.median + (1 - g) * 0.3 * d;
    show("Info (3.2)...", Format("%f - %f", lower, upper));

    // Longest stretch of slopes inside the band; 0 means "not set".
    int f0 = 0, f1 = 0, gStart = 0, hEnd = 0;
    // f0 and f1 hold the best stretch so far, gStart and hEnd a later candidate; ends are the
    // first slope outside. Equal length goes to the later one: inside at 3 to 5 and again at 8 to
    // 10 gives 3, 6 and then 8, 11. A candidate still open at the last k is settled there, as no
    // outside slope follows to close it.
    for (int k = a; k <= e - 1; ++k) {
        const double v = At(S, k - 1);
        const bool inside = v > lower && v < upper;
        if (inside) {
            if (f0 == 0 && f1 == 0) {
                f0 = k;
            } else if (f0 != 0 && f1 != 0) {
                if (gStart == 0)
                    gStart = k;
                if (k == e - 1) {
                    if (f1 - f0 <= k - gStart && k != 0) {
                        f0 = gStart;
                        f1 = k;
                    }
                    gStart = hEnd = 0;
                }
            }
        } else {
            if (f0 != 0 && f1 == 0)
                f1 = k;
            else if (f0 != 0 && f1 != 0 && gStart != 0)
                hEnd = k;
            if (f1 != 0 && hEnd != 0 && f1 - f0 <= hEnd - gStart) {
                f0 = gStart;
                f1 = hEnd;
            }
            gStart = hEnd = 0;
        }
    }
    // The first stretch ran to the end without being closed, or no slope lay inside the band.
    if (f1 == 0)
        f1 = e - 1;
    show("Info (4)...", FormatInts("%i - %i", f0, f1));
    if (trace) {
        const SlopeStatistics check = Describe(S, f0, f1);
        show("Info (4.1 - check)...", Format("am=%f - median=%f - sd=%f", check.mean, check.median, check.sd));
    }

    // Short stretches are widened on both sides.
    const int t = (f1 - f0 - 11) / 4;
    if (t < 0) {
        f1 = f1 + (1 - t);
        f0 = f0 - (1 - t);
    }
    show("Info(5)...", FormatInts("%i - %i", f0, f1));

    // The margin keeps the two end points themselves inside the limits.
    result.logLMin = At(curve.lnL, f0) - 0.001;
    result.logLMax = At(curve.lnL, f1 - 1) + 0.001;
    result.outcome = RegionOutcome::Found;
    if (result.logLMin >= result.logLMax) {
        result.logLMin = At(curve.lnL, f0) - 0.01;
        result.logLMax = At(curve.lnL, f1 - 1) + 0.01;
        result.outcome = result.logLMin >= result.logLMax ? RegionOutcome::Inverted : RegionOutcome::Widened;
    }
    return result;
}

// Fits a line to D2 over dimension in a window h .. e until one is flat enough: h moves up first,
// then the tolerance grows, then the end moves down. The best... fields carry the last fit even if
// none was accepted; d2 and the saturation range are set only on acceptance.
SaturationRecord SaturationTest(const std::vector<double>& values, int start, int end)
{
    SaturationRecord record;
    auto value = [&](int m) {
        return m >= 0 && m < static_cast<int>(values.size()) ? values[m] : 0.0;
    };
    if (start == end) {
        record.bestD2 = value(start);
        record.bestD2Count = 1.0;
        return record;
    }
    // A dimension that was not computed adds 0 but still counts in the divisor: 2, 0, 4 give the
    // mean 2.
    double sum = 0;
    for (int m = start; m <= end; ++m)
        sum += value(m);
    const double mean = sum / (end - start + 1);
    // The mean of the estimates may lie anywhere (a degenerate estimate is
    // huge). From two above the last dimension on, every mean takes the same
    // path (all fits empty), so the positions are taken from a mean held
    // there: they stay ints that h + 1 cannot overflow.
    const double held = std::min(mean, end + 2.0);
    const int firstAbove = std::max(SaturatedTo<int>(std::trunc(held) + 1.5), start);
    int h = firstAbove;
    double tolerance = 0.05;
    int retries = 0;
    int e = end;
    double accepted = -9;
    while (accepted == -9 && retries < 3) {
        StatRecord fit;
        for (int k = h; k <= e; ++k)
            if (value(k) != 0)
                fit = DescriptiveStatisticsKernels::Accumulate(fit, 0, static_cast<double>(k - h), value(k));
        record.bestD2 = fit.meanY;
        record.bestD2Spread = fit.sdY;
        record.bestD2Count = fit.n;
        // A real correlation never exceeds 1, so r <= 2 turns down only a fit that has none.
        if (fit.r <= 2 && fit.slope > -0.7 && fit.slope < tolerance)
            accepted = fit.meanY;
        // Identical values are level by definition, whatever r and slope the fit reports.
        if (accepted == -9 && fit.n > 1 && fit.sdY == 0)
            accepted = fit.meanY;
        if (accepted >= 0) {
            record.saturationSlope = fit.slope;
            record.saturationCorrelation = fit.r;
            record.d2 = accepted;
            record.d2Spread = fit.sdY;
            record.saturationStart = h;
            record.saturationEnd = e;
            // Splits off the last third: h = 4 and e = 10 give v = 8, so dimensions 9 and 10 are
            // compared with the accepted mean.
            const int v = h + static_cast<int>(std::trunc(2.0 * (e - h) / 3.0));
            if (e > v) {
                double largest = 0;
                for (int k = v + 1; k <= e; ++k)
                    if (value(k) != 0 && value(k) > accepted && value(k) > largest)
                        largest = value(k);
                if (largest - accepted > 0 && largest != 0)
                    record.maxDistanceLastThird = largest - accepted;
            }
            break;
        }
        // A negative accepted mean ends the search too, but leaves d2 and the saturation range
        // unset.
        if (accepted != -9)
            break;
        h = h + 1;
        // Keeps the window from getting too short. With e = 10 and held = 3.2 the term is 4, so h
        // = 5 is still fitted, while h = 6 sends h back to the start with a looser tolerance. Past
        // 0.1 the last dimension is dropped; after the ends end, end - 1 and end - 2 the search
        // gives up.
        if (h + std::trunc((e - held + 1.5) / 2) >= e) {
            h = std::max(SaturatedTo<int>(std::trunc(held) + 1), start);
            tolerance += 0.01;
            if (tolerance > 0.1) {
                h = std::max(SaturatedTo<int>(std::trunc(held) + 1), start);
                tolerance = 0.05;
                e = e - 1;
                ++retries;
            }
        }
    }
    return record;
}
