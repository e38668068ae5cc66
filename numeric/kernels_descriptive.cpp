#include "numeric/kernels_descriptive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/kernel_range.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/magnitude_scale.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/neumaier_sum.h"
#include "numeric/running_moments.h"

namespace {

Series TakenValues(const Series& series, int skipFlag, double skipValue)
{
    Series taken;
    taken.reserve(series.size());
    for (double v : series)
        if (IsTaken(v, skipFlag, skipValue))
            taken.push_back(v);
    return taken;
}

Series SortedTakenValues(const Series& series, int skipFlag, double skipValue)
{
    Series taken = TakenValues(series, skipFlag, skipValue);
    SortingKernels::Sort(taken, 1);
    return taken;
}

// The element at 0-based position k of the ascending order. A selection
// finds it in place where it cannot differ from Sort; otherwise (NaN, or
// zeros of both signs) the values are sorted with Sort and `sorted` is set.
double NthSmallest(Series& values, size_t k, bool& sorted)
{
    sorted = !SortingKernels::PlainSortStandsIn(values.data(), static_cast<int>(values.size()));
    if (sorted)
        SortingKernels::Sort(values, 1);
    else
        std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

// The element at position k + 1 after NthSmallest(values, k, sorted).
double NextSmallest(const Series& values, size_t k, bool sorted)
{
    return sorted ? values[k + 1] : *std::min_element(values.begin() + k + 1, values.end());
}

void WriteClass(Series& values, Series& counts, double lower, double upper, double count)
{
    values.push_back(lower);
    values.push_back(upper);
    counts.push_back(count);
    counts.push_back(count);
}

double VarianceDivisor(double n) { return n > 2 ? n - 1 : n; }

// Whether plain sums of squares (and products) of data are whole: none left
// the doubles, and none is so small (below 2^-900, where no square of a value
// of ordinary magnitude can be, 0 included) that squares may have been lost
// below the smallest double.
bool OrdinarySums(double squares1, double squares2, double products)
{
    const auto whole = [](double v) { return v >= 0x1p-900 && std::isfinite(v); };
    return whole(squares1) && whole(squares2) && std::isfinite(products);
}

// The value halfway between a and b; of two values near the largest double
// from their halves, whose sum would overflow.
double Midpoint(double a, double b)
{
    const double m = (a + b) / 2.0;
    return std::isfinite(m) ? m : a / 2.0 + b / 2.0;
}

// Extremes and the running sums of the point (x, y), the n-th of the record.
void AddToExtremesAndSums(StatRecord& s, double n, double x, double y)
{
    // The first value sets the extremes: the empty record's start values
    // (+-999,999,999) are no bound on data that lie beyond them.
    if (s.n == 0) {
        s.minX = s.maxX = x;
        s.minY = s.maxY = y;
    }
    if (x > s.maxX) s.maxX = x;
    if (x < s.minX) s.minX = x;
    if (y > s.maxY) s.maxY = y;
    if (y < s.minY) s.minY = y;
    const double t = n;
    s.sumX += x;
    s.sumX2 += x * x;
    s.sumXY += x * y;
    s.sumY += y;
    s.sumY2 += y * y;
    s.sumT += t;
    s.sumT2 += t * t;
    s.sumTX += t * x;
    s.sumXTrend += x;
    s.sumTTrend += t;
    s.sumT2Trend += t * t;
    s.sumTY += t * y;
    s.sumYTrend += y;
    s.n = n;
}

// Variances and SDs from the sums of squares about the means; covariance,
// slope, r and intercept when both SDs are non-zero (otherwise they keep
// their values). The sums are never formed from Σx and Σx²: on values far
// from 0 that difference loses every digit of the spread.
void SetSpread(StatRecord& s, double squaresX, double squaresY, double products)
{
    const double n = s.n;
    s.varianceX = std::max(squaresX, 0.0) / VarianceDivisor(n);
    s.sdX = std::sqrt(s.varianceX);
    s.varianceY = std::max(squaresY, 0.0) / VarianceDivisor(n);
    s.sdY = std::sqrt(s.varianceY);
    if (s.sdX != 0 && s.sdY != 0) {
        s.covariance = products / n;
        s.slope = products / squaresX;
        // Rounding may carry r of an exact line a hair beyond ±1.
        s.r = std::clamp(products / (std::sqrt(squaresX) * std::sqrt(squaresY)), -1.0, 1.0);
        s.intercept = s.meanY - s.slope * s.meanX;
    }
}

template <bool kMayScale = true, class TakenPoint>
StatRecord RecordOfPoints(int begin, int end, TakenPoint takenPoint);

// Means, spreads, covariance, slope, intercept and r of a record of points
// scaled by 2^-scaleX and 2^-scaleY into s, in the points' units. An SD is scaled back
// from its own value, so it stays a number where its variance lies beyond
// the doubles.
void TakeScaledMoments(StatRecord& s, const StatRecord& scaled, int scaleX, int scaleY)
{
    s.meanX = std::ldexp(scaled.meanX, scaleX);
    s.meanY = std::ldexp(scaled.meanY, scaleY);
    s.meanXLow = std::ldexp(scaled.meanXLow, scaleX);
    s.meanYLow = std::ldexp(scaled.meanYLow, scaleY);
    s.varianceX = std::ldexp(scaled.varianceX, 2 * scaleX);
    s.sdX = std::ldexp(scaled.sdX, scaleX);
    s.varianceY = std::ldexp(scaled.varianceY, 2 * scaleY);
    s.sdY = std::ldexp(scaled.sdY, scaleY);
    if (scaled.sdX != 0 && scaled.sdY != 0) {
        s.covariance = std::ldexp(scaled.covariance, scaleX + scaleY);
        // x and y of far apart magnitudes (1e-300 and 1e300) have a slope
        // beyond the doubles, not computable, but an intercept in the units
        // of y.
        s.slope = ScaledBack(scaled.slope, scaleY - scaleX);
        s.r = scaled.r;
        s.intercept = ScaledBack(scaled.intercept, scaleY);
    }
}

// The record of points of extreme magnitude (s: their extremes and running
// sums): means and spreads come from the points scaled by the powers of two
// of MagnitudeScale, which round nothing, and go back to the points' units.
template <class TakenPoint>
StatRecord ScaledRecord(StatRecord s, int begin, int end, TakenPoint takenPoint, int scaleX, int scaleY)
{
    const double toScaledX = std::ldexp(1.0, -scaleX), toScaledY = std::ldexp(1.0, -scaleY);
    const StatRecord scaled = RecordOfPoints<false>(begin, end, [&](int i, double& x, double& y) {
        if (!takenPoint(i, x, y))
            return false;
        x *= toScaledX;
        y *= toScaledY;
        return true;
    });
    TakeScaledMoments(s, scaled, scaleX, scaleY);
    return s;
}

// The record of the points that takenPoint(i, x, y) gives for i in
// [begin, end), in two passes: sums, extremes and means first, then the sums
// of squares and products of the deviations from the means. The deviations'
// own sums take out what rounding left of the means, and are kept as the
// means' low parts. Points of extreme
// magnitude take their means and spreads from ScaledRecord.
template <bool kMayScale, class TakenPoint>
StatRecord RecordOfPoints(int begin, int end, TakenPoint takenPoint)
{
    StatRecord s;
    double x = 0, y = 0, firstX = 0, firstY = 0;
    bool constantX = true, constantY = true;
    NeumaierSum totalX, totalY;
    for (int i = begin; i < end; ++i) {
        if (!takenPoint(i, x, y))
            continue;
        if (s.n == 0) {
            firstX = x;
            firstY = y;
        }
        constantX = constantX && x == firstX;
        constantY = constantY && y == firstY;
        totalX.Add(x);
        totalY.Add(y);
        AddToExtremesAndSums(s, s.n + 1, x, y);
    }
    const double n = s.n;
    if (n == 0)
        return s;
    if constexpr (kMayScale) {
        const int scaleX = MagnitudeScale(std::max(std::fabs(s.minX), std::fabs(s.maxX)));
        const int scaleY = MagnitudeScale(std::max(std::fabs(s.minY), std::fabs(s.maxY)));
        if (scaleX != 0 || scaleY != 0)
            return ScaledRecord(s, begin, end, takenPoint, scaleX, scaleY);
    }
    // Values that are all equal have that value as their mean and no spread.
    s.meanX = constantX ? firstX : totalX.Mean(n);
    s.meanY = constantY ? firstY : totalY.Mean(n);
    NeumaierSum deviationsX, deviationsY, squaresX, squaresY, products;
    for (int i = begin; i < end; ++i) {
        if (!takenPoint(i, x, y))
            continue;
        const double dx = x - s.meanX, dy = y - s.meanY;
        deviationsX.Add(dx);
        deviationsY.Add(dy);
        squaresX.Add(dx * dx);
        squaresY.Add(dy * dy);
        products.Add(dx * dy);
    }
    const double dx = deviationsX.Value(), dy = deviationsY.Value();
    s.meanXLow = dx / n;
    s.meanYLow = dy / n;
    SetSpread(s, squaresX.Value() - dx * dx / n, squaresY.Value() - dy * dy / n, products.Value() - dx * dy / n);
    return s;
}

}  // namespace

StatRecord DescriptiveStatisticsKernels::Accumulate(StatRecord s, int resetFlag, double x, double y)
{
    if (resetFlag)
        return StatRecord();
    // Between calls the record carries the sums about the means in its
    // variances and covariance, and the means' low parts; a covariance that
    // was never set belongs to points where x or y did not vary, whose sum
    // of products is 0.
    const double before = s.n;
    const bool covaried = s.sdX != 0 && s.sdY != 0;
    const double n = before + 1;
    AddToExtremesAndSums(s, n, x, y);
    const int scaleX = MagnitudeScale(std::max(std::fabs(s.minX), std::fabs(s.maxX)));
    const int scaleY = MagnitudeScale(std::max(std::fabs(s.minY), std::fabs(s.maxY)));
    if (scaleX == 0 && scaleY == 0) {
        double squaresX = s.varianceX * VarianceDivisor(before);
        double squaresY = s.varianceY * VarianceDivisor(before);
        double products = covaried ? s.covariance * before : 0.0;
        const double dx = AddToMoments(x, n, s.meanX, s.meanXLow, squaresX);
        AddToMoments(y, n, s.meanY, s.meanYLow, squaresY);
        products += dx * DeviationFrom(y, s.meanY, s.meanYLow);
        SetSpread(s, squaresX, squaresY, products);
        return s;
    }
    // Points near the ends of the doubles: the record is taken into the
    // scaled units from its SDs and r, which are numbers in any units (its
    // variances, covariance and slope may lie beyond the doubles), the point
    // is added there, and the moments go back. The exponents follow the
    // record's extremes, so they may differ from one point to the next.
    StatRecord scaled;
    scaled.n = n;
    scaled.meanX = std::ldexp(s.meanX, -scaleX);
    scaled.meanY = std::ldexp(s.meanY, -scaleY);
    scaled.meanXLow = std::ldexp(s.meanXLow, -scaleX);
    scaled.meanYLow = std::ldexp(s.meanYLow, -scaleY);
    const double sdX = std::ldexp(s.sdX, -scaleX), sdY = std::ldexp(s.sdY, -scaleY);
    double squaresX = sdX * sdX * VarianceDivisor(before);
    double squaresY = sdY * sdY * VarianceDivisor(before);
    double products = covaried ? s.r * sdX * sdY * VarianceDivisor(before) : 0.0;
    const double scaledY = std::ldexp(y, -scaleY);
    const double dx = AddToMoments(std::ldexp(x, -scaleX), n, scaled.meanX, scaled.meanXLow, squaresX);
    AddToMoments(scaledY, n, scaled.meanY, scaled.meanYLow, squaresY);
    products += dx * DeviationFrom(scaledY, scaled.meanY, scaled.meanYLow);
    SetSpread(scaled, squaresX, squaresY, products);
    TakeScaledMoments(s, scaled, scaleX, scaleY);
    return s;
}

StatRecord DescriptiveStatisticsKernels::Describe(const Series& series, int from, int to, int skipFlag,
                                                  double skipValue)
{
    const int length = static_cast<int>(series.size());
    int begin = std::max(from, 0);
    int end = to == -1 ? length : std::min(to, length);
    if (to != -1 && to < from) {
        begin = 0;
        end = length;
    }
    return DescribeValues(series.data() + std::min(begin, length), std::max(end - begin, 0), skipFlag, skipValue);
}

StatRecord DescriptiveStatisticsKernels::DescribeValues(const double* values, int count, int skipFlag,
                                                        double skipValue)
{
    return RecordOfPoints(0, count, [&](int i, double& x, double& y) {
        x = values[i];
        y = 0.0;
        return IsTaken(x, skipFlag, skipValue);
    });
}

StatRecord DescriptiveStatisticsKernels::DescribeEvery(const double* values, int count)
{
    return RecordOfPoints(0, count, [&](int i, double& x, double& y) {
        x = values[i];
        y = 0.0;
        return true;
    });
}

StatRecord DescriptiveStatisticsKernels::RegressEvery(const double* x, const double* y, int count)
{
    return RecordOfPoints(0, count, [&](int i, double& a, double& b) {
        a = x[i];
        b = y[i];
        return true;
    });
}

StatRecord DescriptiveStatisticsKernels::Regress(const Series& x, const Series& y, int from, int to, int skipFlag,
                                                 double skipValue, int lagX, int lagY)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const IndexRange range = KernelRange(from, to, n);
    return RecordOfPoints(range.begin, range.end - lagX - lagY, [&](int j, double& a, double& b) {
        a = SeriesElementKernels::GetValue(x, j + lagX);
        b = SeriesElementKernels::GetValue(y, j + lagY);
        return IsTaken(a, skipFlag, skipValue) && IsTaken(b, skipFlag, skipValue);
    });
}

StatRecord DescriptiveStatisticsKernels::DescribeGroup(const Series& values, const Series& codes, double code)
{
    Series selected;
    SeriesElementKernels::SelectByCode(selected, values, codes, code);
    return Describe(selected, -1, -1, 0, 0.0);
}

double DescriptiveStatisticsKernels::GroupMean(const Series& values, const Series& codes, double code)
{
    return DescribeGroup(values, codes, code).meanX;
}

double DescriptiveStatisticsKernels::Median(const Series& series, int skipFlag, double skipValue, int from, int to)
{
    Series taken;
    SeriesElementKernels::CopyRange(taken, series, from, to, skipFlag, skipValue, 1, 0);
    const size_t n = taken.size();
    if (n == 0)
        return kMissingValue;
    bool sorted = false;
    const double lowerMiddle = NthSmallest(taken, (n - 1) / 2, sorted);
    if (n % 2 == 1)
        return lowerMiddle;
    return Midpoint(lowerMiddle, NextSmallest(taken, (n - 1) / 2, sorted));
}

double DescriptiveStatisticsKernels::OrderStatisticRule(const Series& s, double b)
{
    const double n = static_cast<double>(s.size());
    if (!(b >= 0) || !(b < n))
        return kMissingValue;
    if (b != std::floor(b))
        return std::ceil(b) < n ? s[static_cast<size_t>(std::ceil(b))] : kMissingValue;
    return b + 1 < n ? Midpoint(s[static_cast<size_t>(b)], s[static_cast<size_t>(b) + 1]) : kMissingValue;
}

double DescriptiveStatisticsKernels::Percentile(const Series& series, double p, int skipFlag, double skipValue)
{
    Series taken = TakenValues(series, skipFlag, skipValue);
    const double n = static_cast<double>(taken.size());
    const double q = p > 1 ? p / 100.0 : p;
    const double b = n * q;
    if (!(b >= 0) || !(b < n))
        return kMissingValue;
    if (b != std::floor(b)) {
        const double k = std::ceil(b);
        bool sorted = false;
        return k < n ? NthSmallest(taken, static_cast<size_t>(k), sorted) : kMissingValue;
    }
    if (b + 1 >= n)
        return kMissingValue;
    const size_t k = static_cast<size_t>(b);
    bool sorted = false;
    const double low = NthSmallest(taken, k, sorted);
    return Midpoint(low, NextSmallest(taken, k, sorted));
}

namespace {

double InterpolateAt(const Series& series, double p, int skipFlag, double skipValue, bool plusOne)
{
    const Series s = SortedTakenValues(series, skipFlag, skipValue);
    const double n = static_cast<double>(s.size());
    const double q = p > 1 ? p / 100.0 : p;
    const double h = (plusOne ? n + 1 : n) * q;
    if (!std::isfinite(h))
        return kMissingValue;
    const double k = std::floor(h);
    const double f = h - k;
    auto orderStatistic = [&](double i) { return s[static_cast<size_t>(i) - 1]; };
    const bool lowInside = k >= 1 && k <= n;
    const bool highInside = k + 1 >= 1 && k + 1 <= n;
    if ((f != 1.0 && !lowInside) || (f != 0.0 && !highInside))
        return kMissingValue;
    double result = 0;
    if (f != 1.0)
        result += (1 - f) * orderStatistic(k);
    if (f != 0.0)
        result += f * orderStatistic(k + 1);
    return result;
}

}  // namespace

double DescriptiveStatisticsKernels::PercentileInterpolated(const Series& series, double p, int skipFlag,
                                                            double skipValue)
{
    return InterpolateAt(series, p, skipFlag, skipValue, true);
}

double DescriptiveStatisticsKernels::PercentileInterpolatedAtNp(const Series& series, double p, int skipFlag,
                                                                double skipValue)
{
    return InterpolateAt(series, p, skipFlag, skipValue, false);
}

void DescriptiveStatisticsKernels::PercentileInterval(const Series& series, double& lower, double& correctedLower,
                                                      double& upper, double& correctedUpper, double alpha,
                                                      int skipFlag, double skipValue)
{
    if (series.empty())
        return;
    const Series s = SortedTakenValues(series, skipFlag, skipValue);
    if (s.empty()) {
        lower = correctedLower = upper = correctedUpper = kMissingValue;
        return;
    }
    const double n = static_cast<double>(s.size());
    if (alpha < 0 || alpha > 1)
        alpha = 0.025;
    lower = OrderStatisticRule(s, n * alpha);
    upper = OrderStatisticRule(s, (1 - alpha) * n);

    // A value equal to the rounded mean lies above the mean when rounding
    // took the mean up.
    const HeldMean mean = MeanOfX(Describe(s, -1, -1, 0, 0.0));
    const double notAbove = static_cast<double>(
        std::partition_point(s.begin(), s.end(), [&mean](double x) { return DeviationFrom(x, mean) <= 0; }) -
        s.begin());
    // The normal distribution function is taken with its sign: 1 - Φ(|a|)
    // equals Φ(a) for the usual a <= 0 of the lower bound (and Φ(|a|) equals
    // Φ(a) for the usual a >= 0 of the upper one), and the signed form keeps
    // a strong bias from folding over at 0.
    const double z0 = UpperNormalQuantile(notAbove / n);
    const double za = NormalQuantile(alpha);
    correctedLower = OrderStatisticRule(s, SampleTestKernels::TDistributionCdfSeries(2 * z0 + za, 999) * n);
    correctedUpper = OrderStatisticRule(s, SampleTestKernels::TDistributionCdfSeries(2 * z0 - za, 999) * n);
}

int DescriptiveStatisticsKernels::FrequencyTable(const Series& series, Series& values, Series& counts, int skipFlag,
                                                 double skipValue, int classes)
{
    values.clear();
    counts.clear();
    const Series s = SortedTakenValues(series, skipFlag, skipValue);
    const int n = static_cast<int>(s.size());
    if (n == 0)
        return 0;
    const double minimum = s.front();
    const double maximum = s.back();

    if (classes == -1) {
        if (n < 2)
            return n;
        size_t i = 0;
        while (i < s.size()) {
            size_t j = i;
            while (j < s.size() && s[j] == s[i])
                ++j;
            values.push_back(s[i]);
            counts.push_back(static_cast<double>(j - i));
            i = j;
        }
        return n;
    }
    if (classes < -1)
        return n;

    // All values equal: one class holds them all (a width of 0 could never
    // reach a further value).
    if (!(maximum > minimum)) {
        WriteClass(values, counts, minimum, maximum, n);
        return n;
    }

    double lowerBound, upperBound, width;
    bool boundAsComputed;
    if (classes > 0) {
        double w = (maximum - minimum) / classes;
        int steps = 0;
        while (w < 100) {
            w *= 10;
            ++steps;
        }
        w = std::floor(w + 0.5);
        for (int i = 0; i < steps; ++i)
            w /= 10;
        width = w;
        lowerBound = minimum;
        upperBound = minimum + width;
        boundAsComputed = true;
    } else {
        double range = maximum - minimum;
        double scaledMinimum = minimum;
        int steps = 0;
        while (range < 15) {
            range *= 10;
            scaledMinimum *= 10;
            ++steps;
        }
        const double r = range + 1;
        const double g = std::ceil(r / 12);
        const double h = std::floor(r / 15 + 1);
        const bool gOdd = std::fmod(g, 2) != 0;
        const bool hOdd = std::fmod(h, 2) != 0;
        width = gOdd ? g : ((hOdd && h != 0) ? h : g);
        double centre = std::floor(scaledMinimum + 0.5);
        for (int i = 0; i < steps; ++i) {
            width /= 10;
            centre /= 10;
        }
        lowerBound = centre - width / 2;
        upperBound = lowerBound + width;
        boundAsComputed = false;
    }

    double count = 0;
    for (double v : s) {
        if (classes > 0) {
            while (v > upperBound) {
                const double next = upperBound + width;
                if (!(next > upperBound))
                    break;  // width below the resolution of the bounds
                WriteClass(values, counts, lowerBound,
                           (boundAsComputed || upperBound < maximum) ? upperBound : maximum, count);
                boundAsComputed = false;
                lowerBound = upperBound;
                upperBound = next;
                count = 0;
            }
        } else if (v >= upperBound) {
            WriteClass(values, counts, lowerBound, upperBound, count);
            lowerBound = upperBound;
            upperBound += width;
            count = 0;
        }
        count += 1;
    }
    if (classes > 0)
        WriteClass(values, counts, lowerBound, (boundAsComputed || upperBound < maximum) ? upperBound : maximum,
                   count);
    else
        WriteClass(values, counts, lowerBound, upperBound, count);
    return n;
}

double DescriptiveStatisticsKernels::MostFrequentValue(const Series& series, double& count, double& percent,
                                                       int skipFlag, double skipValue)
{
    Series values, counts;
    const int n = FrequencyTable(series, values, counts, skipFlag, skipValue, -1);
    count = 0;
    percent = 0;
    if (values.empty())
        return kMissingValue;
    double best = values[0];
    for (size_t i = 0; i < values.size(); ++i)
        if (counts[i] >= count) {
            count = counts[i];
            best = values[i];
        }
    count = std::floor(count + 0.5);
    percent = count / n * 100.0;
    return best;
}

void DescriptiveStatisticsKernels::CountValue(const Series& series, double x, double& count, double& percent,
                                              int skipFlag, double skipValue)
{
    count = 0;
    percent = 0;
    double taken = 0;
    for (double v : series) {
        if (!IsTaken(v, skipFlag, skipValue))
            continue;
        taken += 1;
        if (v == x)
            count += 1;
    }
    if (taken > 0)
        percent = count / taken * 100.0;
}

int DescriptiveStatisticsKernels::CountDistinct(const Series& series)
{
    const Series s = SortedTakenValues(series, 0, 0.0);
    if (s.empty())
        return 0;
    int distinct = 1;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] != s[i - 1])
            ++distinct;
    return distinct;
}

int DescriptiveStatisticsKernels::DistinctValues(const Series& series, Series& result)
{
    result.clear();
    const Series s = SortedTakenValues(series, 0, 0.0);
    result.push_back(SeriesElementKernels::GetValue(s, 0));
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] != s[i - 1])
            result.push_back(s[i]);
    return static_cast<int>(result.size());
}

int DescriptiveStatisticsKernels::MaxRunLength(const Series& series)
{
    // A run is a stretch of equal neighbours; a missing value is a run of
    // its own. Written without branches on the data, since runs of short
    // questionnaire columns change at random.
    const size_t n = series.size();
    if (n < 2)
        return 0;
    int longest = 1, current = 1;
    for (size_t i = 1; i < n; ++i) {
        const double before = series[i - 1];
        const int extends = static_cast<int>(series[i] == before) & static_cast<int>(!IsMissing(before));
        current = (current & -extends) + 1;  // back to 1 where the run breaks
        longest = std::max(longest, current);
    }
    return longest;
}

double DescriptiveStatisticsKernels::CongruenceCoefficient(const Series& x, const Series& y, int from, int to,
                                                           int skipFlag, double skipValue)
{
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const IndexRange range = KernelRange(from, to, n);
    const auto sums = [&](double toX, double toY, double& sxy, double& sxx, double& syy) {
        sxy = sxx = syy = 0;
        for (int i = range.begin; i < range.end; ++i) {
            if (!IsTaken(x[i], skipFlag, skipValue) || !IsTaken(y[i], skipFlag, skipValue))
                continue;
            const double a = x[i] * toX, b = y[i] * toY;
            sxy += a * b;
            sxx += a * a;
            syy += b * b;
        }
    };
    double sxy, sxx, syy;
    sums(1, 1, sxy, sxx, syy);
    if (!OrdinarySums(sxx, syy, sxy)) {
        // Columns near the ends of the doubles are summed again scaled by
        // powers of two: the coefficient is the same in any units.
        double largestX = 0, largestY = 0;
        for (int i = range.begin; i < range.end; ++i)
            if (IsTaken(x[i], skipFlag, skipValue) && IsTaken(y[i], skipFlag, skipValue)) {
                largestX = std::max(largestX, std::fabs(x[i]));
                largestY = std::max(largestY, std::fabs(y[i]));
            }
        sums(std::ldexp(1.0, -MagnitudeScale(largestX)), std::ldexp(1.0, -MagnitudeScale(largestY)), sxy, sxx, syy);
    }
    if (sxx == 0 || syy == 0)
        return kMissingValue;
    // Columns of far apart magnitudes have a product of sums beyond the
    // doubles, not a product of their roots. Rounding carries the quotient
    // of proportional columns a hair past 1.
    const double squares = sxx * syy;
    const double norm = squares >= DBL_MIN && squares <= DBL_MAX ? std::sqrt(squares) : std::sqrt(sxx) * std::sqrt(syy);
    return std::clamp(sxy / norm, -1.0, 1.0);
}

double DescriptiveStatisticsKernels::Nmse(const Series& observed, const Series& predicted, Series& perPoint,
                                          int from, int to, int skipFlag, double skipValue)
{
    perPoint.clear();
    const HeldMean held = MeanOfX(Describe(observed, from, to, skipFlag, skipValue));
    const double mean = held.high;
    const int n = static_cast<int>(std::min(observed.size(), predicted.size()));
    int begin = std::max(from, 0);
    int end = to == -1 ? n : std::min(to, n);
    if (to != -1 && to < from) {
        begin = 0;
        end = n;
    }
    // A point's term is (o - p)² where o differs from the mean (as rounded);
    // the denominator takes o's deviation from the mean with its low part.
    // A term that overflows, or a difference whose square underflows to 0,
    // lies beyond the doubles and is missing.
    const auto term = [](double error, double o, double centre, int exponent) {
        const double square = error * error;
        if (o == centre || (square == 0 && error != 0))
            return kMissingValue;
        const double back = ScaledBack(square, 2 * exponent);
        return Computable(back) ? back : kMissingValue;
    };
    double numerator = 0, denominator = 0, largest = 0;
    for (int i = begin; i < end; ++i) {
        const double o = observed[i], p = predicted[i];
        if (!IsTaken(o, skipFlag, skipValue) || !IsTaken(p, skipFlag, skipValue)) {
            perPoint.push_back(kMissingValue);
            continue;
        }
        const double error = (o - p) * (o - p);
        numerator += error;
        const double deviation = DeviationFrom(o, held);
        denominator += deviation * deviation;
        largest = std::max({largest, std::fabs(o), std::fabs(p)});
        perPoint.push_back(term(o - p, o, mean, 0));
    }
    if (!OrdinarySums(numerator, denominator, 1.0)) {
        // Series near the ends of the doubles: the ratio is the same in any
        // units, and its sums of squares and the terms are taken again
        // scaled by a power of two.
        const int exponent = MagnitudeScale(largest);
        const double to = std::ldexp(1.0, -exponent), centre = mean * to, centreLow = held.low * to;
        numerator = denominator = 0;
        for (int i = begin; i < end; ++i) {
            const double o = observed[i], p = predicted[i];
            if (!IsTaken(o, skipFlag, skipValue) || !IsTaken(p, skipFlag, skipValue))
                continue;
            const double error = o * to - p * to, deviation = DeviationFrom(o * to, centre, centreLow);
            numerator += error * error;
            denominator += deviation * deviation;
            perPoint[i - begin] = term(error, o * to, centre, exponent);
        }
    }
    return denominator == 0 ? -1.0 : numerator / denominator;
}
