// The factor-rotation engine against R (data/make_rotation_reference.R:
// stats::varimax, GPArotation's bentlerQ and GPFoblq with the hyperplane
// criterion), its refusals, and matrices that end an oblique stage early.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "numeric/fixture_reader.h"
#include "scaling/rotation/factor_rotation.h"

namespace {

using rotation::RotateFactors;

struct Loadings {
    int nv = 0, nf = 0;
    std::vector<float> values;  // column-major
    float At(int i, int j) const { return values[static_cast<std::size_t>(j) * nv + i]; }
};

std::map<std::string, Series> ReadReference()
{
    std::map<std::string, Series> ref;
    ForEachFixtureLine("rotation_reference.txt",
                       [&](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
    return ref;
}

Loadings FromSeries(const Series& values, int nv, int nf)
{
    Loadings l;
    l.nv = nv;
    l.nf = nf;
    for (double v : values)
        l.values.push_back(static_cast<float>(v));
    return l;
}

// Largest difference after matching each result column with the reference
// column it lies closest to, sign included (rotations are unique only up
// to the order and sign of the factors).
double AlignedDifference(const Loadings& got, const Loadings& want)
{
    double worst = 0;
    std::vector<bool> used(want.nf, false);
    for (int j = 0; j < got.nf; ++j) {
        int best = -1;
        double bestDot = 0;
        for (int k = 0; k < want.nf; ++k) {
            if (used[k])
                continue;
            double dot = 0;
            for (int i = 0; i < got.nv; ++i)
                dot += got.At(i, j) * want.At(i, k);
            if (best < 0 || std::fabs(dot) > std::fabs(bestDot)) {
                best = k;
                bestDot = dot;
            }
        }
        used[best] = true;
        const double sign = bestDot < 0 ? -1 : 1;
        for (int i = 0; i < got.nv; ++i)
            worst = std::max(worst, std::fabs(got.At(i, j) - sign * want.At(i, best)));
    }
    return worst;
}

double Communality(const Loadings& l, int i)
{
    double h = 0;
    for (int j = 0; j < l.nf; ++j)
        h += l.At(i, j) * l.At(i, j);
    return h;
}

// The raw varimax criterion: the summed column variances of squared loadings.
double VarimaxCriterion(const Loadings& l)
{
    double sum = 0;
    for (int j = 0; j < l.nf; ++j) {
        double s = 0, s2 = 0;
        for (int i = 0; i < l.nv; ++i) {
            const double q = l.At(i, j) * l.At(i, j);
            s += q;
            s2 += q * q;
        }
        sum += s2 / l.nv - (s / l.nv) * (s / l.nv);
    }
    return sum;
}

TEST(FactorRotation, EveryModeMatchesTheReference)
{
    const auto ref = ReadReference();
    for (const std::string name : {"A", "B"}) {
        const Series& size = ref.at(name + "_size");
        const int nv = static_cast<int>(size[0]), nf = static_cast<int>(size[1]);
        const Loadings input = FromSeries(ref.at(name + "_input"), nv, nf);
        for (const char* mode : {"V", "O", "M", "B", "P"}) {
            SCOPED_TRACE(name + " mode " + mode);
            Loadings got = input;
            ASSERT_TRUE(RotateFactors(got.values.data(), mode, nf, nv));
            const Loadings want = FromSeries(ref.at(name + "_" + mode), nv, nf);
            // The gradient stages stop on their step size, the varimax ones
            // on their angles: these agree with R to single precision.
            const bool gradient = mode[0] == 'B' || mode[0] == 'P';
            EXPECT_LT(AlignedDifference(got, want), gradient ? 5e-4 : 1e-5);
        }
    }
}

TEST(FactorRotation, VarimaxKeepsCommunalitiesAndZeroRowsAndStopsAtItsOptimum)
{
    const auto ref = ReadReference();
    const Loadings input = FromSeries(ref.at("A_input"), 15, 3);
    Loadings once = input;
    ASSERT_TRUE(RotateFactors(once.values.data(), "V", 3, 15));
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(Communality(once, i), Communality(input, i), 1e-5) << i;
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(once.At(6, j), 0.0f);  // the zero row of the fixture
    EXPECT_GE(VarimaxCriterion(once), VarimaxCriterion(input));

    // Already at the optimum: one sweep of angles below 5e-5 changes nothing
    // beyond rounding.
    Loadings twice = once;
    ASSERT_TRUE(RotateFactors(twice.values.data(), "V", 3, 15));
    for (std::size_t k = 0; k < once.values.size(); ++k)
        EXPECT_NEAR(twice.values[k], once.values[k], 2e-4) << k;
}

// The poll is asked before every pair of factors with a rising share; one
// that never stops leaves the result as without it, one that stops as the
// second sweep starts ends with that sweep's rotation: communalities kept,
// the criterion above the start's, short of the optimum.
TEST(FactorRotation, VarimaxPollFollowsThePairsAndStopKeepsTheSweepsDone)
{
    const auto ref = ReadReference();
    const Loadings input = FromSeries(ref.at("A_input"), 15, 3);
    Loadings plain = input;
    ASSERT_TRUE(RotateFactors(plain.values.data(), "V", 3, 15));

    Loadings polled = input;
    std::vector<int> shares;
    int stoppedAfter = 0;
    ASSERT_TRUE(RotateFactors(
        polled.values.data(), "V", 3, 15,
        [&shares](int percent) {
            shares.push_back(percent);
            return false;
        },
        &stoppedAfter));
    EXPECT_EQ(stoppedAfter, -1);
    EXPECT_EQ(polled.values, plain.values);
    ASSERT_GE(shares.size(), 6u);  // three pairs a sweep, at least two sweeps
    EXPECT_EQ(shares.front(), 0);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LT(shares.back(), 100);

    Loadings stopped = input;
    int calls = 0;
    ASSERT_TRUE(RotateFactors(
        stopped.values.data(), "V", 3, 15, [&calls](int) { return ++calls == 4; }, &stoppedAfter));
    EXPECT_EQ(stoppedAfter, 1);
    EXPECT_EQ(calls, 4);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(Communality(stopped, i), Communality(input, i), 1e-5) << i;
    EXPECT_GT(VarimaxCriterion(stopped), VarimaxCriterion(input));
    EXPECT_NE(stopped.values, plain.values);
}

TEST(FactorRotation, RefusedCallsLeaveTheLoadingsAsTheyAre)
{
    struct Case {
        const char* what;
        const char* mode;
        int nf, nv;
    };
    const Case cases[] = {
        {"one factor", "V", 1, 12}, {"76 factors", "V", 76, 1}, {"unknown mode", "X", 3, 4},
        {"empty mode", "", 3, 4},   {"no variables", "V", 3, 0},
    };
    std::vector<float> values(80);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = 0.1f * static_cast<float>((k * 7) % 11) - 0.4f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> copy = values;
        EXPECT_FALSE(RotateFactors(copy.data(), c.mode, c.nf, c.nv));
        EXPECT_EQ(copy, values);
    }
}

TEST(FactorRotation, MatricesBeyondTheOldWorkCopiesAreRotated)
{
    // 60,000 variables by 2 factors: more values than fixed work copies of
    // 112,500 would hold.
    const int nv = 60000, nf = 2;
    Loadings l;
    l.nv = nv;
    l.nf = nf;
    l.values.resize(static_cast<std::size_t>(nv) * nf);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    for (int i = 0; i < nv; ++i) {
        const float a = i % 2 ? 0.8f : 0.1f, b = i % 2 ? 0.1f : 0.7f;
        l.values[i] = a * c - b * s;
        l.values[nv + i] = a * s + b * c;
    }
    const Loadings input = l;
    ASSERT_TRUE(RotateFactors(l.values.data(), "V", nf, nv));
    EXPECT_GT(std::fabs(l.At(0, 0) - input.At(0, 0)), 0.1);
    EXPECT_NEAR(Communality(l, nv - 1), Communality(input, nv - 1), 1e-5);
    EXPECT_GT(VarimaxCriterion(l), VarimaxCriterion(input));
}

// The passes over the variables go by chunks, shared among threads: a
// variable repeated throughout, across the chunks' edges and into the last,
// partial one, gets the same rotated loadings everywhere.
TEST(FactorRotation, RepeatedVariablesRotateAlikeInEveryChunk)
{
    const int nv = 3 * 2048 + 100, nf = 4, period = 97;
    Loadings l;
    l.nv = nv;
    l.nf = nf;
    l.values.resize(static_cast<std::size_t>(nv) * nf);
    for (int j = 0; j < nf; ++j)
        for (int i = 0; i < nv; ++i)
            l.values[static_cast<std::size_t>(j) * nv + i] = 0.8f * std::sin(0.37f * static_cast<float>((i % period + 1) * (j + 1)));
    const Loadings input = l;
    ASSERT_TRUE(RotateFactors(l.values.data(), "V", nf, nv));
    EXPECT_GT(VarimaxCriterion(l), VarimaxCriterion(input));
    for (int i = period; i < nv; ++i)
        for (int j = 0; j < nf; ++j)
            ASSERT_EQ(l.At(i, j), l.At(i % period, j)) << i << ", " << j;
    for (const int i : {0, 2047, 2048, nv - 1})
        EXPECT_NEAR(Communality(l, i), Communality(input, i), 1e-5) << i;
}

TEST(FactorRotation, SingularOrDegenerateMatricesEndWithoutEndlessSteps)
{
    // A factor whose loadings are all zero makes the oblique transformation
    // singular: nothing is rotated.
    std::vector<float> zeroFactor = {0.7f, 0.5f, 0.2f, 0.6f, 0, 0, 0, 0};
    for (const char* mode : {"O", "M", "B", "P"}) {
        SCOPED_TRACE(mode);
        std::vector<float> copy = zeroFactor;
        EXPECT_FALSE(RotateFactors(copy.data(), mode, 2, 4));
        EXPECT_EQ(copy, zeroFactor);
    }

    // Identical rows: the simplicity matrix and the hyperplane gradient are
    // degenerate from the first step; the stages still end, with finite
    // loadings.
    std::vector<float> sameRows;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 10; ++i)
            sameRows.push_back(j == 0 ? 0.8f : 0.6f);
    for (const char* mode : {"B", "P", "M"}) {
        std::vector<float> copy = sameRows;
        RotateFactors(copy.data(), mode, 2, 10);
        for (float v : copy)
            EXPECT_TRUE(std::isfinite(v)) << mode;
    }

    // Every pattern loading of the factors far beyond five widths: the
    // hyperplane count has no finite gradient and its stage ends at once.
    std::vector<float> large = {3, 4, 5, 3.5f, 4.5f, 0.1f, 0.2f, -0.1f, 0.15f, -0.2f};
    std::vector<float> p = large, oLarge = large;
    EXPECT_EQ(RotateFactors(p.data(), "P", 2, 5), RotateFactors(oLarge.data(), "O", 2, 5));
    for (float v : p)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(FactorRotation, MinvInvertsWithPivotingAndRefusesSingularMatrices)
{
    struct Case {
        int n;
        std::vector<float> a;  // column-major
        float det;
        bool ok;
    };
    const Case cases[] = {
        {1, {4}, 4, true},
        {2, {0, 1, 1, 0}, -1, true},                     // needs a row interchange
        {3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, 18, true},
        {3, {0, 0, 5, 1, 0, 0, 0, 2, 0}, 10, true},       // pivot off the diagonal
        {2, {1, 2, 2, 4}, 0, false},                      // singular
        {0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<float> inv = c.a;
        std::vector<int> l(std::max(c.n, 1)), m(std::max(c.n, 1));
        float det = -99;
        ASSERT_EQ(rotation::MINV(inv.data(), c.n, det, l.data(), m.data()), c.ok);
        if (!c.ok)
            continue;
        EXPECT_NEAR(det, c.det, 1e-5);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                float sum = 0;
                for (int k = 0; k < c.n; ++k)
                    sum += c.a[k * c.n + i] * inv[j * c.n + k];
                EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6) << i << "," << j;
            }
    }
}

}  // namespace
