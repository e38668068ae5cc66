#include "numeric/kernels_sample_tests.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/magnitude_scale.h"
#include "numeric/mean_deviation.h"
#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "numeric/work_poll.h"

namespace {
constexpr double kUncomputedR = 1.1;  // r at or above this is the 9.99 marker
}

double SampleTestKernels::KsNormalityTest(const Series& series)
{
    Series taken;
    taken.reserve(series.size());
    for (double v : series)
        if (!IsMissing(v) && v != -1.0)
            taken.push_back(v);
    return KsNormalityOfValues(std::move(taken));
}

double SampleTestKernels::KsNormalityOfValues(Series sorted)
{
    // Values near the ends of the doubles are standardized scaled by a power
    // of two: x - AM and the SD may lie beyond the doubles, (x - AM) / SD not.
    if (const int e = MagnitudeScaleOf(sorted.data(), sorted.size(), [](double) { return true; }); e != 0)
        for (double& v : sorted)
            v = std::ldexp(v, -e);
    const StatRecord record =
        DescriptiveStatisticsKernels::DescribeEvery(sorted.data(), static_cast<int>(sorted.size()));
    if (sorted.empty() || record.sdX == 0)
        return -1;
    const HeldMean mean = MeanOfX(record);
    SortingKernels::Sort(sorted, 1);
    const double n = static_cast<double>(sorted.size());
    // Each run of equal values is one term of the largest gap, and each
    // term's CDF a series of 499 terms: the runs are shared among worker
    // threads while the windows are served. The largest gap is the same
    // in any order.
    std::vector<size_t> starts;
    for (size_t i = 0; i < sorted.size(); ++i)
        if (i == 0 || sorted[i] != sorted[i - 1])
            starts.push_back(i);
    starts.push_back(sorted.size());
    const size_t runs = starts.size() - 1;
    auto gaps = [&](double& d, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            const double before = static_cast<double>(starts[r]) / n;
            const double after = static_cast<double>(starts[r + 1]) / n;
            const double phi = TDistributionCdfSeries(DeviationFrom(sorted[starts[r]], mean) / record.sdX, 999);
            d = std::max({d, std::fabs(after - phi), std::fabs(before - phi)});
        }
    };
    constexpr size_t kRunsPerChunk = 4096;
    double d = 0;
    if (runs <= kRunsPerChunk)
        gaps(d, 0, runs);
    else
        for (double part : RunInChunks(runs, kRunsPerChunk, 0.0, gaps))
            d = std::max(d, part);
    return KolmogorovSmirnovP(n, d, 999);
}

double SampleTestKernels::KolmogorovSmirnovP(double n, double d, int m)
{
    const double lambda2 = (n - 1) * d * d;
    double sum = 0;
    for (int k = -m; k <= m; ++k)
        sum += (k % 2 == 0 ? 1.0 : -1.0) * std::exp(-2.0 * k * k * lambda2);
    return 1 - sum;
}

double SampleTestKernels::TDistributionCdfSeries(double t, double df)
{
    if (!(df >= 1))
        return kMissingValue;
    return StudentTCdfSeries(t, df, false);
}

void SampleTestKernels::FourFoldCounts(const Series& x, const Series& y, int& both, int& onlyY, int& onlyX,
                                       int& neither)
{
    both = onlyY = onlyX = neither = 0;
    const size_t n = std::min(x.size(), y.size());
    auto category = [](double v) { return v < 0.1 ? 0 : (v > 0.9 ? 1 : -1); };
    for (size_t i = 0; i < n; ++i) {
        if (IsMissing(x[i]) || IsMissing(y[i]))
            continue;
        const int cx = category(x[i]), cy = category(y[i]);
        if (cx == 1 && cy == 1) ++both;
        else if (cx == 0 && cy == 1) ++onlyY;
        else if (cx == 1 && cy == 0) ++onlyX;
        else if (cx == 0 && cy == 0) ++neither;
    }
}

bool SampleTestKernels::CorrelateBySection(Series& x, Series& y, const Series& codes, const ProgressPoll& poll)
{
    const size_t n = std::min({x.size(), y.size(), codes.size()});
    // Both passes ask the poll after so much work, the bar going over both:
    // a row costs a term in each pass, and a section's p (taken once, as
    // every row of the section has the same) a term per two of its pairs.
    constexpr double kTermsPerPoll = 1 << 18;
    double work = 0;
    const auto stopAt = [&](size_t step, double terms) {
        work += terms;
        if (!poll || work < kTermsPerPoll)
            return false;
        work = 0;
        return poll(static_cast<int>(50.0 * static_cast<double>(step) / static_cast<double>(n)));
    };
    // Section number of every row (-1 for a missing code); rows with a missing
    // code neither end nor start a section. Only the section that runs keeps
    // its record: a finished one keeps its r and count, as runs of a row or
    // two make hundreds of thousands of them.
    struct Section {
        double r;
        double n;
    };
    std::vector<int> section(n, -1);
    std::vector<Section> sections;
    StatRecord open;
    double currentCode = 0;
    for (size_t i = 0; i < n; ++i) {
        if (stopAt(i, 1)) {
            x.clear();
            y.clear();
            return false;
        }
        if (IsMissing(codes[i]))
            continue;
        if (sections.empty() || codes[i] != currentCode) {
            if (!sections.empty())
                sections.back() = {open.r, open.n};
            sections.push_back({});
            open = StatRecord();
            currentCode = codes[i];
        }
        section[i] = static_cast<int>(sections.size()) - 1;
        if (!IsMissing(x[i]) && !IsMissing(y[i]))
            open = DescriptiveStatisticsKernels::Accumulate(open, 0, x[i], y[i]);
    }
    if (!sections.empty())
        sections.back() = {open.r, open.n};
    Series r(n, kMissingValue), p(n, kMissingValue);
    std::vector<double> sectionP(sections.size());
    std::vector<char> sectionPTaken(sections.size(), 0);
    size_t done = 0;
    for (; done < n; ++done) {
        const size_t i = done;
        const bool first = section[i] >= 0 && !sectionPTaken[section[i]];
        if (stopAt(n + i, first ? 1 + sections[section[i]].n / 2 : 1))
            break;
        if (section[i] < 0 || IsMissing(x[i]) || IsMissing(y[i]))
            continue;
        const Section& taken = sections[section[i]];
        if (taken.r >= kUncomputedR)
            continue;
        if (!sectionPTaken[section[i]]) {
            sectionP[section[i]] = CorrelationPValue(taken.r, taken.n);
            sectionPTaken[section[i]] = 1;
        }
        r[i] = taken.r;
        p[i] = sectionP[section[i]];
    }
    r.resize(done);
    p.resize(done);
    x = std::move(r);
    y = std::move(p);
    return done == n;
}

bool SampleTestKernels::MovingCorrelation(const Series& x, const Series& y, Series& result, int lag, int width,
                                          const ProgressPoll& poll)
{
    result.clear();
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    WorkPoll asking(poll, n - width - lag);
    for (int i = 0; i < n - width - lag; ++i) {
        if (asking.Ask(std::max(width, 1), i))
            return false;
        if (width <= 0) {
            result.push_back(kMissingValue);
            continue;
        }
        StatRecord record;
        for (int j = i; j < i + width; ++j) {
            const double a = SeriesElementKernels::GetValue(x, j);
            const double b = SeriesElementKernels::GetValue(y, j + lag);
            if (!IsMissing(a) && !IsMissing(b))
                record = DescriptiveStatisticsKernels::Accumulate(record, 0, a, b);
        }
        result.push_back(record.r < kUncomputedR ? record.r : kMissingValue);
    }
    return true;
}
