#include "dimension/cross_divergence.h"

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/kernels_descriptive.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"

namespace {

// No bound: a nearest vector is found whatever the units of the data.
constexpr double kFarAway = std::numeric_limits<double>::infinity();

// Distance of the delay vectors at a and b; false when a component is
// missing or lies beyond the series.
bool VectorDistance(const Series& x, long long a, long long b, const CrossDivergenceSettings& s, double& d)
{
    const long long n = static_cast<long long>(x.size());
    double sum = 0;
    for (int j = 0; j < s.dimension; ++j) {
        const long long pa = a + static_cast<long long>(j) * s.delay;
        const long long pb = b + static_cast<long long>(j) * s.delay;
        if (pa >= n || pb >= n || IsMissing(x[pa]) || IsMissing(x[pb]))
            return false;
        const double diff = x[pa] - x[pb];
        sum += diff * diff;
    }
    d = std::sqrt(sum);
    return true;
}

// A row's value truncated to a whole number; rows beyond the column and
// missing cells have none. It stays a double: a time or case number of
// 1e300 is compared as it is, not squeezed into an integer type.
bool RowValue(const Series& column, long long row, double& value)
{
    if (row < 0 || row >= static_cast<long long>(column.size()) || IsMissing(column[row]))
        return false;
    value = std::trunc(column[row]);
    return true;
}

}  // namespace

CrossDivergenceResult CrossDivergence(const Series& x, const Series& times, const Series& cases,
                                      const CrossDivergenceSettings& s, const ProgressPoll& poll)
{
    CrossDivergenceResult out;
    const long long n = static_cast<long long>(x.size());
    const long long step = s.spacing;
    const int T = s.totalSteps;
    std::vector<char> marks(static_cast<std::size_t>(n), 0);
    std::vector<long long> counter(static_cast<std::size_t>(T) + 1, 0);
    if (!s.bootstrap)
        out.curve.assign(static_cast<std::size_t>(T) + 1, 0.0);
    auto inRange = [&](long long p, int from, int to) {
        double t;
        return RowValue(times, p / step, t) && t >= from && t <= to;
    };
    auto caseOf = [&](long long p) {
        double c;
        return RowValue(cases, p / step, c) ? c : kMissingValue;
    };
    const unsigned long long apart = static_cast<unsigned long long>(static_cast<long long>(s.focusEnd) + T);
    double previousCase = -1;
    for (long long i = 0; i < n; i += step) {
        if (!inRange(i, s.focusStart, s.focusEnd))
            continue;
        const bool asked = poll ? poll(static_cast<int>(100.0 * static_cast<double>(i) / static_cast<double>(n)))
                                : (PumpMessages(), false);
        if (asked || StopRequested()) {
            out.stopped = true;
            return out;
        }
        double best = kFarAway;
        long long b = -1;
        for (long long j = 0; j < n; j += step) {
            if (marks[j] >= 1)
                continue;
            const long long rows = i / step - j / step;
            if (static_cast<unsigned long long>(rows < 0 ? -rows : rows) <= apart)
                continue;
            if (!inRange(j, s.referenceStart, s.referenceEnd))
                continue;
            double d;
            if (!VectorDistance(x, i, j, s, d))
                continue;
            if (d < best && (s.maximumSeparation <= -1 || d < s.maximumSeparation)) {
                best = d;
                b = j;
            }
        }
        if (b < 0)
            continue;
        const double focusCase = caseOf(i);
        if (focusCase != previousCase) {
            std::fill(marks.begin(), marks.end(), 0);
            previousCase = focusCase;
        }
        // Within one focus case, each reference case serves once: its
        // unbroken run of rows around the neighbour is marked.
        const double neighbourCase = caseOf(b);
        for (long long p = b; p < n && caseOf(p) == neighbourCase; ++p)
            marks[p] = 1;
        for (long long p = b - 1; p >= 0 && caseOf(p) == neighbourCase; --p)
            marks[p] = 1;
        for (long long u = 0; u <= static_cast<long long>(T) * step; u += step) {
            double d;
            if (!VectorDistance(x, i + u, b + u, s, d))
                continue;
            const int k = static_cast<int>(u / step);
            ++counter[k];
            if (s.safeMinimumSeparation && u == 0)
                out.firstStep.push_back(d);
            if (s.bootstrap) {
                out.curve.push_back(d);
                out.second.push_back(k);
            } else {
                out.curve[k] += d;
            }
        }
    }
    if (!s.bootstrap) {
        // A step without a pair, or whose pairs all lie 0 apart, has no
        // logarithm: it is missing and stays out of the fit.
        for (int k = 0; k <= T; ++k)
            out.curve[k] = counter[k] > 0 && out.curve[k] != 0 ? std::log(out.curve[k] / counter[k]) : kMissingValue;
        if (s.safeMinimumSeparation)
            out.second = out.firstStep;
    }
    return out;
}

CrossSlope FitCrossSlope(const Series& steps, const Series& values)
{
    const StatRecord r = DescriptiveStatisticsKernels::Regress(steps, values, -1, -1, 0, 0.0, 0, 0);
    CrossSlope out;
    out.computable = r.n >= 2 && r.r != kNotComputedCorrelation && std::isfinite(r.slope);
    if (out.computable) {
        out.slope = r.slope;
        out.r = r.r;
    }
    return out;
}

CrossSlope BootstrapCrossSlope(const Series& distances, const Series& steps, const Series& draw, int totalSteps)
{
    // Pair p starts at the p-th record of step 0.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == 0)
            starts.push_back(i);
    starts.push_back(steps.size());
    std::vector<double> sum(static_cast<std::size_t>(totalSteps) + 1, 0.0);
    std::vector<long long> count(sum.size(), 0);
    for (double drawn : draw) {
        const std::size_t p = static_cast<std::size_t>(drawn);
        if (p + 1 >= starts.size())
            continue;
        for (std::size_t i = starts[p]; i < starts[p + 1]; ++i) {
            const int k = static_cast<int>(steps[i]);
            if (k < 0 || k > totalSteps)
                continue;
            sum[k] += distances[i];
            ++count[k];
        }
    }
    Series xs, ys;
    for (int k = 0; k <= totalSteps; ++k)
        if (count[k] > 0 && sum[k] != 0) {
            xs.push_back(k);
            ys.push_back(std::log(sum[k] / count[k]));
        }
    return FitCrossSlope(xs, ys);
}
