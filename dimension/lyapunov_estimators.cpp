#include "dimension/lyapunov_estimators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>

#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/pumped_step.h"

namespace lyapunov_detail {

namespace {

constexpr double kSeparationFloor = 1e-19;

double SquaredPlus(const NeighbourSearch& s, int a, int b)
{
    double q = 0;
    for (int k = 0; k < s.dimension; ++k) {
        const double d = s.x[a + k * s.delay] - s.x[b + k * s.delay];
        q += d * d;
    }
    return q + kSeparationFloor;
}

int VectorCount(const NeighbourSearch& s) { return s.n - (s.dimension - 1) * s.delay; }

}  // namespace

int NearestNeighbourByScan(const NeighbourSearch& s, int reference)
{
    const int h = VectorCount(s);
    double best = s.upper;
    int chosen = -1;
    auto consider = [&](int j) {
        const double q = SquaredPlus(s, reference, j);
        if (q > s.lower && q < best) {
            best = q;
            chosen = j;
        }
    };
    for (int j = 0; j < reference - s.window; j += s.spacing)
        consider(j);
    for (int j = reference + s.window; j < h; j += s.spacing)
        consider(j);
    return chosen;
}

int NearestNeighbour(const NeighbourSearch& s, const std::vector<int>& sorted, const std::vector<int>& rank,
                     int reference)
{
    const int h = VectorCount(s);
    const double x0 = s.x[reference];
    double best = s.upper;
    int chosen = -1;
    auto admissible = [&](int j) { return j < reference - s.window || (j >= reference + s.window && j < h); };
    auto consider = [&](int j) {
        const double q = SquaredPlus(s, reference, j);
        if (q > s.lower && (q < best || (q == best && chosen >= 0 && j < chosen))) {
            best = q;
            chosen = j;
        }
    };
    // The first component alone bounds the squared sum from below.
    auto beyond = [&](int j) {
        const double d = s.x[j] - x0;
        return d * d + kSeparationFloor > best;
    };
    const int at = rank[reference / s.spacing];
    for (int i = at - 1; i >= 0; --i) {
        const int j = sorted[i];
        if (beyond(j))
            break;
        if (admissible(j))
            consider(j);
    }
    for (int i = at + 1; i < static_cast<int>(sorted.size()); ++i) {
        const int j = sorted[i];
        if (beyond(j))
            break;
        if (admissible(j))
            consider(j);
    }
    return chosen;
}

}  // namespace lyapunov_detail

double LleNearestNeighbourDivergence(Series& series, const NearestNeighbourSettings& s, double& correlation,
                                     TOutput* output, bool progress)
{
    gStopRequested = 0;
    correlation = 999;
    const Series x = series;
    const int n = static_cast<int>(x.size());
    if (n == 0) {
        series.clear();
        return kLleEmpty;
    }
    if (s.dimension < 1 || s.delay < 1 || s.evolution < 0)
        return kLleStopped;
    // The reach of the settings is worked out in 64 bits: a dimension,
    // delay or window near the top of int must not overflow before it is
    // found too large for the series.
    const std::int64_t reach = static_cast<std::int64_t>(s.dimension - 1) * s.delay;
    if (reach >= n)
        return kLleStopped;
    const int h = n - static_cast<int>(reach);
    // A spacing or a Theiler window beyond the series leaves the same
    // vectors and neighbours as one of the series' length.
    const int spacing = static_cast<int>(std::clamp<std::int64_t>(s.spacing, 1, n));
    const int window = static_cast<int>(std::min<std::int64_t>(
        s.theilerWindow > 0 ? (static_cast<std::int64_t>(s.theilerWindow) + spacing - 1) / spacing * spacing : 0, n));
    std::unique_ptr<KernelProgress> dialog;
    if (progress)
        dialog = std::make_unique<KernelProgress>(nullptr, "Focus Points", KernelProgress::Buttons::kStop);

    lyapunov_detail::NeighbourSearch search;
    search.x = x.data();
    search.n = n;
    search.dimension = s.dimension;
    search.delay = s.delay;
    search.spacing = spacing;
    search.window = window;
    search.lower = s.minimumSeparation;
    // Without a maximum every neighbour qualifies, however large the
    // series' units make the squared distances.
    search.upper = s.maximumSeparation == 0 ? std::numeric_limits<double>::infinity() : s.maximumSeparation;
    std::vector<int> sorted;
    for (int p = 0; p < h; p += spacing)
        sorted.push_back(p);
    // The order of a million vectors takes a few tenths of a second: the
    // windows are served meanwhile.
    RunPumpedStep(sorted.size(),
                  [&] { std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x[a] < x[b]; }); });
    std::vector<int> rank(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        rank[sorted[i] / spacing] = static_cast<int>(i);

    // No pair is followed beyond the vectors there are: a longer evolution
    // only pads the curve with steps that have no pair.
    const int steps = static_cast<int>(std::min<std::int64_t>(s.evolution, (h - 1) / spacing + 1));
    std::vector<char> used(static_cast<std::size_t>(h), 0);
    std::vector<double> counter(static_cast<std::size_t>(steps) + 1, 0), sum(static_cast<std::size_t>(steps) + 1, 0);
    const int every = static_cast<int>(std::max<std::int64_t>(n / spacing - reach, 0) / 25 + 1);
    int sinceProgress = 0;
    for (int J = 0; J < h; J += spacing) {
        PumpMessages();
        if (StopRequested())
            return kLleStopped;
        if (dialog && ++sinceProgress >= every) {
            sinceProgress = 0;
            dialog->SetPosition(static_cast<int>((J + 1.0) / h * 100));
        }
        if (used[J])
            continue;
        const int j = lyapunov_detail::NearestNeighbour(search, sorted, rank, J);
        if (j < 0)
            continue;
        used[j] = 1;
        for (int k = 0; k <= steps && J + k * spacing < h && j + k * spacing < h; ++k) {
            double q = 0;
            for (int c = 0; c < s.dimension; ++c) {
                const double d = x[J + k * spacing + c * s.delay] - x[j + k * spacing + c * s.delay];
                q += d * d;
            }
            counter[k] += 1;
            sum[k] += std::sqrt(q);
        }
    }
    PumpMessages();
    if (StopRequested())
        return kLleStopped;

    // The curve up to the first step without a pair; the steps after it are
    // not fitted.
    Series curve(static_cast<std::size_t>(steps) + 1, 0.0);
    int counted = 0;
    while (counted <= steps && counter[counted] > 0) {
        if (sum[counted] == 0) {
            correlation = 9.999;
            series.clear();
            return kLleZeroDivergence;
        }
        curve[counted] = std::log(sum[counted] / counter[counted]);
        ++counted;
    }
    series = curve;
    if (counted == 0)
        return kLleStopped;  // no reference found a neighbour
    const Series fitted(curve.begin(), curve.begin() + counted);
    int first = s.minimumScaling;
    int last = s.maximumScaling < 1 ? -1 : s.maximumScaling;
    DivergenceFitOptions options = s.fit;
    options.shortSections = false;
    options.report = progress;
    return DivergenceSlope(fitted, output, correlation, first, last, options);
}
