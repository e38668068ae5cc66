#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "dimension/divergence_slope.h"
#include "dimension/lyapunov_estimators.h"
#include "dimension_series.h"
#include "numeric/TOutput.h"
#include "platform/test_harness.h"

namespace {

std::vector<double> ReferenceLine(const std::string& key)
{
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/lyapunov_reference.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string k;
        in >> k;
        if (k != key)
            continue;
        std::vector<double> v;
        double d;
        while (in >> d)
            v.push_back(d);
        return v;
    }
    return {};
}

NearestNeighbourSettings HenonSettings()
{
    NearestNeighbourSettings s;
    s.dimension = 2;
    s.delay = 1;
    s.spacing = 1;
    s.theilerWindow = 10;
    s.evolution = 20;
    return s;
}

}  // namespace

// The curve of a Henon series and its slope over steps 0 .. 7 against the
// plain scan of the reference script.
TEST(NearestNeighbourDivergence, MatchesTheReferenceScan)
{
    const std::vector<double> curve = ReferenceLine("curve");
    const std::vector<double> slope = ReferenceLine("slope");
    ASSERT_EQ(curve.size(), 21u);
    ASSERT_EQ(slope.size(), 1u);
    Series x = dimtest::Henon(2000);
    NearestNeighbourSettings s = HenonSettings();
    s.minimumScaling = 0;
    s.maximumScaling = 8;
    double r = 0;
    const double lle = LleNearestNeighbourDivergence(x, s, r, nullptr, false);
    ASSERT_EQ(x.size(), curve.size());
    for (std::size_t k = 0; k < curve.size(); ++k)
        EXPECT_NEAR(x[k], curve[k], 1e-9) << k;
    EXPECT_NEAR(lle, slope[0], 1e-9);
    EXPECT_GT(r, 0.99);
}

// The sorted search chooses the same neighbour as the scan over all
// positions, with and without bounds on the squared distance.
TEST(NearestNeighbourDivergence, SortedSearchChoosesAsTheScan)
{
    Series x = dimtest::Henon(1500);
    for (int i = 0; i < 1500; i += 7)
        x[i] = std::round(x[i] * 20) / 20;  // ties in the first component and in distances
    struct Case {
        int m, tau, spacing, window;
        double lower, upper;
    };
    for (const Case& c : {Case{3, 1, 1, 10, 0, 9999999999.0}, Case{2, 2, 2, 6, 1e-4, 0.05},
                          Case{4, 1, 3, 9, 0, 9999999999.0}}) {
        lyapunov_detail::NeighbourSearch s;
        s.x = x.data();
        s.n = static_cast<int>(x.size());
        s.dimension = c.m;
        s.delay = c.tau;
        s.spacing = c.spacing;
        s.window = c.window;
        s.lower = c.lower;
        s.upper = c.upper;
        const int h = s.n - (c.m - 1) * c.tau;
        std::vector<int> sorted;
        for (int p = 0; p < h; p += c.spacing)
            sorted.push_back(p);
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return x[a] < x[b]; });
        std::vector<int> rank(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            rank[sorted[i] / c.spacing] = static_cast<int>(i);
        for (int J = 0; J < h; J += c.spacing)
            ASSERT_EQ(lyapunov_detail::NearestNeighbour(s, sorted, rank, J),
                      lyapunov_detail::NearestNeighbourByScan(s, J))
                << c.m << " " << J;
    }
}

TEST(NearestNeighbourDivergence, ErrorValues)
{
    double r = 0;
    Series empty;
    EXPECT_EQ(LleNearestNeighbourDivergence(empty, HenonSettings(), r, nullptr, false), kLleEmpty);
    EXPECT_TRUE(empty.empty());
    Series constant(300, 2.0);
    EXPECT_EQ(LleNearestNeighbourDivergence(constant, HenonSettings(), r, nullptr, false), kLleZeroDivergence);
    EXPECT_EQ(r, 9.999);
    EXPECT_TRUE(constant.empty());
    // No pair closer than the upper bound: no neighbour at all.
    Series x = dimtest::Henon(300);
    NearestNeighbourSettings s = HenonSettings();
    s.maximumSeparation = 1e-30;
    EXPECT_EQ(LleNearestNeighbourDivergence(x, s, r, nullptr, false), kLleStopped);
}

// Settings near the top of int are judged against the series before any
// product or sum of them is formed, and an evolution beyond the series
// follows every pair to its end without sizing memory by the setting.
TEST(NearestNeighbourDivergence, SettingsBeyondTheSeriesNeitherOverflowNorSizeMemory)
{
    constexpr int kTop = std::numeric_limits<int>::max();
    const auto estimate = [](NearestNeighbourSettings s, Series& curve) {
        curve = dimtest::Henon(300);
        double r = 0;
        return LleNearestNeighbourDivergence(curve, s, r, nullptr, false);
    };
    Series curve;
    struct Embedding {
        int dimension, delay;
    };
    for (const Embedding e : {Embedding{3, kTop}, Embedding{kTop, 2}, Embedding{kTop, kTop}, Embedding{301, 1},
                              Embedding{2, 300}}) {
        NearestNeighbourSettings s = HenonSettings();
        s.dimension = e.dimension;
        s.delay = e.delay;
        EXPECT_EQ(estimate(s, curve), kLleStopped) << e.dimension << " x " << e.delay;
    }
    // A Theiler window as long as the series leaves no neighbour.
    NearestNeighbourSettings wide = HenonSettings();
    wide.theilerWindow = kTop;
    EXPECT_EQ(estimate(wide, curve), kLleStopped);
    wide.spacing = kTop;
    EXPECT_EQ(estimate(wide, curve), kLleStopped);

    // 299 vectors: no pair is followed beyond step 297.
    NearestNeighbourSettings s = HenonSettings();
    s.evolution = 297;
    Series reach;
    const double lle = estimate(s, reach);
    ASSERT_GT(lle, -99);
    for (const int evolution : {298, 100000, kTop}) {
        s.evolution = evolution;
        EXPECT_EQ(estimate(s, curve), lle) << evolution;
        ASSERT_GE(curve.size(), reach.size()) << evolution;
        EXPECT_LE(curve.size(), 300u) << evolution;
        EXPECT_EQ(Series(curve.begin(), curve.begin() + static_cast<long>(reach.size())), reach) << evolution;
    }
}

// Without a maximum separation the neighbours are the same in any units:
// the curve moves by the log of the factor, the exponent and r stay.
TEST(NearestNeighbourDivergence, NoUpperBoundInAnyUnits)
{
    NearestNeighbourSettings s = HenonSettings();
    s.maximumScaling = 8;
    Series plain = dimtest::Henon(1000);
    double r = 0;
    const double lle = LleNearestNeighbourDivergence(plain, s, r, nullptr, false);
    ASSERT_EQ(plain.size(), 21u);
    for (const double factor : {1e-6, 1e6, 1e9}) {
        Series x = dimtest::Henon(1000);
        for (double& v : x)
            v *= factor;
        double scaledR = 0;
        EXPECT_NEAR(LleNearestNeighbourDivergence(x, s, scaledR, nullptr, false), lle, 1e-9 * std::fabs(lle))
            << factor;
        EXPECT_NEAR(scaledR, r, 1e-9) << factor;
        ASSERT_EQ(x.size(), plain.size()) << factor;
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], plain[k] + std::log(factor), 1e-9) << factor << " step " << k;
    }
}

// A curve that rises with slope 0.5 for ten steps and then sinks slowly: the
// break points single out the rise.
TEST(DivergenceSlope, BreakPointsFindTheRise)
{
    Series y;
    for (int k = 0; k < 30; ++k)
        y.push_back(k < 10 ? -5 + 0.5 * k : -0.5 - 0.01 * (k - 10));
    double r = 0;
    int first = 0, last = -1;
    TOutput out;
    DivergenceFitOptions o;
    o.report = true;
    const double slope = DivergenceSlope(y, &out, r, first, last, o);
    EXPECT_NEAR(slope, 0.5, 0.02);
    EXPECT_GT(r, 0.99);
    EXPECT_LE(last, 11);
    EXPECT_NE(out.Text().find("LLE(e) Best"), std::string::npos);
    EXPECT_EQ(out.Text().find("&lt;br&gt;"), std::string::npos) << "a line break shown as text";
    EXPECT_EQ(out.Text().find("Maybe total divergence is not reached"), std::string::npos);

    // A given stretch is fitted as it is.
    first = 2;
    last = 6;
    EXPECT_NEAR(DivergenceSlope(y, nullptr, r, first, last, o), 0.5, 1e-12);
    EXPECT_NEAR(r, 1.0, 1e-12);
}

TEST(DivergenceSlope, RisingCurveAndStopThresholds)
{
    platform::harness::ScriptedAsker asker;
    Series y;
    for (int k = 0; k < 20; ++k)
        y.push_back(0.3 * k);
    double r = 0;
    int first = 0, last = -1;
    TOutput out;
    DivergenceFitOptions o;
    o.report = true;
    o.stopAbove = 0.2;
    o.stopBelow = -2;  // off, like an empty field
    DivergenceSlope(y, &out, r, first, last, o);
    EXPECT_NE(out.Text().find("Maybe total divergence is not reached"), std::string::npos);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Extremly high values. Sorry.");
    EXPECT_NE(out.Text().find("Curious - LLE(e) = "), std::string::npos);
}
