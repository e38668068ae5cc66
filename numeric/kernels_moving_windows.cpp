#include "numeric/kernels_moving_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric/kernel_range.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"
#include "numeric/window_statistic.h"
#include "numeric/work_poll.h"

namespace {

// The series with gaps filled by the time-series convention; false when it
// holds no valid value at all.
bool FilledCopy(const Series& source, Series& filled)
{
    filled = source;
    SeriesElementKernels::FillMissingWithLast(filled);
    return std::none_of(filled.begin(), filled.end(), [](double v) { return IsMissing(v); });
}

// Scale of F and D: below 0 the range of the valid values of the whole source.
double ResolveScale(const Series& source, double scale)
{
    if (scale >= 0.0)
        return scale;
    const StatRecord rec = DescriptiveStatisticsKernels::Describe(source, -1, -1, 0, 0.0);
    return rec.n > 0 ? rec.maxX - rec.minX : 0.0;
}

void AppendMissingWindows(const Series& source, Series& result, int width)
{
    for (long long i = 0; i + width <= static_cast<long long>(source.size()); ++i)
        result.push_back(kMissingValue);
}

// First position from j on whose next step changes the value (last when none).
int NextChange(const double* w, int j, int last)
{
    while (j < last && w[j + 1] == w[j])
        ++j;
    return j;
}

// End of the run that starts with the changing step at j: strictly monotone,
// or (not strict) with level steps inside it; never beyond last.
int RunEnd(const double* w, int j, int last, bool strict)
{
    const bool rising = w[j + 1] > w[j];
    int k = j + 1;
    while (k < last) {
        const double d = w[k + 1] - w[k];
        if (!(rising ? (d > 0.0 || (!strict && d == 0.0)) : (d < 0.0 || (!strict && d == 0.0))))
            break;
        ++k;
    }
    return k;
}

// Appends windowSum(window)/((m - 1)·c) for every window start 0 .. N - m of the
// filled source; all missing without a valid value; nothing for m below 2.
// False when the poll asked to stop (the windows done stay appended).
template <class WindowSum>
bool AppendPerWindow(const Series& source, Series& result, int width, double c, const ProgressPoll& poll,
                     WindowSum windowSum)
{
    if (width < 2)
        return true;
    Series x;
    if (!FilledCopy(source, x)) {
        AppendMissingWindows(source, result, width);
        return true;
    }
    const double divisor = (width - 1) * c;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t windows = x.size() >= w ? x.size() - w + 1 : 0;
    WorkPoll asking(poll, static_cast<std::int64_t>(windows));
    for (std::size_t i = 0; i < windows; ++i) {
        if (asking.Ask(width, static_cast<std::int64_t>(i)))
            return false;
        result.push_back(StorableValue(windowSum(x.data() + i) / divisor));
    }
    return true;
}

// SectionStatistic with the flags of the values taken kept in taken.
void SectionStatisticIn(const Series& source, Series& result, int width, int type, int stepFlag, int weightFlag,
                        int skipFlag, double skipValue, int extendFlag, int step, std::vector<char>& taken)
{
    result.clear();
    const int advance = stepFlag ? step : width;
    // A window or step of 0 or less would never move on.
    if (width < 1 || advance < 1 || type < 1 || type > 5)
        return;
    const std::size_t n = source.size(), w = static_cast<std::size_t>(width);
    if (n < w)
        return;
    taken.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        taken[i] = IsTaken(source[i], skipFlag, skipValue) ? 1 : 0;
    WindowStatistic statistic(source, taken, w, static_cast<std::size_t>(advance), type, weightFlag != 0);
    const int copies = extendFlag ? step : 1;
    for (std::size_t g = 0; g + w <= n; g += static_cast<std::size_t>(advance)) {
        const double value = StorableValue(statistic.Next(g));
        for (int c = 0; c < copies; ++c)
            result.push_back(value);
    }
}

}  // namespace

void MovingWindowKernels::SectionStatistic(const Series& source, Series& result, int width, int type, int stepFlag,
                                           int weightFlag, int skipFlag, double skipValue, int extendFlag, int step)
{
    std::vector<char> taken;
    SectionStatisticIn(source, result, width, type, stepFlag, weightFlag, skipFlag, skipValue, extendFlag, step, taken);
}

void MovingWindowKernels::Smooth(Series& series, int extraPasses) { Smooth(series, extraPasses, {}); }

void MovingWindowKernels::SmoothOnce(Series& series, Series& pass, std::vector<char>& taken)
{
    if (series.empty())
        return;
    SectionStatisticIn(series, pass, 2, 1, 1, 0, 0, 0.0, 0, 1, taken);
    series.swap(pass);
}

int MovingWindowKernels::Smooth(Series& series, int extraPasses, const ProgressPoll& poll)
{
    if (series.empty())
        return 0;
    Series pass;
    const int passes = std::max(extraPasses, 0) + 1;
    for (int p = 0; p < passes; ++p) {
        if (poll && poll(static_cast<int>(100.0 * p / passes)))
            return p;
        SectionStatistic(series, pass, 2, 1, 1, 0, 0, 0.0, 0, 1);
        series.swap(pass);
    }
    return passes;
}

bool MovingWindowKernels::FluctuationF(const Series& source, Series& result, int width, double scale,
                                       const ProgressPoll& poll)
{
    result.clear();
    double c = ResolveScale(source, scale);
    if (c == 0.0)
        c = 1.0;
    return AppendPerWindow(source, result, width, c, poll, [width](const double* w) {
        const int last = width - 1;
        double sum = 0.0;
        for (int j = NextChange(w, 0, last); j < last; j = NextChange(w, j, last)) {
            const int k = RunEnd(w, j, last, true);
            sum += std::fabs(w[k] - w[j]) / (k - j);
            j = k;
        }
        return sum;
    });
}

bool MovingWindowKernels::FluctuationFClassic(const Series& source, Series& result, int width, double scale,
                                              const ProgressPoll& poll)
{
    return AppendPerWindow(source, result, width, ResolveScale(source, scale), poll, [width](const double* w) {
        const int last = width - 1;
        double g = w[0], sum = 0.0;
        int h = 0;
        for (int j = NextChange(w, 0, last); j < last; j = NextChange(w, j, last)) {
            const int k = RunEnd(w, j, last, false);
            if (k == last)
                break;
            sum += std::fabs(w[k] - g) / (k - h);
            g = w[k];
            h = k;
            j = k;
        }
        if (last > h)
            sum += std::fabs(w[last] - g) / (last - h);
        return sum;
    });
}

void MovingWindowKernels::FluctuationFDirections(const Series& source, Series& result, int width, double scale)
{
    AppendPerWindow(source, result, width, ResolveScale(source, scale), {}, [width](const double* w) {
        // A turning point: opposite changing steps around it, or a level step
        // followed by a rise below the last turning point.
        double g = w[0], sum = 0.0;
        int h = 0;
        for (int p = 1; p < width - 1; ++p) {
            const double before = w[p] - w[p - 1], after = w[p + 1] - w[p];
            const bool turning = (before != 0.0 && after != 0.0) ? (before > 0.0) != (after > 0.0)
                                                                 : before == 0.0 && after > 0.0 && g > w[p];
            if (turning) {
                sum += std::fabs(w[p] - g) / (p - h);
                g = w[p];
                h = p;
            }
        }
        if (width - 1 > h)
            sum += std::fabs(w[width - 1] - g) / (width - 1 - h);
        return sum;
    });
}

int MovingWindowKernels::DistributionD(const Series& source, Series& result, int width, double scale,
                                       const ProgressPoll& poll)
{
    result.clear();
    if (width < 1)
        return 1;
    Series x;
    if (!FilledCopy(source, x)) {
        AppendMissingWindows(source, result, width);
        return 1;
    }
    const double c = ResolveScale(source, scale);
    const double u = width > 1 ? c / (width - 1) : 0.0;
    const int m = width;
    Series window(static_cast<std::size_t>(m));
    const std::size_t windows = x.size() >= window.size() ? x.size() - window.size() + 1 : 0;
    // Without a poll the loop still serves the windows now and then.
    const ProgressPoll pumpOnly = [](int) {
        PumpMessages();
        return false;
    };
    WorkPoll asking(poll ? poll : pumpOnly, static_cast<std::int64_t>(windows));
    for (std::size_t i = 0; i < windows; ++i) {
        std::copy(x.begin() + static_cast<std::ptrdiff_t>(i), x.begin() + static_cast<std::ptrdiff_t>(i) + m,
                  window.begin());
        SortingKernels::Sort(window, 1);
        if (asking.Ask(m, static_cast<std::int64_t>(i)))
            return 1;
        // The pair of sorted positions a < b (1-based) enters the sum over the
        // sub-ranges c'..d once for every c' <= a and d >= b: a·(m - b + 1) times.
        double total = 0.0, excess = 0.0;
        for (int a = 1; a < m; ++a) {
            for (int b = a + 1; b <= m; ++b) {
                const double times = static_cast<double>(a) * (m - b + 1);
                const double ideal = (b - a) * u;
                const double actual = window[static_cast<std::size_t>(b - 1)] - window[static_cast<std::size_t>(a - 1)];
                total += times * ideal;
                excess += times * std::max(0.0, ideal - actual);
            }
            // A wide window asks within itself; one cut short is left out.
            if (asking.Ask(m - a, static_cast<std::int64_t>(i)))
                return 1;
        }
        result.push_back(total == 0.0 ? kMissingValue : StorableValue(1.0 - excess / total));
    }
    return 1;
}
