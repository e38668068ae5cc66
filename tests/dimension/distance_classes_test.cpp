#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "dimension/correlation_pairs.h"
#include "dimension/distance_classes.h"

namespace {

// The bin rule of the correlation integral: logarithmic bins of the
// distance between lnMin and lnMin + accuracy·width.
std::function<int(double)> LogBins(int m, double lnMin, double width, int accuracy)
{
    return [=](double q) {
        const double v = (std::log(PairDistance(q, m)) - lnMin) / width;
        if (!(v >= 0))
            return 0;
        if (v >= accuracy)
            return accuracy - 1;
        const int b = static_cast<int>(v);
        return b >= accuracy ? accuracy - 1 : b;
    };
}

// The rule of the pointwise counters: linear bins of width R below e^top,
// one class beyond.
std::function<int(double)> LinearBins(int m, double top, int accuracy)
{
    const double width = std::exp(top) / accuracy;
    return [=](double q) {
        if (q == 0)
            return 0;
        const double d = PairDistance(q, m);
        if (!(std::log(d) <= top))
            return accuracy + 1;
        const double k = std::floor(d / width);
        return k > accuracy ? accuracy : static_cast<int>(k);
    };
}

// The smallest squared sum in [low, high] the rule puts at class k or above,
// found by bisection over the bit patterns, independently of the table.
double Step(const std::function<int(double)>& rule, int k, double low, double high)
{
    std::uint64_t lo = std::bit_cast<std::uint64_t>(low), hi = std::bit_cast<std::uint64_t>(high);
    if (rule(low) >= k)
        return low;
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (rule(std::bit_cast<double>(mid)) >= k ? hi : lo) = mid;
    }
    return std::bit_cast<double>(hi);
}

enum class Layout { Packed, TwoArrays, Searched, Any };

}  // namespace

// At every step of the rule, one ulp below and one above it, and at
// log-uniform points between, the table gives the rule's own class; the
// cases cover each of the table's layouts.
TEST(DistanceClasses, EveryStepAndItsNeighboursGetTheRulesClass)
{
    struct Case {
        const char* what;
        std::function<int(double)> rule;
        int classes;
        double low, high;
        Layout layout;
    };
    const double tiny = std::numeric_limits<double>::denorm_min(), huge = std::numeric_limits<double>::max();
    auto logRange = [](int m, double lnMin, double width, int accuracy) {
        const double a = std::exp(lnMin), b = std::exp(lnMin + accuracy * width);
        return std::pair<double, double>{a * a * m, b * b * m};
    };
    const auto [low3, high3] = logRange(3, -9.3, 0.0873, 120);
    const auto [low7, high7] = logRange(7, -2.5, 0.0011, 3000);
    const auto [low1, high1] = logRange(1, -0.7, 2.5e-6, 200000);
    const Case cases[] = {
        {"120 logarithmic bins", LogBins(3, -9.3, 0.0873, 120), 120, low3, high3, Layout::Packed},
        {"values beyond both ends clamped", LogBins(2, -4.0, 0.05, 120), 120, low3, high3, Layout::Packed},
        {"3000 bins: class and step apart", LogBins(7, -2.5, 0.0011, 3000), 3000, low7, high7, Layout::TwoArrays},
        {"200000 bins: crowded cells searched", LogBins(1, -0.7, 2.5e-6, 200000), 200000, low1, high1,
         Layout::Searched},
        {"linear bins over every double", LinearBins(4, -1.0, 120), 122, tiny, huge, Layout::Any},
        {"a rule that skips classes", [](double q) { return q < 1 ? static_cast<int>(q * 10) : 15; }, 16, 0.01,
         100.0, Layout::Searched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DistanceClasses table(c.rule, c.classes, c.low, c.high);
        const DistanceClasses::Cells view = table.View();
        if (c.layout != Layout::Any) {
            EXPECT_EQ(view.packed != nullptr, c.layout == Layout::Packed);
            EXPECT_EQ(view.marked, c.layout == Layout::Searched);
        }
        EXPECT_EQ(table.Classify(0), c.rule(0));
        int steps = 0;
        for (int k = c.rule(c.low) + 1; k <= c.rule(c.high); ++k) {
            const double at = Step(c.rule, k, c.low, c.high);
            for (const double q : {at, std::nextafter(at, 0.0), std::nextafter(at, huge),
                                   std::nextafter(std::nextafter(at, 0.0), 0.0)})
                if (q >= c.low && q <= c.high)
                    ASSERT_EQ(table.Classify(q), c.rule(q)) << "step " << k << " q " << q;
            k = c.rule(at);
            ++steps;
        }
        EXPECT_GT(steps, 0);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> spread(std::log(c.low), std::log(c.high));
        for (int i = 0; i < 20000; ++i) {
            const double q = std::clamp(std::exp(spread(random)), c.low, c.high);
            ASSERT_EQ(table.Classify(q), c.rule(q)) << q;
        }
        ASSERT_EQ(table.Classify(c.low), c.rule(c.low));
        ASSERT_EQ(table.Classify(c.high), c.rule(c.high));
    }
}
