#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "dimension/correlation_dimension.h"
#include "dimension/correlation_pairs.h"
#include "dimension_series.h"
#include "pair_loop_levels.h"
#include "numeric/cpu_time.h"

namespace {

// Every compared pair of dimension m the plain way: vectors i < j among
// 0, s, 2s, ... below N - (m - 1)·s·tau, at least the Theiler window apart;
// the squared sum over k = 0 .. m - 1 in that order, each term after the
// first added with one rounding.
std::vector<double> PlainSums(const Series& x, int m, int tau, int s, int theiler)
{
    std::vector<double> sums;
    const long long vectors = static_cast<long long>(x.size()) - static_cast<long long>(m - 1) * s * tau;
    for (long long i = 0; i < vectors; i += s)
        for (long long j = i + s; j < vectors; j += s) {
            if (j - i < theiler)
                continue;
            double q = 0;
            for (int k = 0; k < m; ++k) {
                const double d = x[i + k * tau] - x[j + k * tau];
                q = k == 0 ? d * d : std::fma(d, d, q);
            }
            sums.push_back(q);
        }
    return sums;
}

struct Plain {
    std::uint64_t nonZero = 0;
    double smallest = std::numeric_limits<double>::infinity(), largest = 0;
    std::vector<std::uint64_t> counts;
    double lnMin = 0, width = 0;
};

// Smallest and largest non-zero sums, and the non-zero sums counted by the
// bin rule of the correlation integral.
Plain PlainCounts(const std::vector<double>& sums, int m, int accuracy)
{
    Plain p;
    for (double q : sums)
        if (q != 0) {
            ++p.nonZero;
            p.smallest = std::min(p.smallest, q);
            p.largest = std::max(p.largest, q);
        }
    p.counts.assign(accuracy, 0);
    if (p.nonZero == 0)
        return p;
    p.lnMin = std::log(PairDistance(p.smallest, m));
    p.width = std::fabs((std::log(PairDistance(p.largest, m)) - p.lnMin) / accuracy);
    for (double q : sums)
        if (q != 0) {
            const double v = (std::log(PairDistance(q, m)) - p.lnMin) / p.width;
            ++p.counts[!(v >= 0) ? 0 : v >= accuracy ? accuracy - 1 : std::min(accuracy - 1, static_cast<int>(v))];
        }
    return p;
}

DistanceClasses Classes(const Plain& p, int m, int accuracy)
{
    const double lnMin = p.lnMin, width = p.width;
    return DistanceClasses(
        [=](double q) {
            const double v = (std::log(PairDistance(q, m)) - lnMin) / width;
            if (!(v >= 0))
                return 0;
            return v >= accuracy ? accuracy - 1 : std::min(accuracy - 1, static_cast<int>(v));
        },
        accuracy, p.smallest, p.largest);
}

std::uint64_t Short(const std::vector<double>& sums, double limit)
{
    std::uint64_t n = 0;
    for (double q : sums)
        n += q != 0 && q <= limit;
    return n;
}

Series Noise(int n, unsigned seed, double scale, bool whole)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    Series x(n);
    for (double& v : x)
        v = whole ? std::round(u(random) * scale) : u(random) * scale;
    return x;
}

Series Walk(int n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> step(0, 1);
    Series x(n);
    double v = 0;
    for (double& e : x)
        e = v += step(random);
    return x;
}

struct SweepCase {
    const char* what;
    Series series;
    int first, last, tau, spacing, theiler, accuracy;
};

std::vector<SweepCase> Cases()
{
    const Series henon = dimtest::Henon(420);
    Series sine(380);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(0.37 * i) + 0.01 * std::cos(3.1 * i);
    return {
        {"noise over 1 .. 6", Noise(400, 1, 1.0, false), 1, 6, 1, 1, 0, 120},
        {"Henon over 2 .. 8, Theiler 5", henon, 2, 8, 1, 1, 5, 120},
        {"Henon, delay 3, spacing 2", henon, 1, 5, 3, 2, 3, 120},
        {"ties and zero distances", Noise(300, 2, 3.0, true), 1, 4, 2, 1, 1, 50},
        {"one dimension", Noise(350, 3, 1e5, false), 3, 3, 2, 1, 4, 120},
        {"sine, spacing 3, window wider than the spacing", sine, 2, 7, 2, 3, 7, 90},
        {"random walk, few bins", Walk(450, 4), 1, 8, 1, 1, 2, 7},
        {"random walk, 3000 bins", Walk(360, 5), 2, 5, 4, 1, 0, 3000},
        {"last dimension without pairs", Noise(38, 6, 1.0, false), 1, 8, 5, 1, 3, 120},
        {"Lorenz, delay 4", dimtest::LorenzX(500), 3, 9, 4, 1, 12, 120},
        {"tiny values", Noise(300, 7, 1e-150, false), 1, 3, 1, 2, 2, 120},
        {"whole numbers, spacing 2, delay 2", Noise(420, 8, 20.0, true), 2, 6, 2, 2, 0, 120},
    };
}

DimensionRange RangeOf(const SweepCase& c)
{
    DimensionRange r;
    r.first = c.first;
    r.last = c.last;
    r.delay = c.tau;
    r.spacing = c.spacing;
    r.theilerWindow = c.theiler;
    r.seriesLength = c.series.size();
    return r;
}

}  // namespace

// One sweep over a range of dimensions gives, for each dimension, the
// smallest, largest and number of non-zero squared sums, the class counts
// and the short distances of that dimension's own plain pair loop; with one,
// two and eight workers alike, on every level of vector units the processor
// has.
TEST(CorrelationSweep, EachDimensionEqualsItsPlainPairLoop)
{
    for (const SweepCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const DimensionRange range = RangeOf(c);
        std::vector<std::vector<double>> sums;
        std::vector<Plain> plain;
        std::vector<DistanceClasses> classes;
        std::vector<DimensionCounting> what;
        classes.reserve(c.last - c.first + 1);
        for (int m = c.first; m <= c.last; ++m) {
            sums.push_back(PlainSums(c.series, m, c.tau, c.spacing, c.theiler));
            plain.push_back(PlainCounts(sums.back(), m, c.accuracy));
            classes.push_back(Classes(plain.back(), m, c.accuracy));
            DimensionCounting w;
            w.classes = &classes.back();
            // A limit that is itself one of the sums, so that "at or below" matters.
            std::vector<double> sorted = sums.back();
            std::sort(sorted.begin(), sorted.end());
            w.shortLimitSquared = sorted.empty() ? -1 : sorted[sorted.size() / 3];
            what.push_back(w);
        }
        dimtest::OnEveryPairLoopLevel([&] {
            for (int workers : {1, 2, 8}) {
                SCOPED_TRACE(workers);
                PairPassControl control;
                control.workers = workers;
                const std::vector<DistanceScan> scans = ScanPairDistances(c.series.data(), range, false, control);
                const std::vector<DistanceCounts> counts = CountPairDistances(c.series.data(), range, what, control);
                ASSERT_EQ(scans.size(), plain.size());
                ASSERT_EQ(counts.size(), plain.size());
                for (std::size_t d = 0; d < plain.size(); ++d) {
                    SCOPED_TRACE(c.first + static_cast<int>(d));
                    EXPECT_EQ(scans[d].nonZero, plain[d].nonZero);
                    if (plain[d].nonZero > 0) {
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(scans[d].smallestSquared),
                                  std::bit_cast<std::uint64_t>(plain[d].smallest));
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(scans[d].largestSquared),
                                  std::bit_cast<std::uint64_t>(plain[d].largest));
                        EXPECT_EQ(counts[d].counts, plain[d].counts);
                    }
                    EXPECT_EQ(counts[d].shortCount, Short(sums[d], what[d].shortLimitSquared));
                }
                std::uint64_t shortCount = 0;
                ASSERT_TRUE(CountShortDistances(c.series.data(), range, what.back().shortLimitSquared, control,
                                                shortCount));
                EXPECT_EQ(shortCount, Short(sums.back(), what.back().shortLimitSquared));
            }
        });
    }
}

// A whole run over the range: its last dimension's curve and its share of
// short distances (read at the lower region end of its first dimension) are
// those of the plain pair loop, and one, two and eight threads give the same
// run in every bit.
TEST(CorrelationSweep, RunsOverARangeMatchThePlainLoopAtEveryThreadCount)
{
    for (const SweepCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::string first;
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            D2Settings s = dimtest::Plain(c.first, c.last, c.tau, c.theiler);
            s.vectorSpacing = c.spacing;
            s.accuracy = c.accuracy;
            s.logLForK2 = -1.5;
            std::vector<double> low, high;
            D2SummaryRecord summary;
            D2Curve curve;
            D2RunOptions options;
            options.curve = &curve;
            options.threads = threads;
            const D2Result r = CalculateD2(c.series, s, low, high, summary, kD2SeriesItself, nullptr, nullptr, 1, 0,
                                           options);
            std::string bits;
            for (double v : {r.d2, r.bestD2, r.bestD2Spread, r.k2e, s.logLMin, s.logLMax, s.logLForK2,
                             s.logCAtLForK2})
                bits += std::to_string(std::bit_cast<std::uint64_t>(v)) + " ";
            for (int i = 0; i < 9; ++i)
                bits += std::to_string(std::bit_cast<std::uint64_t>(summary[i])) + " ";
            for (std::size_t p = 0; p < curve.logL.size(); ++p)
                bits += std::to_string(std::bit_cast<std::uint64_t>(curve.logL[p])) + ":" +
                        std::to_string(std::bit_cast<std::uint64_t>(curve.logC[p])) + " ";
            if (threads == 1)
                first = bits;
            else
                EXPECT_EQ(bits, first);

            // The last dimension's region recorded: it ran to the end.
            if (c.series.size() <= 60 || low.size() <= static_cast<std::size_t>(c.last) ||
                low[c.last] == kNoRegion)
                continue;
            const std::vector<double> sums = PlainSums(c.series, c.last, c.tau, c.spacing, c.theiler);
            const Plain p = PlainCounts(sums, c.last, c.accuracy);
            std::vector<double> lnL, lnC;
            std::uint64_t cumulative = 0;
            for (int k = 0; k < c.accuracy; ++k) {
                cumulative += p.counts[k];
                const double share = static_cast<double>(cumulative) / p.nonZero;
                if (share > 0) {
                    lnL.push_back(p.lnMin + k * p.width);
                    lnC.push_back(std::log(share));
                }
            }
            EXPECT_EQ(curve.logL, lnL);
            EXPECT_EQ(curve.logC, lnC);
            const double limit = c.last > c.first ? low[c.first] : -1.5;
            std::uint64_t shortCount = 0;
            for (double q : sums)
                shortCount += q != 0 && std::log(PairDistance(q, c.last)) <= limit;
            const double expected =
                shortCount > 0 ? std::log(static_cast<double>(shortCount) / p.nonZero) : kNoShortDistance;
            EXPECT_EQ(s.logCAtLForK2, expected);
        }
    }
}

// One row of a long series over many dimensions takes far longer than the
// interval between polls. A poll that asks to stop at its first call after
// the start must end the pass within the first row each worker takes: the
// counts then hold less than one row per worker, where a pass that heard
// Stop between rows only would hold whole chunks of rows.
TEST(CorrelationSweep, AStoppingPollEndsThePassWithinARow)
{
    const Series x = dimtest::Henon(50000);
    DimensionRange range;
    range.first = 1;
    range.last = 5000;
    range.seriesLength = x.size();
    for (int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        PairPassControl control;
        control.parallel = workers > 1;
        control.workers = workers;
        int calls = 0;
        control.poll = [&calls](int) { return ++calls > 1; };
        const std::vector<DistanceScan> scans = ScanPairDistances(x.data(), range, false, control);
        EXPECT_TRUE(scans.front().stopped);
        EXPECT_LT(scans.front().nonZero, workers * (x.size() - 1));

        calls = 0;
        std::uint64_t shortCount = 0;
        EXPECT_FALSE(CountShortDistances(x.data(), range, std::numeric_limits<double>::infinity(), control,
                                         shortCount));
        EXPECT_LT(shortCount, workers * (x.size() - range.last));
    }
}
