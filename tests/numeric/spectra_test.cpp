/*
 * Holds the lag correlations, the spectra and the choice of a time lag to stored reference numbers
 * and to inputs whose answer can be worked out by hand. The fixture reader supplies the series x
 * and y together with the expected blocks, and ExpectNear compares a result with its block. Most
 * results come back through a series argument that replaces what it held. Cross-correlation
 * instead overwrites its two input series with the curves of the two directions, so its tests work
 * on copies and refill them before another call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"

namespace {
constexpr double M = kMissingValue;
using T = TDataVerwaltenNew;

// Takes one block per line: a name, then its values. Names other than x and y carry a count after
// the name, which has to be read off or it would become the block's first value. Lines repeating a
// name append to the same block. If the file can't be opened the map stays empty, and the first
// at() in a test throws.
std::map<std::string, Series> ReadLagFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/lag_direct.txt");
    std::map<std::string, Series> blocks;
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        row >> name;
        if (name != "x" && name != "y") {
            int count = 0;
            row >> count;
        }
        double v = 0;
        while (row >> v)
            blocks[name].push_back(v);
    }
    return blocks;
}

// The allowance is absolute near zero and relative for large values: at 1e-10 an expected 9.99 may
// be off by about 1.1e-9. A size mismatch ends only this helper, and the calling test runs on.
void ExpectNear(const Series& actual, const Series& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * (1 + std::abs(expected[i]))) << i;
}
}  // namespace

TEST(AutoCorrelation, MatchesDirectSumsPerLagLeavingOutMissingPairs)
{
    const auto f = ReadLagFixture();
    Series result;
    T::AutoCorrelation(f.at("x"), f.at("x"), result, 42);
    ExpectNear(result, f.at("autocorrelation_xx"), 1e-10);
    // The index is the lag itself, so asking for 42 lags must give an entry 42 as well.
    EXPECT_EQ(result[0], 1.0);
    EXPECT_EQ(result[39], 9.99);  // one pair
    EXPECT_EQ(result[42], 9.99);  // none
    T::AutoCorrelation(f.at("x"), f.at("y"), result, 42);
    ExpectNear(result, f.at("correlation_xy"), 1e-10);
    T::AutoCorrelation(f.at("x"), f.at("y"), result, 0);
    EXPECT_TRUE(result.empty());
    // A stored NaN or infinity reads as missing: its pairs are left out too.
    Series x = f.at("x"), y = f.at("y");
    // The expected block stays the same, so these two positions must be ones whose pairs the
    // fixture already leaves out. Choose them anew if the file changes.
    x[5] = std::numeric_limits<double>::quiet_NaN();
    y[31] = std::numeric_limits<double>::infinity();
    T::AutoCorrelation(x, y, result, 42);
    ExpectNear(result, f.at("correlation_xy"), 1e-10);
}

TEST(FourierSpectrum, RescaledAmplitudesOfTheFilledSeries)
{
    const auto f = ReadLagFixture();
    Series result;
    T::FourierSpectrum(f.at("x"), result, 0);
    ExpectNear(result, f.at("fourier"), 1e-12);
    T::FourierSpectrum(Series(10, 1.0), result, 0);
    EXPECT_TRUE(result.empty());
    Series twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(std::cos(i * 0.9) + 0.1 * i);
    T::FourierSpectrum(twelve, result, 0);
    ASSERT_EQ(result.size(), 6u);
    // Rescaling puts the smallest amplitude at 0 and the largest at 1, hence the exact
    // comparisons.
    EXPECT_EQ(*std::min_element(result.begin(), result.end()), 0.0);
    EXPECT_EQ(*std::max_element(result.begin(), result.end()), 1.0);
    T::FourierSpectrum(Series(12, M), result, 0);
    EXPECT_TRUE(result.empty());
    Series phases;
    T::FourierSpectrum(twelve, phases, 1);
    EXPECT_EQ(phases.size(), 6u);
    EXPECT_EQ(phases[0], 0.0);
}

TEST(FourierSpectrum, PrimeLengthAboveTheRadixTables)
{
    // The sine makes exactly 500 cycles over the series, so all its amplitude belongs at index 500
    // and the neighbour at 499 stays near zero.
    Series x;
    const int n = 20011;
    for (int i = 0; i < n; ++i)
        x.push_back(std::sin(2 * 3.141592653589793 * 500 * i / n));
    Series result;
    T::FourierSpectrum(x, result, 0);
    ASSERT_EQ(result.size(), static_cast<std::size_t>(n / 2));
    EXPECT_NEAR(result[500], 1.0, 1e-12);
    EXPECT_NEAR(result[499], 0.0, 1e-9);
}

TEST(AutocorrelationSpectrum, ParzenWindowedEstimate)
{
    const auto f = ReadLagFixture();
    Series result;
    T::AutocorrelationSpectrum(f.at("x"), result);
    ExpectNear(result, f.at("parzen"), 1e-10);
    T::AutocorrelationSpectrum({1, 2, 4, 3, 5, 6, 5, 7, 9, 8}, result);
    EXPECT_EQ(result.size(), 8u);
    T::AutocorrelationSpectrum({3}, result);
    EXPECT_TRUE(result.empty());
    // A constant series has no covariance at any lag: a flat zero spectrum.
    T::AutocorrelationSpectrum(Series(10, 2.0), result);
    EXPECT_EQ(result, Series(8, 0.0));
}

TEST(CrossCorrelation, BothDirectionsByLag)
{
    Series x, y;
    for (int i = 0; i < 30; ++i) {
        x.push_back(std::sin(0.5 * i));
        y.push_back(std::sin(0.5 * (i - 3)));
    }
    Series a = x, b = y;
    T::CrossCorrelation(a, b, 1, -1, 100, 0, 0);
    // Of the 100 lags asked for, 30 values allow 22: lags 0 to 21, the last still resting on 9
    // pairs.
    EXPECT_EQ(a.size(), 22u);
    EXPECT_EQ(b.size(), 22u);
    EXPECT_NEAR(b[3], 1.0, 1e-12);  // y taken 3 positions on: y[j + 3] = x[j]
    // Shifted the other way, the sines are 6 positions or 3 radians apart, which puts the
    // correlation near cos 3, about -0.99.
    EXPECT_LT(a[3], 0.9);
    Series short1(20, 1.0), short2(25, 2.0);
    T::CrossCorrelation(short1, short2, 1, -1, 5, 0, 0);
    EXPECT_TRUE(short1.empty());
    EXPECT_TRUE(short2.empty());
    a = x;
    b = y;
    T::CrossCorrelation(a, b, 0, 20, 3, 0, 0);  // positions 1..20 only
    EXPECT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0], T::Regress(Series(x.begin(), x.begin() + 20), Series(y.begin(), y.begin() + 20), -1, -1, 0, 0, 0, 0).r,
                1e-15);
}

// Asked before each lag, x leading taking the first half of the share: a
// poll that never stops changes nothing; one that stops leaves the first
// lags of the direction it stopped in, and none of the direction after.
TEST(CrossCorrelation, StopKeepsTheLagsDone)
{
    Series x, y;
    for (int i = 0; i < 400; ++i) {
        x.push_back(std::sin(0.05 * i) + (i % 7) * 0.1);
        y.push_back(std::cos(0.03 * i));
    }
    Series wholeX = x, wholeY = y;
    EXPECT_TRUE(T::CrossCorrelation(wholeX, wholeY, 1, -1, 200, 0, 0));
    ASSERT_EQ(wholeX.size(), 200u);
    EXPECT_EQ(T::CrossCorrelationLags(x.size(), y.size(), 1, 200), 200);
    EXPECT_EQ(T::CrossCorrelationLags(30, y.size(), 1, 100), 22);
    EXPECT_EQ(T::CrossCorrelationLags(20, y.size(), 1, 100), 0);
    Series a = x, b = y;
    EXPECT_TRUE(T::CrossCorrelation(a, b, 1, -1, 200, 0, 0, [](int) { return false; }));
    EXPECT_EQ(a, wholeX);
    EXPECT_EQ(b, wholeY);
    // The size test must come first, since std::equal with three iterators would read past the end
    // of a shorter whole.
    const auto isStart = [](const Series& part, const Series& whole) {
        return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
    };
    a = x;
    b = y;
    // Each direction has 200 lags and half of the 100 percent, so a lag adds a quarter percent.
    // The poll before lag 100 is the first to report 25, which leaves lags 0 to 99.
    EXPECT_FALSE(T::CrossCorrelation(a, b, 1, -1, 200, 0, 0, [](int percent) { return percent >= 25; }));
    EXPECT_EQ(a.size(), 100u);
    EXPECT_TRUE(isStart(a, wholeX));
    EXPECT_TRUE(b.empty());
    a = x;
    b = y;
    // The second direction starts at 50 percent and reaches 75 before its own lag 100, by which
    // time the first curve is complete.
    EXPECT_FALSE(T::CrossCorrelation(a, b, 1, -1, 200, 0, 0, [](int percent) { return percent >= 75; }));
    EXPECT_EQ(a, wholeX);
    EXPECT_EQ(b.size(), 100u);
    EXPECT_TRUE(isStart(b, wholeY));
}

TEST(ChooseTimeLag, PassesInTurnAndAlwaysEnds)
{
    // Each number is the expected index into its curve: 3 points at 0.04 in the first row. Where
    // no lag is found, or the curve is too short or empty, the answer is 1.
    const std::vector<std::pair<Series, int>> table = {
        {{1.0, 0.6, 0.3, 0.04, 0.1, 0.2}, 3},   // pass 2
        {{1.0, 0.6, 0.3, 0.04, 0.1}, 3},        // pass 3
        {{1.0, 0.5, 0.2, 0.3, 0.2}, 2},         // pass 4
        {{1.0, 0.5, 0.00001, 0.2, 0.3}, 2},     // pass 1
        {{1.0, 0.9, 0.8, 0.7, 0.6}, 2},         // pass 61, whose threshold first passes 0.8
        {{0.5, 0.5, 0.5, 0.5}, 1},              // equal values: no pass finds a lag
        {{0.2}, 1},                             // too short to examine
        {{}, 1},
    };
    for (const auto& [curve, lag] : table)
        EXPECT_EQ(T::ChooseTimeLag(curve), lag);
}
