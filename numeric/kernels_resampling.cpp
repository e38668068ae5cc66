#include "numeric/kernels_resampling.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "numeric/fourier_transform.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/random_source.h"

Series gPreviousBootstrapIndexes;

namespace {

constexpr std::size_t kShortestSurrogate = 11;

// n indexes, drawn again while they correlate above 0.9 with the previous
// draw (9.99, a correlation that could not be computed, is accepted).
const Series& DrawIndexes(int n)
{
    static Series draw;
    draw.resize(static_cast<std::size_t>(n));
    for (;;) {
        for (double& d : draw)
            d = RandomIndex(n);
        if (gPreviousBootstrapIndexes.empty())
            break;
        const double r =
            DescriptiveStatisticsKernels::Regress(draw, gPreviousBootstrapIndexes, -1, -1, 0, 0.0, 0, 0).r;
        if (!(r > 0.9 && r <= 2.0))
            break;
    }
    gPreviousBootstrapIndexes = draw;
    return draw;
}

// Phase-randomised surrogate of values (at least 11, all valid), appended.
// run(transform) runs each of the two transforms; stop(percent) is asked
// between them and ends the surrogate (false, nothing appended) when true.
template <class Run, class Stop>
bool AppendSurrogate(const Series& values, Series& result, Run run, Stop stop)
{
    const int n = static_cast<int>(values.size());
    // The arrays are made, and the result appended, within the steps: for a
    // million values that is a good part of the time.
    Series amplitude, phase;
    run([&] {
        amplitude.assign(values.size(), 0.0);
        phase.assign(values.size(), 0.0);
        DftAmplitudePhase(values.data(), n, amplitude.data(), phase.data());
    });
    if (stop(50))
        return false;
    for (double& p : phase)
        p += std::trunc(RandomDraw() * 6283186.0 / 32768.0) / 1000000.0;
    run([&] {
        Series rebuilt(values.size(), 0.0);
        InverseDftFromAmplitudePhase(rebuilt.data(), n, amplitude.data(), phase.data());
        result.reserve(result.size() + rebuilt.size());
        for (double v : rebuilt)
            result.push_back(StorableValue(v));
    });
    return true;
}

// The series with gaps filled by the last valid value; false when it has
// fewer than 11 values or none valid.
bool SurrogateInput(const Series& x, Series& values)
{
    if (x.size() < kShortestSurrogate)
        return false;
    SeedRandomWhenPending();
    values.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        values[i] = SeriesElementKernels::GetValue(x, static_cast<int>(i));
    SeriesElementKernels::FillMissingWithLast(values);
    return !IsMissing(values[0]);
}

}  // namespace

void ResamplingKernels::BootstrapSample(const Series& x, Series& result)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return;
    result.clear();
    SeedRandomWhenPending();
    for (double d : DrawIndexes(n))
        result.push_back(SeriesElementKernels::GetValue(x, static_cast<int>(d)));
}

void ResamplingKernels::PairedBootstrapSample(const Series& x, const Series& y, Series& resultX, Series& resultY)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return;
    resultX.clear();
    resultY.clear();
    SeedRandomWhenPending();
    for (double d : DrawIndexes(n)) {
        resultX.push_back(SeriesElementKernels::GetValue(x, static_cast<int>(d)));
        resultY.push_back(SeriesElementKernels::GetValue(y, static_cast<int>(d)));
    }
}

void ResamplingKernels::DftSurrogate(const Series& x, Series& result)
{
    result.clear();
    Series values;
    if (SurrogateInput(x, values))
        AppendSurrogate(values, result, [](const std::function<void()>& transform) { transform(); },
                        [](int) { return false; });
}

bool ResamplingKernels::DftSurrogate(const Series& x, Series& result, const ProgressPoll& poll)
{
    result.clear();
    Series values;
    if (!SurrogateInput(x, values))
        return true;
    const bool done = AppendSurrogate(
        values, result, [&values](const std::function<void()>& transform) { RunPumpedStep(values.size(), transform); },
        [&poll](int percent) { return poll && poll(percent); });
    if (!done)
        result.clear();
    return done;
}

void ResamplingKernels::DftSurrogateByGroup(const Series& x, Series& result, const Series& codes, int mode)
{
    result.clear();
    const std::size_t n = x.size();
    if (codes.size() != n || n < kShortestSurrogate)
        return;
    SeedRandomWhenPending();
    Series group, surrogate;
    while (result.size() < n) {
        const std::size_t k = result.size();
        const double code = codes[k];
        group.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (codes[i] == code)
                group.push_back(SeriesElementKernels::GetValue(x, static_cast<int>(i)));
        if (group.empty()) {
            // A code equal to nothing (NaN) still moves the result on.
            result.push_back(SeriesElementKernels::GetValue(x, static_cast<int>(k)));
            continue;
        }
        if (mode == 1) {
            SortingKernels::Sort(group, 3);
            result.insert(result.end(), group.begin(), group.end());
            continue;
        }
        DftSurrogate(group, surrogate);
        // Too short (or without a valid value) to be phase-randomised: copied unchanged.
        const Series& block = surrogate.empty() ? group : surrogate;
        result.insert(result.end(), block.begin(), block.end());
    }
}
