#include "numeric/kernels_peaks.h"

#include <cstddef>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"

namespace {

double ThresholdOfMode(int mode)
{
    if (mode == 1 || mode == 3)
        return 1.3;
    if (mode == 5)
        return 2.5;
    return 1.5;
}

// Merges marks at both ends of a pattern of width `width` into one mark at
// `keep` (offset in the pattern), sweeping the start from the left.
void MergeSweep(Series& marks, int width, int keep)
{
    const long long n = static_cast<long long>(marks.size());
    for (long long a = 0; a + width - 1 <= n - 2; ++a) {
        if (marks[a] == 1 && marks[a + width - 1] == 1) {
            for (int k = 0; k < width; ++k)
                marks[a + k] = 0;
            marks[a + keep] = 1;
        }
    }
}

// Next mark at or after `start`, or n when there is none.
std::size_t NextMark(const Series& marks, std::size_t start)
{
    while (start < marks.size() && marks[start] != 1)
        ++start;
    return start;
}

// One walk over the stretches between marks: a stretch shorter than
// `tooClose` drops the smaller of its two bounding peaks (the earlier one on
// equal values), one longer than `tooFar` gets a mark at its largest positive
// z value at least 20 samples inside. Returns whether anything changed.
bool SpacingPass(Series& marks, const Series& z, long long tooClose, long long tooFar)
{
    const std::size_t n = marks.size();
    bool changed = false;
    std::size_t start = 0;
    do {
        const std::size_t p = NextMark(marks, start);
        const long long gap = static_cast<long long>(p) - static_cast<long long>(start);
        if (gap < tooClose && p < n && start > 0) {
            if (z[start - 1] <= z[p])
                marks[start - 1] = 0;
            else
                marks[p] = 0;
            changed = true;
        } else if (gap > tooFar) {
            long long best = -1;
            double bestValue = 0.0;
            for (long long q = static_cast<long long>(start) + 20; q <= static_cast<long long>(p) - 21; ++q)
                if (z[q] > bestValue && !IsMissing(z[q])) {
                    bestValue = z[q];
                    best = q;
                }
            if (best >= 0) {
                marks[best] = 1;
                changed = true;
            }
        }
        start = p + 1;
    } while (start < n);
    return changed;
}

constexpr int kSpacingPasses = 100;

// stop(pass) is asked before each pass; false when it said to stop.
template <class Stop>
bool SpacingPasses(Series& marks, const Series& z, long long tooClose, long long tooFar, Stop stop)
{
    for (int pass = 0; pass < kSpacingPasses; ++pass) {
        if (stop(pass))
            return false;
        if (!SpacingPass(marks, z, tooClose, tooFar))
            break;
    }
    return true;
}

// Integer part of the mean length of the stretches between marks, the one
// before the first and the one after the last included.
long long MeanGap(const Series& marks)
{
    const std::size_t n = marks.size();
    double sum = 0.0, stretches = 0.0;
    std::size_t start = 0;
    do {
        const std::size_t p = NextMark(marks, start);
        sum += static_cast<double>(p - start);
        stretches += 1;
        start = p + 1;
    } while (start < n);
    return static_cast<long long>(sum / stretches);
}

}  // namespace

void PeakEventKernels::DetectPeaks(Series& series, Series& result, int mode)
{
    DetectPeaks(series, result, mode, ProgressPoll());
}

bool PeakEventKernels::DetectPeaks(Series& series, Series& result, int mode, const ProgressPoll& poll)
{
    result.clear();
    auto stopAt = [&poll, &result](int percent) {
        if (!poll || !poll(percent))
            return false;
        result.clear();
        return true;
    };
    const double threshold = ThresholdOfMode(mode);
    const std::size_t n = series.size();
    if (mode == 5 && n > 0) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double a = series[i], b = series[i + 1];
            series[i] = (IsMissing(a) || IsMissing(b)) ? kMissingValue : StorableValue(b - a);
        }
        series[n - 1] = kMissingValue;
    }
    if (n == 0 || TDataVerwaltenNew::ZTransform(series, -1, -1, 0, 0.0, 0) == 0)
        return true;
    if (stopAt(5))
        return false;

    Series marks;
    TDataVerwaltenNew::Fill(marks, static_cast<int>(n), 0.0);
    // A gap in the series is no peak: missing samples count as below the
    // threshold (their code would otherwise lie above every threshold).
    std::vector<double> above(n);
    for (std::size_t i = 0; i < n; ++i)
        above[i] = (series[i] >= threshold && !IsMissing(series[i])) ? series[i] : 0.0;
    for (std::size_t i = 1; i + 2 < n; ++i)
        if (above[i] > above[i - 1] && above[i] > above[i + 1])
            marks[i] = 1;
    if (stopAt(10))
        return false;

    MergeSweep(marks, 3, 1);
    MergeSweep(marks, 4, 1);
    MergeSweep(marks, 5, 2);
    MergeSweep(marks, 6, 2);
    MergeSweep(marks, 7, 3);

    // The passes of the two spacing rules: 15 to 55 and 55 to 95 percent.
    if (!SpacingPasses(marks, series, 40, 130, [&](int pass) { return stopAt(15 + 40 * pass / kSpacingPasses); }))
        return false;
    const long long g = MeanGap(marks);
    if (!SpacingPasses(marks, series, g - 45, g + 45,
                       [&](int pass) { return stopAt(55 + 40 * pass / kSpacingPasses); }))
        return false;

    if (mode <= 2) {
        result = marks;
    } else if (mode == 3) {
        TDataVerwaltenNew::SectionStatistic(marks, result, 2560, 5, 1, 0, 0, 0.0, 0, 1);
        for (double& v : result)
            v = StorableValue(v);
    } else {
        result.assign(n, 0.0);
        std::size_t start = 0;
        for (std::size_t p = NextMark(marks, start); p < n; p = NextMark(marks, start)) {
            for (std::size_t i = start; i <= p; ++i)
                result[i] = static_cast<double>(p - start);
            start = p + 1;
        }
    }
    return true;
}

void PeakEventKernels::PeakEventSeries(Series& series, Series& result, int mode)
{
    PeakEventSeries(series, result, mode, ProgressPoll());
}

bool PeakEventKernels::PeakEventSeries(Series& series, Series& result, int mode, const ProgressPoll& poll)
{
    if (mode != 9)
        return DetectPeaks(series, result, mode, poll);
    if (series.empty())
        return true;
    Series copy(series.size());
    for (std::size_t i = 0; i < series.size(); ++i)
        copy[i] = StorableValue(series[i]);
    Series intervals, differenceIntervals;
    // Each search takes half of the share.
    auto half = [&poll](int from) -> ProgressPoll {
        if (!poll)
            return {};
        return [&poll, from](int percent) { return poll(from + percent / 2); };
    };
    if (!DetectPeaks(copy, intervals, 4, half(0)) || !DetectPeaks(series, differenceIntervals, 5, half(50))) {
        result.clear();
        return false;
    }
    for (std::size_t i = 0; i < intervals.size() && i < differenceIntervals.size(); ++i) {
        const double a = intervals[i], b = differenceIntervals[i];
        if ((a < 40 || a > 155) && b > 40 && b < 155)
            intervals[i] = b;
    }
    for (double& v : intervals)
        v = StorableValue(v);
    result = intervals;
    return true;
}
