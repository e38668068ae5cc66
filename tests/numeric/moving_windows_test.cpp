#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"

namespace {
constexpr double M = kMissingValue;
using T = TDataVerwaltenNew;

void ExpectSeriesNear(const Series& actual, const Series& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}
}  // namespace

TEST(SectionStatistic, WindowsStepsExtensionAndWeights)
{
    const Series s = {1, 2, 3, 4, 5, 6};
    struct Row {
        int width, type, stepFlag, weightFlag, extendFlag, step;
        Series expected;
    };
    const Row rows[] = {
        {3, 1, 0, 0, 0, 0, {2, 5}},
        {3, 1, 1, 0, 0, 1, {2, 3, 4, 5}},
        {3, 1, 0, 0, 1, 3, {2, 2, 2, 5, 5, 5}},
        {3, 3, 0, 0, 0, 0, {1, 4}},
        {3, 4, 0, 0, 0, 0, {3, 6}},
        {3, 5, 0, 0, 0, 0, {6, 15}},
        {2, 2, 0, 0, 0, 0, {0.5, 0.5, 0.5}},  // two values: divisor N
        {3, 2, 0, 0, 0, 0, {1, 1}},         // three values: divisor N - 1
        {2, 5, 0, 1, 0, 0, {4, 10, 16}},    // 1·2 + 2·1, 3·2 + 4·1, ...
        {7, 1, 0, 0, 0, 0, {}},             // longer than the source
        {3, 9, 0, 0, 0, 0, {}},             // unknown statistic
        {0, 1, 0, 0, 0, 0, {}},             // a window of 0 would never move on
        {2, 1, 1, 0, 0, 0, {}},             // nor would a step of 0
        {2, 1, 1, 0, 0, -3, {}},
    };
    for (const Row& r : rows) {
        Series result = {99};
        T::SectionStatistic(s, result, r.width, r.type, r.stepFlag, r.weightFlag, 0, 0.0, r.extendFlag, r.step);
        ExpectSeriesNear(result, r.expected);
    }
    Series result;
    T::SectionStatistic({M, M, 1, 0}, result, 2, 1, 0, 0, 1, 0.0, 0, 0);
    EXPECT_EQ(result, (Series{M, 1}));
}

namespace {

// The statistic of one window by its definition: the taken values (with
// their copies when weighted), the mean first, then the squared deviations
// about it, in long double. `scale`: the size of the terms a mean or sum
// adds up, which bounds what rounding can leave in it.
double ReferenceWindow(const Series& s, std::size_t g, int width, int type, bool weighted, double skipValue,
                       double& scale)
{
    long double count = 0, sum = 0, sumOfSizes = 0;
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    std::vector<std::pair<double, long double>> taken;
    long double weight = width;
    for (std::size_t i = g; i < g + static_cast<std::size_t>(width); ++i) {
        if (IsMissing(s[i]) || s[i] == skipValue)
            continue;
        const long double times = weighted ? weight-- : 1;
        taken.emplace_back(s[i], times);
        count += times;
        sum += times * s[i];
        sumOfSizes += times * std::fabs(s[i]);
        lowest = std::min(lowest, s[i]);
        highest = std::max(highest, s[i]);
    }
    if (taken.empty())
        return M;
    scale = static_cast<double>(type == 5 ? sumOfSizes : sumOfSizes / count);
    const long double mean = sum / count;
    long double m2 = 0;
    if (lowest != highest)  // equal values have no spread, whatever their mean's last digit
        for (const auto& [v, times] : taken)
            m2 += times * (v - mean) * (v - mean);
    switch (type) {
    case 1: return static_cast<double>(mean);
    case 2: return static_cast<double>(std::sqrt(count > 2 ? m2 / (count - 1) : m2 / count));
    case 3: return lowest;
    case 4: return highest;
    default: return static_cast<double>(sum);
    }
}

Series TestSeries(const std::string& kind, std::size_t n)
{
    std::uint64_t state = 99;
    auto uniform = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    Series s(n);
    double a = 0;
    for (std::size_t i = 0; i < n; ++i) {
        a = 0.7 * a + uniform();
        if (kind == "levels")  // tiny spread on levels far apart
            s[i] = (i / 300 % 2 ? 5e4 : -2e4) + 1e-4 * uniform();
        else if (kind == "flat")  // stretches of one value
            s[i] = i / 50 % 2 ? 0.1 : a;
        else
            s[i] = a + (kind == "ar+1e6" ? 1e6 : kind == "ar+1e9" ? 1e9 : 0.0);
        if (i % 37 == 11)
            s[i] = M;
        if (i % 101 == 7)
            s[i] = -7;  // the skip value
    }
    return s;
}

}  // namespace

// Overlapping windows update sums as values leave and enter; every window
// must still equal its own two-pass statistic, also far from zero.
TEST(SectionStatistic, EveryWindowEqualsItsDefinition)
{
    const std::size_t n = 2000;
    for (const std::string kind : {"ar", "ar+1e6", "ar+1e9", "levels", "flat"}) {
        const Series s = TestSeries(kind, n);
        for (int width : {1, 2, 7, 150, 700})
            for (int step : {1, 4, width, width + 3})
                for (int type = 1; type <= 5; ++type)
                    for (bool weighted : {false, true}) {
                        if (weighted && (kind != "ar+1e6" || width > 150))
                            continue;
                        Series result;
                        T::SectionStatistic(s, result, width, type, 1, weighted, 1, -7.0, 0, step);
                        std::size_t w = 0;
                        for (std::size_t g = 0; g + width <= n; g += static_cast<std::size_t>(step), ++w) {
                            ASSERT_LT(w, result.size());
                            double scale = 0;
                            const double expected = ReferenceWindow(s, g, width, type, weighted, -7.0, scale);
                            const double got = result[w];
                            const std::string where = kind + " width " + std::to_string(width) + " step " +
                                                      std::to_string(step) + " type " + std::to_string(type) +
                                                      (weighted ? " weighted" : "") + " at " + std::to_string(g);
                            if (type == 2 && expected == 0)
                                ASSERT_EQ(got, 0.0) << where;
                            else if (type == 2)
                                ASSERT_NEAR(got, expected, 1e-12 * expected) << where;
                            else
                                ASSERT_NEAR(got, expected, 1e-13 * std::max(1.0, scale)) << where;
                        }
                        EXPECT_EQ(w, result.size());
                    }
    }
}

TEST(Smooth, EachPassAveragesNeighbours)
{
    Series a = {1, 3, 5};
    T::Smooth(a, 0);
    EXPECT_EQ(a, (Series{2, 4}));
    Series b = {1, 3, 5};
    T::Smooth(b, 1);
    EXPECT_EQ(b, (Series{3}));
    Series c = {1, M, 5};
    T::Smooth(c, 0);
    EXPECT_EQ(c, (Series{1, 5}));
    Series d = {1, 2};
    T::Smooth(d, 3);
    EXPECT_TRUE(d.empty());
}

TEST(Fluctuation, RunsAndTurningPoints)
{
    Series f, classic, directions;
    T::FluctuationF({0, 1, 2, 1}, f, 4, 2);
    T::FluctuationFClassic({0, 1, 2, 1}, classic, 4, 2);
    T::FluctuationFDirections({0, 1, 2, 1}, directions, 4, 2);
    ExpectSeriesNear(f, {1.0 / 3});
    ExpectSeriesNear(classic, {1.0 / 3});
    ExpectSeriesNear(directions, {1.0 / 3});
    // A level step inside a rise: two runs for F, one segment for the classic form.
    T::FluctuationF({0, 1, 1, 2}, f, 4, 2);
    classic.clear();
    T::FluctuationFClassic({0, 1, 1, 2}, classic, 4, 2);
    ExpectSeriesNear(f, {2.0 / 6});
    ExpectSeriesNear(classic, {(2.0 / 3) / 6});
    // Moving windows, scale from the whole range, and the classic form appends.
    T::FluctuationF({0, 2, 0, 2, 2}, f, 3, -1);
    ExpectSeriesNear(f, {1, 1, 0.5});
    T::FluctuationFClassic({0, 2, 0}, classic, 3, -1);
    EXPECT_EQ(classic.size(), 2u);
    // A gap is read as the last valid value before it.
    T::FluctuationF({0, 1, M, 1}, f, 4, 1);
    ExpectSeriesNear(f, {1.0 / 3});
    T::FluctuationF({M, M, M}, f, 2, 1);
    EXPECT_EQ(f, (Series{M, M}));
    T::FluctuationF({1, 2, 3}, f, 1, 1);
    EXPECT_TRUE(f.empty());
}

TEST(DistributionD, EvenSpacingIsOneEqualValuesZero)
{
    Series d;
    EXPECT_EQ(T::DistributionD({0, 1, 2, 3, 4, 5, 6}, d, 7, 6), 1);
    ExpectSeriesNear(d, {1});
    T::DistributionD({5, 5, 5, 5}, d, 4, 3);
    ExpectSeriesNear(d, {0});
    T::DistributionD({3, 0, 2, 1}, d, 4, 3);  // the order inside a window does not count
    ExpectSeriesNear(d, {1});
    T::DistributionD({1, 2, 3}, d, 3, 0);
    EXPECT_EQ(d, (Series{M}));
}

// The weighted pair sum equals the four-fold sum over sub-ranges and pairs.
TEST(DistributionD, AgreesWithTheFourFoldSum)
{
    const Series w = {0.3, 2.9, 1.1, 1.2, 4.0, 0.1, 2.2, 3.3};
    const int m = 8;
    const double c = 4.0, u = c / (m - 1);
    Series y = w;
    std::sort(y.begin(), y.end());
    double total = 0, excess = 0;
    for (int cc = 1; cc <= m - 1; ++cc)
        for (int d = cc + 1; d <= m; ++d)
            for (int a = cc; a <= d - 1; ++a)
                for (int b = a + 1; b <= d; ++b) {
                    const double ideal = (b - a) * u, actual = y[b - 1] - y[a - 1];
                    total += ideal;
                    excess += std::max(0.0, ideal - actual);
                }
    Series d;
    T::DistributionD(w, d, m, c);
    ExpectSeriesNear(d, {1 - excess / total});
}

// A poll that never asks to stop changes nothing; one that asks half way
// leaves the first windows of the whole run, bit for bit, and a D window cut
// short inside itself is left out.
TEST(MovingWindowPoll, StopKeepsTheFirstWindowsOfTheWholeRun)
{
    Series x;
    double v = 0.3;
    for (int i = 0; i < 3000; ++i) {
        v = 3.9 * v * (1 - v);
        x.push_back(i == 700 ? M : v);
    }
    using Kernel = std::function<bool(Series&, const ProgressPoll&)>;
    const struct {
        const char* name;
        Kernel run;
    } kernels[] = {
        {"D", [&x](Series& r, const ProgressPoll& p) { return T::DistributionD(x, r, 60, -1, p) == 1; }},
        {"D of one wide window", [&x](Series& r, const ProgressPoll& p) { return T::DistributionD(x, r, 2990, 2, p) == 1; }},
        {"F", [&x](Series& r, const ProgressPoll& p) { return T::FluctuationF(x, r, 300, -1, p); }},
        {"classic F", [&x](Series& r, const ProgressPoll& p) { return T::FluctuationFClassic(x, r, 300, 0.5, p); }},
    };
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.name);
        Series whole, polled, cut;
        EXPECT_TRUE(k.run(whole, {}));
        int asked = 0;
        EXPECT_TRUE(k.run(polled, [&asked](int) { return ++asked, false; }));
        EXPECT_EQ(polled, whole);
        EXPECT_GT(asked, 1);
        int last = -1;
        k.run(cut, [&last](int percent) {
            EXPECT_GE(percent, last);  // the share never goes back
            last = percent;
            return percent >= 50;
        });
        ASSERT_LT(cut.size(), whole.size());
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
        EXPECT_GE(cut.size(), whole.size() / 2 - whole.size() / 10);
        EXPECT_LE(cut.size(), whole.size() / 2 + whole.size() / 10);
    }
    Series f;
    EXPECT_FALSE(T::FluctuationF(x, f, 300, -1, [](int) { return true; }));
}
