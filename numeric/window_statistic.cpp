#include "numeric/window_statistic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/magnitude_scale.h"
#include "numeric/mean_deviation.h"

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Largest relative error bound of a window's sum of squared deviations
// accepted from updated sums; the SD then keeps about 12.5 digits.
constexpr double kTrustedSpread = 1e-12;
// Full sums after this many updates per value of the width at the latest,
// so the anchor follows a drifting series.
constexpr std::size_t kUpdatesPerWidth = 8;
// Windows this narrow cost less to sum in full than to update.
constexpr std::size_t kSummedWidth = 8;

double NotComputed() { return std::numeric_limits<double>::quiet_NaN(); }

double Variance(double m2, double count) { return count > 2 ? m2 / (count - 1) : m2 / count; }

}  // namespace

double CompensatedSum::ErrorBound() const
{
    const double value = Value();
    return 2 * kEpsilon * (value < 0 ? -value : value) + terms_ * kEpsilon * kEpsilon * sizes_;
}

WindowStatistic::WindowStatistic(const Series& x, const std::vector<char>& taken, std::size_t width,
                                 std::size_t advance, int type, bool weighted)
    : x_(x), taken_(taken), width_(width), advance_(advance), type_(type), weighted_(weighted)
{
    if (type_ != 3 && type_ != 4)
        for (std::size_t i = 0; i < x_.size() && !extremes_; ++i)
            extremes_ = taken_[i] && std::isfinite(x_[i]) && MagnitudeScale(std::fabs(x_[i])) != 0;
    else if (advance_ < width_)
        candidates_.reserve(width_ + advance_);
}

// The exponent of the window's sums: that of its largest taken value.
int WindowStatistic::WindowScale(std::size_t g) const
{
    if (!extremes_)
        return 0;
    double largest = 0;
    for (std::size_t i = g; i < g + width_; ++i)
        if (taken_[i] && std::isfinite(x_[i]))
            largest = std::max(largest, std::fabs(x_[i]));
    return MagnitudeScale(largest);
}

double WindowStatistic::Next(std::size_t g)
{
    if (type_ == 3 || type_ == 4)
        return NextExtreme(g);
    return weighted_ ? WeightedMoment(g) : NextMoment(g);
}

double WindowStatistic::NextMoment(std::size_t g)
{
    // Windows of values near the ends of the doubles are summed in full, in
    // units of their own.
    if (extremes_ || !started_ || advance_ >= width_ || width_ <= kSummedWidth ||
        updates_ >= kUpdatesPerWidth * width_) {
        SumInFull(g);
    } else {
        for (std::size_t i = g - advance_; i < g; ++i)
            Leave(i);
        for (std::size_t i = g - advance_ + width_; i < g + width_; ++i)
            Enter(i);
        if (type_ == 2 && !SpreadTrusted())
            SumInFull(g);
    }
    started_ = true;
    if (count_ + nonFinite_ == 0 || nonFinite_ > 0)
        return NotComputed();
    const double s1 = sum1_.Value();
    switch (type_) {
    case 1:
        return anchor_ + Back(s1 / count_);
    case 2:
        return Back(std::sqrt(Variance(std::max(0.0, sum2_.Value() - s1 * s1 / count_), count_)));
    default:
        return Back(Scaled(anchor_) * count_ + s1);
    }
}

// The anchor is the window's value nearest its mean: close enough to the
// values for their squared deviations to keep their digits, and itself a
// value, so that windows of whole numbers sum exactly and equal values give
// exactly no spread.
void WindowStatistic::SumInFull(std::size_t g)
{
    scale_ = WindowScale(g);
    std::size_t first = g + width_;
    double count = 0;
    for (std::size_t i = g; i < g + width_; ++i)
        if (taken_[i] && std::isfinite(x_[i])) {
            first = std::min(first, i);
            count += 1;
        }
    anchor_ = first < g + width_ ? x_[first] : 0.0;
    if (count > 0) {
        double shifted = 0;
        for (std::size_t i = first; i < g + width_; ++i)
            if (taken_[i] && std::isfinite(x_[i]))
                shifted += Scaled(x_[i]) - Scaled(anchor_);
        const double mean = Scaled(anchor_) + shifted / count;
        for (std::size_t i = first; i < g + width_; ++i)
            if (taken_[i] && std::isfinite(x_[i]) &&
                std::fabs(Scaled(x_[i]) - mean) < std::fabs(Scaled(anchor_) - mean))
                anchor_ = x_[i];
    }
    count_ = nonFinite_ = 0;
    sum1_ = sum2_ = CompensatedSum();
    for (std::size_t i = g; i < g + width_; ++i)
        Enter(i);
    updates_ = 0;
}

void WindowStatistic::Enter(std::size_t i)
{
    if (!taken_[i])
        return;
    if (!std::isfinite(x_[i])) {
        nonFinite_ += 1;
        return;
    }
    const double d = Scaled(x_[i]) - Scaled(anchor_);
    count_ += 1;
    sum1_.Add(d);
    sum2_.Add(d * d);
    ++updates_;
}

void WindowStatistic::Leave(std::size_t i)
{
    if (!taken_[i])
        return;
    if (!std::isfinite(x_[i])) {
        nonFinite_ -= 1;
        return;
    }
    // The same rounded deviation and square as when the value entered, so
    // their own round-off leaves with them.
    const double d = Scaled(x_[i]) - Scaled(anchor_);
    count_ -= 1;
    if (count_ == 0) {
        sum1_ = sum2_ = CompensatedSum();  // nothing left, round-off included
        return;
    }
    sum1_.Add(-d);
    sum2_.Add(-(d * d));
    ++updates_;
}

// Whether the round-off in the sum of squared deviations about the mean
// stays below kTrustedSpread of it: the rounded deviations and squares of
// the values in the window (their sum of absolute deviations at most
// sqrt(count · s2)), and the compensated sums' own error.
bool WindowStatistic::SpreadTrusted() const
{
    if (count_ == 0)
        return true;
    const double s1 = sum1_.Value(), s2 = sum2_.Value();
    const double correction = s1 * s1 / count_;
    const double m2 = s2 - correction;
    const double error1 = 0.5 * kEpsilon * std::sqrt(count_ * std::max(s2, 0.0)) + sum1_.ErrorBound();
    const double error2 = 1.5 * kEpsilon * std::fabs(s2) + sum2_.ErrorBound();
    const double error =
        error2 + (2 * std::fabs(s1) * error1 + error1 * error1) / count_ + 2 * kEpsilon * (std::fabs(s2) + correction);
    return error <= kTrustedSpread * m2;
}

// Each taken value counts width - (its rank among the window's taken values)
// times. Sums are taken in units 2^e (e = 0 for ordinary magnitudes).
double WindowStatistic::WeightedMoment(std::size_t g) const
{
    const int e = WindowScale(g);
    const auto scaled = [e](double v) { return e == 0 ? v : std::ldexp(v, -e); };
    double weight = static_cast<double>(width_), count = 0, first = 0;
    bool haveFirst = false;
    for (std::size_t i = g; i < g + width_; ++i) {
        if (!taken_[i])
            continue;
        if (!std::isfinite(x_[i]))
            return NotComputed();
        if (!haveFirst) {
            first = scaled(x_[i]);
            haveFirst = true;
        }
        count += weight;
        weight -= 1;
    }
    if (count == 0)
        return NotComputed();
    double shifted = 0;
    weight = static_cast<double>(width_);
    for (std::size_t i = g; i < g + width_; ++i)
        if (taken_[i]) {
            shifted += weight * (scaled(x_[i]) - first);
            weight -= 1;
        }
    // The mean held as the first value and the mean shift from it: rounded
    // to one double, a mean far from 0 would be off by much of the spread.
    const HeldMean mean{first, shifted / count};
    if (type_ == 1)
        return ScaledBack(mean.high + mean.low, e);
    if (type_ == 5)
        return ScaledBack(first * count + shifted, e);
    double m2 = 0;
    weight = static_cast<double>(width_);
    for (std::size_t i = g; i < g + width_; ++i)
        if (taken_[i]) {
            const double deviation = DeviationFrom(scaled(x_[i]), mean);
            m2 += weight * deviation * deviation;
            weight -= 1;
        }
    return ScaledBack(std::sqrt(Variance(m2, count)), e);
}

// Copies do not change an extreme, so weights play no part here. NaN never
// compares as an extreme; infinities do.
double WindowStatistic::NextExtreme(std::size_t g)
{
    const bool maximum = type_ == 4;
    auto better = [maximum](double a, double b) { return maximum ? a >= b : a <= b; };
    if (advance_ >= width_) {
        double extreme = NotComputed();
        for (std::size_t i = g; i < g + width_; ++i)
            if (taken_[i] && !std::isnan(x_[i]) && (std::isnan(extreme) || better(x_[i], extreme)))
                extreme = x_[i];
        return extreme;
    }
    for (std::size_t i = std::max(queued_, g); i < g + width_; ++i) {
        if (!taken_[i] || std::isnan(x_[i]))
            continue;
        // A value that a later one equals or beats can no longer be the extreme.
        while (candidates_.size() > front_ && better(x_[i], x_[candidates_.back()]))
            candidates_.pop_back();
        // The queue holds the positions of a window and a step at most:
        // those that left make room, so it never grows past its first room.
        if (candidates_.size() == candidates_.capacity() && front_ > 0) {
            candidates_.erase(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(front_));
            front_ = 0;
        }
        candidates_.push_back(i);
    }
    queued_ = g + width_;
    while (candidates_.size() > front_ && candidates_[front_] < g)
        ++front_;
    return candidates_.size() == front_ ? NotComputed() : x_[candidates_[front_]];
}
