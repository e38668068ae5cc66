#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/roc_pair_sums.h"

namespace {

// Twice the U-statistic kernel, pair by pair.
int Psi2(double negative, double positive)
{
    if (positive > negative)
        return 2;
    return std::fabs(negative - positive) <= 1e-5 ? 1 : 0;
}

// The sums by going through every negative-positive pair: the rows and
// columns of doubled psi, their squares and the products of the two
// predictors' terms.
RocPairSums PairwiseSums(const std::vector<double>& neg1, const std::vector<double>& pos1,
                         const std::vector<double>& neg2, const std::vector<double>& pos2)
{
    RocPairSums u;
    const std::size_t n0 = neg1.size(), n1 = pos1.size();
    u.n0 = static_cast<double>(n0);
    u.n1 = static_cast<double>(n1);
    std::vector<std::int64_t> col1(n1, 0), col2(n1, 0);
    for (std::size_t i = 0; i < n0; ++i) {
        std::int64_t row1 = 0, row2 = 0;
        for (std::size_t j = 0; j < n1; ++j) {
            const int a = Psi2(neg1[i], pos1[j]), b = Psi2(neg2[i], pos2[j]);
            row1 += a;
            row2 += b;
            col1[j] += a;
            col2[j] += b;
            u.q[0] += a * a;
            u.q[1] += b * b;
            u.cross += a * b;
        }
        u.s[0] += row1;
        u.s[1] += row2;
        u.samePos[0] += row1 * row1;
        u.samePos[1] += row2 * row2;
        u.samePos[2] += row1 * row2;
    }
    for (std::size_t j = 0; j < n1; ++j) {
        u.sameNeg[0] += col1[j] * col1[j];
        u.sameNeg[1] += col2[j] * col2[j];
        u.sameNeg[2] += col1[j] * col2[j];
    }
    for (int c = 0; c < 2; ++c) {
        u.samePos[c] -= u.q[c];
        u.sameNeg[c] -= u.q[c];
    }
    u.samePos[2] -= u.cross;
    u.sameNeg[2] -= u.cross;
    return u;
}

void ExpectSameSums(const RocPairSums& got, const RocPairSums& want, bool two, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_FALSE(got.stopped);
    EXPECT_EQ(got.n0, want.n0);
    EXPECT_EQ(got.n1, want.n1);
    for (int p = 0; p < (two ? 2 : 1); ++p) {
        EXPECT_EQ(got.s[p], want.s[p]) << p;
        EXPECT_EQ(got.q[p], want.q[p]) << p;
        EXPECT_EQ(got.samePos[p], want.samePos[p]) << p;
        EXPECT_EQ(got.sameNeg[p], want.sameNeg[p]) << p;
    }
    if (two) {
        EXPECT_EQ(got.cross, want.cross);
        EXPECT_EQ(got.samePos[2], want.samePos[2]);
        EXPECT_EQ(got.sameNeg[2], want.sameNeg[2]);
    }
}

}  // namespace

// The sums from the sorted values equal the pair-by-pair sums to the last
// unit, for one predictor and for two, on data that tie exactly, that lie
// on either side of the 1e-5 tie width (where the rounded difference
// decides), that are far apart in magnitude (differences beyond the
// doubles), and for a state of two cases beside one of hundreds.
TEST(RocPairSums, EqualThePairByPairSums)
{
    std::mt19937_64 rng(11);
    // A value for case i of state s, by kind of data.
    const struct {
        const char* name;
        double (*value)(std::mt19937_64&, int i, int s);
    } kinds[] = {
        {"coarse grid",
         [](std::mt19937_64& g, int, int s) {
             return std::round((std::normal_distribution<double>(0, 1)(g) + 0.6 * s) * 4) / 4;
         }},
        {"steps of 1e-5 on a grid of 0.25",
         [](std::mt19937_64& g, int, int s) {
             const double base = std::round(std::normal_distribution<double>(0, 1)(g) * 4) / 4 + s * 0.25;
             return base + 1e-5 * static_cast<int>(g() % 5) - 2e-5;
         }},
        {"halves of the tie width at 1e3",
         [](std::mt19937_64& g, int, int) { return 1e3 + 0.5e-5 * static_cast<int>(g() % 9); }},
        {"one value",
         [](std::mt19937_64&, int, int) { return 7.0; }},
        {"continuous",
         [](std::mt19937_64& g, int, int s) { return std::normal_distribution<double>(s * 0.8, 1)(g); }},
        {"both ends of the doubles",
         [](std::mt19937_64& g, int i, int s) {
             const double ends[] = {-DBL_MAX, -1e300, -1e-300, 0.0, -0.0, 1e-300, 1e300, DBL_MAX};
             return i % 3 == 0 ? ends[g() % 8] : std::normal_distribution<double>(s, 1)(g);
         }},
    };
    for (const auto& kind : kinds)
        for (const auto& [n0, n1] : {std::pair{2, 2}, {2, 300}, {300, 2}, {57, 43}, {400, 350}}) {
            std::vector<double> neg1, pos1, neg2, pos2;
            for (int i = 0; i < n0; ++i) {
                neg1.push_back(kind.value(rng, i, 0));
                neg2.push_back(kind.value(rng, i + 1, 0));
            }
            for (int j = 0; j < n1; ++j) {
                pos1.push_back(kind.value(rng, j, 1));
                pos2.push_back(kind.value(rng, j + 2, 1));
            }
            const std::string what = std::string(kind.name) + " " + std::to_string(n0) + "/" + std::to_string(n1);
            const RocPairSums want = PairwiseSums(neg1, pos1, neg2, pos2);
            ExpectSameSums(SumRocPairs(neg1, pos1, neg2, pos2, true, {}), want, true, what);
            ExpectSameSums(SumRocPairs(neg1, pos1, neg1, pos1, false, {}), PairwiseSums(neg1, pos1, neg1, pos1),
                           false, what + " alone");
        }
}

// The poll hears Stop between the steps and within the products of two
// predictors: a stop asked at any poll but the last (the bar at 100) ends
// the sums, marked stopped. The bar only moves forward.
TEST(RocPairSums, StopAtAnyPollEndsTheSums)
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> neg1, pos1, neg2, pos2;
    for (int i = 0; i < 30000; ++i) {
        neg1.push_back(normal(rng));
        neg2.push_back(normal(rng));
    }
    for (int j = 0; j < 70000; ++j) {
        pos1.push_back(normal(rng) + 0.5);
        pos2.push_back(normal(rng) + 0.2);
    }
    std::vector<int> seen;
    const RocPairSums whole = SumRocPairs(neg1, pos1, neg2, pos2, true, [&seen](int percent) {
        seen.push_back(percent);
        return false;
    });
    ASSERT_FALSE(whole.stopped);
    ASSERT_GT(seen.size(), 6u) << "polled within the products";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t stopAt = 1; stopAt < seen.size(); ++stopAt) {
        std::size_t asked = 0;
        const RocPairSums u =
            SumRocPairs(neg1, pos1, neg2, pos2, true, [&](int) { return ++asked == stopAt; });
        EXPECT_TRUE(u.stopped) << stopAt;
        EXPECT_EQ(asked, stopAt);
    }
}
