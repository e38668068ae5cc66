#include "numeric/kernels_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric/kernels_descriptive.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/spline_table.h"
#include "numeric/stat_record.h"
#include "numeric/work_poll.h"

namespace {

// The sheet holds at most this many rows; a longer grid cannot be stored.
constexpr double kLargestGrid = 1000000.0;

// Smallest and largest valid value of x; false when none is valid.
bool ValidRange(const std::vector<double>& x, double& low, double& high)
{
    const StatRecord rec = DescriptiveStatisticsKernels::Describe(x, -1, -1, 0, 0.0);
    low = rec.minX;
    high = rec.maxX;
    return rec.n > 0;
}

// Terms of one grid point: finding its interval and its cubic.
constexpr std::int64_t kTermsPerPoint = 30;

// False (result empty) when the poll asked to stop.
bool SplineMode(const std::vector<double>& x, const std::vector<double>& y, std::size_t n,
                std::vector<double>& result, double step, double slope1, double slopeN, const ProgressPoll& poll)
{
    double low = 0.0, high = 0.0;
    std::vector<double> kx, ky;
    kx.reserve(n);
    ky.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsMissing(x[i]) && !IsMissing(y[i])) {
            kx.push_back(x[i]);
            ky.push_back(y[i]);
        }
    }
    result.clear();
    // A step of 0 or less, or one too fine for the range, would never reach the end.
    if (!(step > 0.0) || kx.size() < 2 || !ValidRange(x, low, high)
        || (high - low) / step > kLargestGrid)
        return true;
    const SplineTable table(kx.data(), ky.data(), static_cast<int>(kx.size()), slope1, slopeN);
    // The grid rises: over rising knots its interval is found by walking on
    // from the last one instead of a search from the ends for each point.
    // Both find the last knot (of the first n - 1) not above the point, so
    // the values are the same.
    const bool rising = std::is_sorted(kx.begin(), kx.end());
    const int lastInterval = table.n - 2;
    int interval = 0;
    WorkPoll asking(poll, static_cast<std::int64_t>((high - low) / step) + 1);
    for (double v = low; v <= high;) {
        if (asking.Ask(kTermsPerPoint, static_cast<std::int64_t>(result.size()))) {
            result.clear();
            return false;
        }
        double value = 0;
        if (rising) {
            while (interval < lastInterval && table.x[static_cast<std::size_t>(interval) + 1] <= v)
                ++interval;
            value = table.EvaluateAt(v, interval);
        } else {
            value = table.Evaluate(v);
        }
        result.push_back(StorableValue(value));
        const double next = v + step;
        if (next <= v)
            break;
        v = next;
    }
    return true;
}

void IntegerMode(const std::vector<double>& x, const std::vector<double>& y, std::size_t n,
                 std::vector<double>& result, double fill)
{
    result.clear();
    if (n == 0)
        return;
    std::vector<double> whole(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (IsMissing(x[i]) || !IsFiniteValue(x[i]))
            return;
        whole[i] = std::trunc(x[i]);
        if (i > 0 && whole[i] < whole[i - 1])
            return;
    }
    if (whole[n - 1] - whole[0] >= kLargestGrid)
        return;
    double expected = whole[0];
    std::size_t e = 0;
    while (e < n) {
        if (whole[e] != expected) {
            // A gap: fill every integer up to this abscissa.
            for (; expected < whole[e]; expected += 1.0)
                result.push_back(fill);
            continue;
        }
        // The mean of the valid values that share this integer; missing when none is.
        std::size_t end = e;
        double sum = 0.0;
        int valid = 0;
        for (; end < n && whole[end] == whole[e]; ++end) {
            if (!IsMissing(y[end])) {
                sum += y[end];
                ++valid;
            }
        }
        result.push_back(valid > 0 ? StorableValue(sum / valid) : kMissingValue);
        expected += 1.0;
        e = end;
    }
}

}  // namespace

void InterpolationKernels::SplineInterpolate(const std::vector<double>& x,
                                             const std::vector<double>& y,
                                             std::vector<double>& result, double step,
                                             double slope1, double slopeN, int integerMode,
                                             double fill)
{
    // Without a poll to serve the windows, a long interpolation runs while
    // they are served.
    const std::size_t n = std::min(x.size(), y.size());
    RunPumpedStep(n, [&] { SplineInterpolate(x, y, result, step, slope1, slopeN, integerMode, fill, ProgressPoll()); });
}

bool InterpolationKernels::SplineInterpolate(const std::vector<double>& x, const std::vector<double>& y,
                                             std::vector<double>& result, double step, double slope1,
                                             double slopeN, int integerMode, double fill, const ProgressPoll& poll)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (integerMode != 0) {
        IntegerMode(x, y, n, result, fill);
        return true;
    }
    if (n < 6)
        return true;
    return SplineMode(x, y, n, result, step, slope1, slopeN, poll);
}

int InterpolationKernels::AkimaInterpolate(int n, const double* x, const double* y, int m,
                                           const double* u, double* v)
{
    if (n < 2)
        return 1;
    if (m < 1)
        return 2;
    for (int i = 1; i < n; ++i) {
        if (x[i] == x[i - 1])
            return 3;
        if (x[i] < x[i - 1])
            return 4;
    }
    // Interval slopes with two extended slopes at each end: s[i + 2] is the slope of [x[i], x[i+1]].
    std::vector<double> s(static_cast<std::size_t>(n + 3));
    for (int i = 0; i < n - 1; ++i)
        s[i + 2] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    if (n == 2) {
        s[0] = s[1] = s[3] = s[4] = s[2];
    } else {
        s[1] = 2.0 * s[2] - s[3];
        s[0] = 2.0 * s[1] - s[2];
        s[n + 1] = 2.0 * s[n] - s[n - 1];
        s[n + 2] = 2.0 * s[n + 1] - s[n];
    }
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double w1 = std::fabs(s[i + 3] - s[i + 2]);
        const double w2 = std::fabs(s[i + 1] - s[i]);
        t[i] = (w1 + w2 == 0.0) ? 0.5 * (s[i + 1] + s[i + 2]) : (w1 * s[i + 1] + w2 * s[i + 2]) / (w1 + w2);
    }
    for (int k = 0; k < m; ++k) {
        int lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (u[k] < x[mid])
                hi = mid;
            else
                lo = mid;
        }
        const double h = x[lo + 1] - x[lo];
        const double slope = s[lo + 2];
        const double d = u[k] - x[lo];
        const double c2 = (3.0 * slope - 2.0 * t[lo] - t[lo + 1]) / h;
        const double c3 = (t[lo] + t[lo + 1] - 2.0 * slope) / (h * h);
        v[k] = y[lo] + d * (t[lo] + d * (c2 + d * c3));
    }
    return 0;
}
