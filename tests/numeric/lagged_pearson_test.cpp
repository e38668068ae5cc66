// The correlations of all lags at once (the workspace's correlation by lag)
// against the plain definition: for each lag the two-pass Pearson r of its
// pairs, summed directly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/lagged_pearson.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"

namespace {

constexpr double M = kMissingValue;

// r of the pairs (x[j], y[j + k]) without a missing value: means first, then
// the sums of squares and products about them, in long double.
double ReferenceR(const Series& x, const Series& y, std::size_t k)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t j = 0; j + k < n; ++j) {
        const double a = StorableValue(x[j]), b = StorableValue(y[j + k]);
        if (!IsMissing(a) && !IsMissing(b))
            pairs.emplace_back(a, b);
    }
    if (pairs.size() < 2)
        return kNotComputedCorrelation;
    bool aVaries = false, bVaries = false;
    long double sa = 0, sb = 0;
    for (const auto& [a, b] : pairs) {
        aVaries |= a != pairs[0].first;
        bVaries |= b != pairs[0].second;
        sa += a;
        sb += b;
    }
    if (!aVaries || !bVaries)
        return kNotComputedCorrelation;
    const long double ma = sa / pairs.size(), mb = sb / pairs.size();
    long double qa = 0, qb = 0, c = 0;
    for (const auto& [a, b] : pairs) {
        qa += (a - ma) * (a - ma);
        qb += (b - mb) * (b - mb);
        c += (a - ma) * (b - mb);
    }
    return static_cast<double>(c / std::sqrt(qa * qb));
}

// A fixed generator, so every run sees the same series.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Next()  // roughly normal: the sum of four uniforms, centred
    {
        double s = 0;
        for (int i = 0; i < 4; ++i) {
            state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
            s += static_cast<double>(state_ >> 11) / 9007199254740992.0;
        }
        return s - 2.0;
    }

private:
    std::uint64_t state_;
};

struct Case {
    std::string name;
    Series x, y;  // y empty: the autocorrelation of x
};

std::vector<Case> OrdinaryCases(std::size_t n)
{
    Noise noise(17);
    Series white, ar(n), walk(n), wave, trend, spikes, burst, gappyX, gappyY;
    double a = 0, w = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double e = noise.Next();
        white.push_back(e);
        ar[j] = a = 0.9 * a + e;
        walk[j] = w += e;
        wave.push_back(std::sin(0.05 * j) + 0.2 * e);
        trend.push_back(0.01 * j + e);
        spikes.push_back(j % 97 == 0 ? 40.0 : 0.01 * e);
        // A burst, then a long quiet stretch: late lags see only the quiet part.
        burst.push_back(j < n / 10 ? 5 * e : 1e-6 * e);
        gappyX.push_back(j % 13 == 5 ? M : std::cos(0.11 * j) + e);
        gappyY.push_back(j % 29 == 3 ? M : std::cos(0.11 * j + 0.4) + 0.5 * e);
    }
    return {{"white", white, {}},   {"ar", ar, {}},         {"walk", walk, {}},
            {"wave", wave, {}},     {"trend", trend, {}},   {"spikes", spikes, {}},
            {"burst", burst, {}},   {"gappy", gappyX, {}},  {"cross", gappyX, gappyY},
            {"white-wave", white, wave}};
}

// The workspace kernel that the autocorrelation command runs.
bool ByLag(const Series& x, const Series& y, std::size_t largestLag, Series& r)
{
    TDataVerwaltenNew::AutoCorrelation(x, y, r, static_cast<unsigned>(largestLag));
    return largestLag == 0 || !r.empty();
}

void ExpectEveryLag(const Case& c, const Series& r, const std::vector<std::size_t>& lags, double tolerance)
{
    const Series& y = c.y.empty() ? c.x : c.y;
    for (std::size_t k : lags) {
        const double expected = ReferenceR(c.x, y, k);
        if (expected == kNotComputedCorrelation)
            EXPECT_EQ(r[k], kNotComputedCorrelation) << c.name << " lag " << k;
        else
            EXPECT_NEAR(r[k], expected, tolerance) << c.name << " lag " << k;
    }
}

}  // namespace

TEST(LaggedPearson, EveryLagEqualsTheDirectTwoPassR)
{
    const std::size_t n = 3000;
    for (const Case& c : OrdinaryCases(n)) {
        const Series& y = c.y.empty() ? c.x : c.y;
        Series r;
        ASSERT_TRUE(ByLag(c.x, y, n + 2, r));
        ASSERT_EQ(r.size(), n + 3);
        std::vector<std::size_t> all;
        for (std::size_t k = 0; k <= n + 2; ++k)
            all.push_back(k);
        ExpectEveryLag(c, r, all, 1e-12);
    }
}

// Above the first block's range the lags come from several transforms;
// sampled lags with the first and last ones of each block. (The spiky and
// bursting series take direct sums for most lags; the short test has them.)
TEST(LaggedPearson, LongSeriesKeepTheBoundOnSampledLags)
{
    const std::size_t n = 70001;
    for (const Case& c : OrdinaryCases(n)) {
        if (c.name == "spikes" || c.name == "burst")
            continue;
        const Series& y = c.y.empty() ? c.x : c.y;
        Series r;
        ASSERT_TRUE(ByLag(c.x, y, n - 1, r));
        std::vector<std::size_t> lags = {0, 1, 2, n / 2, n / 2 + 1, n / 2 + 2, 3 * n / 4, 3 * n / 4 + 1,
                                         n - 300, n - 3, n - 2, n - 1};
        for (std::size_t k = 5; k < n; k += 4999)
            lags.push_back(k);
        ExpectEveryLag(c, r, lags, 1e-12);
    }
}

TEST(LaggedPearson, SelfAtLagZeroIsOneAndShortOrFlatSidesAreNotComputable)
{
    Series r;
    const Series x = {3, 1, 4, 1, 5, 9, 2, 6};
    ASSERT_TRUE(ByLag(x, x, 9, r));
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[6], -1.0);  // two pairs lie on a line
    EXPECT_EQ(r[7], kNotComputedCorrelation);  // one pair
    EXPECT_EQ(r[9], kNotComputedCorrelation);  // none
    ASSERT_TRUE(ByLag(x, x, 0, r));
    EXPECT_TRUE(r.empty());

    // Equal values of 0.1 do not sum to an exact mean; still no spread.
    Series flatTail(2000, 0.1);
    for (std::size_t j = 0; j < 700; ++j)
        flatTail[j] = std::sin(0.3 * j);
    ASSERT_TRUE(ByLag(flatTail, flatTail, 1999, r));
    EXPECT_NEAR(r[699], ReferenceR(flatTail, flatTail, 699), 1e-12);
    for (std::size_t k = 700; k < 2000; ++k)
        ASSERT_EQ(r[k], kNotComputedCorrelation) << k;
    const Series constant(500, 1e9 + 0.1);
    ASSERT_TRUE(ByLag(constant, constant, 10, r));
    EXPECT_EQ(r, Series(11, kNotComputedCorrelation));
}

// The series and the series + 1e6 and + 1e9 against R's cor of the lagged
// pairs of the same numbers (moved back exactly): the offset costs no digit.
TEST(LaggedPearson, LargeOffsetsKeepRsDigits)
{
    std::map<std::string, Series> series;
    struct Expected {
        std::string name;
        double offset;
        Series r;
    };
    std::vector<Expected> expected;
    std::map<int, double> numacc;
    const int lines = ForEachFixtureLine("lagged_pearson_reference.txt", [&](const std::string& key, std::istream& in,
                                                                             std::istream&) {
        std::string name;
        if (key == "series") {
            in >> name;
            series[name] = ReadNumbers(in);
        } else if (key == "r") {
            double offset = 0;
            in >> name >> offset;
            expected.push_back({name, offset, ReadNumbers(in)});
        } else if (key == "numacc") {
            int k = 0;
            double r = 0;
            in >> k >> r;
            numacc[k] = r;
        }
    });
    ASSERT_EQ(lines, 4 + 12 + 4);
    for (const Expected& e : expected) {
        Series x = series.at(e.name);
        for (double& v : x)
            if (!IsMissing(v))
                v += e.offset;
        Series r;
        ASSERT_TRUE(ByLag(x, x, x.size() - 1, r));
        ASSERT_EQ(r.size(), e.r.size());
        for (std::size_t k = 0; k < r.size(); ++k)
            EXPECT_NEAR(r[k], e.r[k], 1e-13) << e.name << " + " << e.offset << " lag " << k;
    }
    // NumAcc 1 to 4 by their construction rule.
    auto numAcc = [](double first, double low, double high, double base) {
        Series x = {base + first};
        for (int i = 0; i < 500; ++i) {
            x.push_back(base + low);
            x.push_back(base + high);
        }
        return x;
    };
    const Series sets[] = {{10000001, 10000003, 10000002}, numAcc(0.2, 0.1, 0.3, 1),
                           numAcc(0.2, 0.1, 0.3, 1000000), numAcc(0.2, 0.1, 0.3, 10000000)};
    for (int k = 1; k <= 4; ++k) {
        Series r;
        ASSERT_TRUE(ByLag(sets[k - 1], sets[k - 1], 1, r));
        EXPECT_NEAR(r[1], numacc.at(k), 1e-13) << "NumAcc" << k;
    }
}

TEST(LaggedPearson, ProgressRisesToTheEndAndCanStopTheWork)
{
    Noise noise(3);
    Series x;
    for (int j = 0; j < 20000; ++j)
        x.push_back(noise.Next());
    std::vector<int> seen;
    Series r;
    ASSERT_TRUE(LaggedPearson(x, x, 19999, r, [&seen](int percent) {
        seen.push_back(percent);
        return false;
    }));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);

    int calls = 0;
    EXPECT_FALSE(LaggedPearson(x, x, 19999, r, [&calls](int) { return ++calls == 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(r.empty());
}

// Scaled by a power of two every r is the same number: near the largest
// double (the largest value of each series in [2^1022, 2^1023)), with its
// smallest value just above the smallest normal double, and at 2^600. The
// transforms and the direct sums both run (3000 values, every lag).
TEST(LaggedPearson, PowersOfTwoNearTheEndsOfTheDoublesKeepEveryR)
{
    for (const Case& c : OrdinaryCases(3000)) {
        double largest = 0, smallest = HUGE_VAL;
        for (const Series* s : {&c.x, &c.y})
            for (double v : *s)
                if (!IsMissing(v) && v != 0) {
                    largest = std::max(largest, std::fabs(v));
                    smallest = std::min(smallest, std::fabs(v));
                }
        Series plain;
        ASSERT_TRUE(ByLag(c.x, c.y.empty() ? c.x : c.y, c.x.size() - 1, plain));
        for (const int e : {1022 - std::ilogb(largest), -1021 - std::ilogb(smallest), 600}) {
            const auto scaled = [e](Series s) {
                for (double& v : s)
                    if (!IsMissing(v))
                        v = std::ldexp(v, e);
                return s;
            };
            const Series x = scaled(c.x), y = c.y.empty() ? x : scaled(c.y);
            Series r;
            ASSERT_TRUE(ByLag(x, y, x.size() - 1, r));
            ASSERT_EQ(r.size(), plain.size());
            std::size_t differ = 0;
            for (std::size_t k = 0; k < r.size(); ++k)
                differ += !(r[k] == plain[k]);
            EXPECT_EQ(differ, 0u) << c.name << " scaled by 2^" << e;
        }
    }
}
