#include "numeric/kernels_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernel_range.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_sorting.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/random_source.h"
#include "numeric/stat_record.h"

namespace {

// Range of the Fisher, z and returns transforms: -1 is the start or the end;
// to < from is the whole series, to = from is empty, a to beyond the end
// stops at the end.
IndexRange TransformRange(int from, int to, int length)
{
    if (from == -1)
        from = 0;
    if (to == -1)
        to = length;
    IndexRange r;
    if (to < from) {
        r.begin = 0;
        r.end = length;
    } else {
        r.begin = std::max(from, 0);
        r.end = std::min(to, length);
    }
    return r;
}

bool IsSkipped(double x, int skipFlag, double skipValue) { return skipFlag && x == skipValue; }

// y less the record's line at x. The line passes through the means, so the
// distance is taken from them: y's deviation from its mean less the slope
// times x's, which keeps the digits of data far from 0 that the intercept
// rounds away. A record without a line (x or y did not vary) has slope and
// intercept 0.
double OffTheLine(const StatRecord& rec, double x, double y)
{
    if (rec.sdX == 0 || rec.sdY == 0)
        return y - (rec.slope * x + rec.intercept);
    return DeviationFrom(y, MeanOfY(rec)) - rec.slope * DeviationFrom(x, MeanOfX(rec));
}

StatRecord DescribeTaken(const Series& series, int skipFlag, double skipValue)
{
    return DescriptiveStatisticsKernels::Describe(series, -1, -1, skipFlag, skipValue);
}

template <class Transform>
void IntoResult(const Series& source, Series& result, int from, int to, int skipFlag, double skipValue,
                Transform transform)
{
    result.clear();
    const IndexRange r = KernelRange(from, to, static_cast<int>(source.size()));
    for (int i = r.begin; i < r.end; ++i) {
        const double x = source[i];
        result.push_back(IsTaken(x, skipFlag, skipValue) ? StorableValue(transform(x)) : kMissingValue);
    }
}

// Codes groups between consecutive bounds; le: lower < x <= upper, else lower <= x < upper.
void CodeBetween(const Series& source, Series& result, double lower, double upper, double code, bool le)
{
    for (std::size_t i = 0; i < source.size(); ++i) {
        const double x = source[i];
        if (IsMissing(x))
            continue;
        if (le ? (lower < x && x <= upper) : (lower <= x && x < upper))
            result[i] = code;
    }
}

// Steps 1 to 3 shared by the splits and the centile classes: false when the
// result stays empty.
bool PrepareClasses(const Series& source, Series& result, int skipFlag, double skipValue, double& minimum,
                    double& maximum)
{
    result.clear();
    const StatRecord rec = DescribeTaken(source, skipFlag, skipValue);
    minimum = rec.minX;
    maximum = rec.maxX;
    if (minimum == maximum || source.size() < 3)
        return false;
    result.assign(source.size(), kMissingValue);
    return true;
}

// The taken values in the order Sort gives them, so that every bound of a
// split comes from one sort instead of a selection over all values each.
class SortedTaken {
public:
    SortedTaken(const Series& source, int skipFlag, double skipValue)
    {
        values_.reserve(source.size());
        for (double x : source)
            if (IsTaken(x, skipFlag, skipValue))
                values_.push_back(x);
        SortingKernels::Sort(values_, 1);
    }

    // The workspace's percentile (DescriptiveStatisticsKernels::Percentile)
    // read off the sorted values: the element at n·q past a whole number,
    // the mean of the two at a whole number. A selection finds the same
    // values, bit for bit: without NaN and zeros of both signs equal values
    // have equal bits, and otherwise the percentile sorts with Sort too.
    double Percentile(double p) const
    {
        const double q = p > 1 ? p / 100.0 : p;
        return DescriptiveStatisticsKernels::OrderStatisticRule(values_, static_cast<double>(values_.size()) * q);
    }

private:
    Series values_;
};

void SplitByProportion(const Series& source, Series& result, int groups, double firstCode, int skipFlag,
                       double skipValue, bool le)
{
    if (groups > 100)
        return;
    double minimum = 0, maximum = 0;
    if (!PrepareClasses(source, result, skipFlag, skipValue, minimum, maximum) || groups < 1)
        return;
    const SortedTaken sorted(source, skipFlag, skipValue);
    const double step = 100.0 / groups;
    double lower = le ? minimum - 1.0 : minimum;
    for (int j = 1; j * step <= 101.0; ++j) {
        double upper = maximum + 1.0;
        if (j < groups) {
            upper = sorted.Percentile(j * step);
            if (IsMissing(upper))
                upper = maximum + 1.0;
        }
        CodeBetween(source, result, lower, upper, firstCode + j - 1, le);
        lower = upper;
    }
}

// Classes 1..k of equal width (max - min)/k over the valid values, the class
// number made whole by toWhole; false (series unchanged) when the width is not above 0.
template <class ToWhole>
bool EqualWidthClasses(Series& series, double classes, ToWhole toWhole, double& minimum, double& width)
{
    const StatRecord rec = DescribeTaken(series, 0, 0.0);
    minimum = rec.minX;
    width = (rec.maxX - rec.minX) / classes;
    if (rec.n < 1 || !(width > 0.0))
        return false;
    for (double& x : series)
        if (!IsMissing(x))
            x = std::min(classes, toWhole((x - minimum) / width + 1.0));
    return true;
}

double MedianOf(const Series& sorted, std::size_t begin, std::size_t end)
{
    const Series part(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                      sorted.begin() + static_cast<std::ptrdiff_t>(end));
    return DescriptiveStatisticsKernels::Median(part, 0, 0.0, 1, static_cast<int>(part.size()));
}

// The sorted valid values of the 1-based range and their median.
Series SortedRange(const Series& series, int skipFlag, double skipValue, int from, int to, double& median)
{
    const IndexRange r = OneBasedRange(from, to, static_cast<int>(series.size()));
    Series sorted;
    for (int i = r.begin; i < r.end; ++i)
        if (IsTaken(series[i], skipFlag, skipValue))
            sorted.push_back(series[i]);
    SortingKernels::Sort(sorted, 1);
    median = DescriptiveStatisticsKernels::Median(series, skipFlag, skipValue, from, to);
    return sorted;
}

}  // namespace

void ColumnTransformKernels::RoundValues(Series& series, int skipFlag, double skipValue)
{
    for (double& x : series)
        if (IsTaken(x, skipFlag, skipValue))
            x = StorableValue(RoundHalfUp(x));
}

void ColumnTransformKernels::LinearTransform(Series& series, double a, double b)
{
    for (double& x : series)
        if (!IsMissing(x))
            x = StorableValue(a * x + b);
}

void ColumnTransformKernels::Normalize(Series& series, double low, double high, int skipFlag, double skipValue)
{
    if (series.empty() || low == high)
        return;
    const StatRecord rec = DescribeTaken(series, skipFlag, skipValue);
    if (rec.n < 1 || rec.minX == rec.maxX)
        return;
    const double span = rec.maxX - rec.minX;
    for (double& x : series)
        x = IsTaken(x, skipFlag, skipValue) ? StorableValue((x - rec.minX) / span * (high - low) + low)
                                            : kMissingValue;
}

void ColumnTransformKernels::QuantizeDigits(Series& series, int digits, int skipFlag, double skipValue)
{
    if (digits > 16)
        return;
    double top = 9.0;
    if (digits == 16)
        top = 9999999999999998.0;  // 10^16 - 1 is not a double
    else if (digits >= 2)
        top = std::pow(10.0, digits) - 1.0;
    Normalize(series, 0.0, top, skipFlag, skipValue);
    RoundValues(series, skipFlag, skipValue);
}

void ColumnTransformKernels::Log10(Series& series)
{
    for (double& x : series)
        if (!IsMissing(x))
            x = x > 0.0 ? StorableValue(std::log10(x)) : kMissingValue;
}

void ColumnTransformKernels::Ln(Series& series)
{
    for (double& x : series)
        if (!IsMissing(x))
            x = x > 0.0 ? StorableValue(std::log(x)) : kMissingValue;
}

void ColumnTransformKernels::FisherZTransform(Series& series, int from, int to, int skipFlag, double skipValue)
{
    const IndexRange r = TransformRange(from, to, static_cast<int>(series.size()));
    for (int i = r.begin; i < r.end; ++i) {
        double& x = series[i];
        if (IsMissing(x))
            continue;
        if (IsSkipped(x, skipFlag, skipValue))
            x = (x >= -1.0 && x <= 1.0) ? x : kMissingValue;
        else
            x = (x > -1.0 && x < 1.0) ? StorableValue(FisherZ(x)) : kMissingValue;
    }
}

void ColumnTransformKernels::InverseFisherZTransform(Series& series, int from, int to, int skipFlag,
                                                     double skipValue)
{
    const IndexRange r = TransformRange(from, to, static_cast<int>(series.size()));
    for (int i = r.begin; i < r.end; ++i) {
        double& x = series[i];
        if (!IsMissing(x) && !IsSkipped(x, skipFlag, skipValue))
            x = StorableValue(Tanh(x));
    }
}

int ColumnTransformKernels::ZTransform(Series& series, int from, int to, int skipFlag, double skipValue, int mode)
{
    const IndexRange r = TransformRange(from, to, static_cast<int>(series.size()));
    if (r.Empty())
        return mode == 1 ? 1 : 0;  // the SD of no value is 0; centring divides by 1
    const StatRecord rec = DescriptiveStatisticsKernels::Describe(series, r.begin, r.end, skipFlag, skipValue);
    const HeldMean mean = MeanOfX(rec);
    const double divisor = mode == 1 ? 1.0 : rec.sdX;
    for (int i = r.begin; i < r.end; ++i) {
        double& x = series[i];
        if (!IsTaken(x, skipFlag, skipValue))
            continue;
        // A deviation of values near the largest double may lie beyond it;
        // divided first, its parts stay in range.
        const double deviation = DeviationFrom(x, mean);
        const double z = std::isfinite(deviation) ? deviation / divisor
                                                  : x / divisor - mean.high / divisor - mean.low / divisor;
        x = divisor == 0.0 ? 0.0 : StorableValue(z);
    }
    return divisor == 0.0 ? 0 : 1;
}

void ColumnTransformKernels::Returns(Series& series, int from, int to, int skipFlag, double skipValue, int type)
{
    const IndexRange r = TransformRange(from, to, static_cast<int>(series.size()));
    if (r.Empty())
        return;
    for (int i = r.begin; i + 1 < r.end; ++i) {
        const double a = series[i], b = series[i + 1];
        if (IsMissing(a) || IsMissing(b)) {
            series[i] = kMissingValue;
            continue;
        }
        if (IsSkipped(a, skipFlag, skipValue) || IsSkipped(b, skipFlag, skipValue)) {
            series[i] = skipValue;
            continue;
        }
        if (type == 0)
            series[i] = StorableValue(b - a);
        else if (type == 1)
            series[i] = a == 0.0 ? kMissingValue : StorableValue((b - a) / a);
        else if (type == 2)
            series[i] = (a == 0.0 || b == 0.0 || b / a < 0.0) ? kMissingValue : StorableValue(std::log(b / a));
    }
    series[r.end - 1] = kMissingValue;
}

void ColumnTransformKernels::SquareRoot(const Series& source, Series& result, int from, int to, int skipFlag,
                                        double skipValue)
{
    IntoResult(source, result, from, to, skipFlag, skipValue,
               [](double x) { return x >= 0.0 ? std::sqrt(x) : kMissingValue; });
}

void ColumnTransformKernels::PowerTransform(const Series& source, Series& result, int type, int from, int to,
                                            int skipFlag, double skipValue)
{
    IntoResult(source, result, from, to, skipFlag, skipValue, [type](double x) {
        switch (type) {
        case 2:
            return x * x;
        case 3:
            return x * x * x;
        case 4:
            return x * x * x * x;
        case -2:
            return x == 0.0 ? kMissingValue : 1.0 / x;
        case -1:
            return x > 0.0 ? std::log(x) : kMissingValue;
        default:
            return x;
        }
    });
}

void ColumnTransformKernels::Dichotomize(Series& series, double threshold, int skipFlag, double skipValue)
{
    for (double& x : series)
        x = IsTaken(x, skipFlag, skipValue) ? (x > threshold ? 1.0 : 0.0) : kMissingValue;
}

void ColumnTransformKernels::CumulativeSum(const Series& source, Series& result)
{
    result.clear();
    double running = 0.0;
    for (double x : source) {
        if (!IsMissing(x))
            running += x;
        result.push_back(StorableValue(running));
    }
}

void ColumnTransformKernels::CumulativeProduct(const Series& source, Series& result)
{
    result.clear();
    double running = 1.0;
    for (double x : source) {
        if (!IsMissing(x))
            running *= x;
        result.push_back(StorableValue(running));
    }
}

void ColumnTransformKernels::Detrend(Series& series)
{
    if (series.size() < 2)
        return;
    StatRecord rec = DescriptiveStatisticsKernels::Accumulate(StatRecord(), 1, 0, 0);
    for (std::size_t i = 0; i < series.size(); ++i)
        if (!IsMissing(series[i]))
            rec = DescriptiveStatisticsKernels::Accumulate(rec, 0, static_cast<double>(i), series[i]);
    for (std::size_t i = 0; i < series.size(); ++i)
        if (!IsMissing(series[i]))
            series[i] = StorableValue(OffTheLine(rec, static_cast<double>(i), series[i]));
}

void ColumnTransformKernels::SeasonalAdjust(const Series& codes, Series& series)
{
    const std::size_t n = std::min(codes.size(), series.size());
    if (n <= 1)
        return;
    // A value of no season less itself.
    Series adjusted(n);
    for (std::size_t i = 0; i < n; ++i)
        adjusted[i] = series[i] - series[i];
    for (int season = 1; season <= 12; ++season) {
        StatRecord rec = DescriptiveStatisticsKernels::Accumulate(StatRecord(), 1, 0, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (IsMissing(series[i]))
                continue;
            const double indicator = std::trunc(codes[i]) == season ? 1.0 : 0.0;
            rec = DescriptiveStatisticsKernels::Accumulate(rec, 0, indicator, series[i]);
        }
        // The line over the 0/1 indicator passes the season's mean at 1.
        for (std::size_t i = 0; i < n; ++i)
            if (std::trunc(codes[i]) == season)
                adjusted[i] = OffTheLine(rec, 1.0, series[i]);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!IsMissing(series[i]))
            series[i] = StorableValue(adjusted[i]);
}

void ColumnTransformKernels::CategorizeEqualWidth(Series& series, double classes)
{
    double minimum = 0, width = 0;
    EqualWidthClasses(series, classes, [](double v) { return RoundHalfUp(v); }, minimum, width);
}

void ColumnTransformKernels::WriteIntervalSyntax(Series& series, double classes, std::string& text)
{
    const std::string name = text;
    text.clear();
    double minimum = 0, width = 0;
    if (!EqualWidthClasses(series, classes, [](double v) { return std::ceil(v); }, minimum, width))
        return;
    static constexpr const char* kSyntax =
        "compute P%s= (((%s-%lf)/%lf)+1) .\r\nEXECUTE .\r\nIF(P%s>%.0lf) P%s=%.0lf .\r\n"
        "EXECUTE .\r\nIF(P%s<1.0) P%s=1.0 .\r\nEXECUTE .\r\n";
    const char* n = name.c_str();
    // Sized first, so that a long name never overflows the text.
    const int size = std::snprintf(nullptr, 0, kSyntax, n, n, minimum, width, n, classes, n, classes, n, n);
    text.resize(static_cast<std::size_t>(size) + 1);
    std::snprintf(text.data(), text.size(), kSyntax, n, n, minimum, width, n, classes, n, classes, n, n);
    text.resize(static_cast<std::size_t>(size));
}

void ColumnTransformKernels::SplitByProportionLt(const Series& source, Series& result, int groups,
                                                 double firstCode, int skipFlag, double skipValue)
{
    SplitByProportion(source, result, groups, firstCode, skipFlag, skipValue, false);
}

void ColumnTransformKernels::SplitByProportionLe(const Series& source, Series& result, int groups,
                                                 double firstCode, int skipFlag, double skipValue)
{
    SplitByProportion(source, result, groups, firstCode, skipFlag, skipValue, true);
}

void ColumnTransformKernels::CentileClasses(const Series& source, Series& result, double firstCode, int skipFlag,
                                            double skipValue)
{
    double minimum = 0, maximum = 0;
    if (!PrepareClasses(source, result, skipFlag, skipValue, minimum, maximum))
        return;
    static constexpr double kLevels[] = {5.0, 27.5, 50.0, 72.5, 95.0};
    const SortedTaken sorted(source, skipFlag, skipValue);
    double lower = minimum - 1.0;
    for (int c = 0; c < 6; ++c) {
        double upper = maximum + 1.0;
        if (c < 5) {
            upper = sorted.Percentile(kLevels[c]);
            if (IsMissing(upper))
                upper = maximum + 1.0;
        }
        CodeBetween(source, result, lower, upper, firstCode + c, true);
        lower = upper;
    }
}

void ColumnTransformKernels::RankOrder(Series& series)
{
    // A rank depends only on where its run of equal values lies in the
    // order, not on how the run itself is ordered: any order that sorts the
    // values gives the same ranks. Without NaN (which equals nothing) the
    // positions in one radix order are such an order. Each position is
    // written once, after its run was read, so the ranks go in place.
    thread_local std::vector<std::uint32_t> order;
    if (SortingKernels::StableAscendingOrder(series, order)) {
        const std::size_t n = order.size();
        for (std::size_t p = 0; p < n;) {
            const double v = series[order[p]];
            std::size_t q = p;
            while (q + 1 < n && series[order[q + 1]] == v)
                ++q;
            const double rank = 0.5 * static_cast<double>(p + 1 + q + 1);
            for (std::size_t i = p; i <= q; ++i)
                series[order[i]] = rank;
            p = q + 1;
        }
        return;
    }
    Series values, positions;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (!IsMissing(series[i])) {
            values.push_back(series[i]);
            positions.push_back(static_cast<double>(i));
        }
    }
    SortingKernels::SortWithCompanions(values, positions, positions, 1);
    const std::size_t n = values.size();
    for (std::size_t p = 0; p < n;) {
        std::size_t q = p;
        while (q + 1 < n && values[q + 1] == values[p])
            ++q;
        // Ranks p+1 .. q+1 share their mean.
        const double rank = 0.5 * static_cast<double>(p + 1 + q + 1);
        for (std::size_t i = p; i <= q; ++i)
            series[static_cast<std::size_t>(positions[i])] = rank;
        p = q + 1;
    }
}

void ColumnTransformKernels::SineSeries(double period, double amplitude, double length, Series& result)
{
    result.clear();
    const double omega = 6.283185308 / (period / 10.0);
    for (double t = 1.0; t <= length / 100.0; t += 0.01)
        result.push_back(StorableValue(amplitude * std::sin(omega * t)));
}

double ColumnTransformKernels::LowerHinge(const Series& series, int skipFlag, double skipValue, int from, int to)
{
    double median = 0;
    const Series sorted = SortedRange(series, skipFlag, skipValue, from, to, median);
    if (sorted.empty())
        return kMissingValue;
    std::size_t last = 0;
    while (last + 1 < sorted.size() && sorted[last] < median)
        ++last;
    return MedianOf(sorted, 0, last + 1);
}

double ColumnTransformKernels::UpperHinge(const Series& series, int skipFlag, double skipValue, int from, int to)
{
    double median = 0;
    const Series sorted = SortedRange(series, skipFlag, skipValue, from, to, median);
    std::size_t first = 0;
    while (first < sorted.size() && !(sorted[first] > median))
        ++first;
    if (first >= sorted.size())
        return kMissingValue;
    return MedianOf(sorted, first, sorted.size());
}

int ColumnTransformKernels::RandomDecision(double p)
{
    SeedRandomWhenPending();
    const double r = RandomFraction();
    return std::trunc(p * 1000.0) >= std::trunc(r * 999.0 + 1.0) ? 1 : 0;
}

int ColumnTransformKernels::RandomInteger(int a, int b)
{
    return a + static_cast<int>(RandomFraction() * (b - a + 1));
}

double ColumnTransformKernels::PairScore(double a, double b)
{
    if (a > b)
        return 1.0;
    return std::fabs(b - a) <= 1e-5 ? 0.5 : 0.0;
}
