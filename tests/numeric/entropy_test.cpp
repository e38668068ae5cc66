#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/work_poll.h"

namespace {

using W = TDataVerwaltenNew;
const double M = kMissingValue;

struct EntropyReference {
    std::map<std::string, Series> series;
    std::vector<std::string> lines;  // the expectation lines
};

EntropyReference LoadReference()
{
    EntropyReference ref;
    ForEachFixtureLine("entropy_reference.txt", [&](const std::string& key, std::istringstream& in, std::istream&) {
        if (key == "series") {
            std::string name;
            in >> name;
            ref.series[name] = ReadNumbers(in);
        } else {
            std::string rest;
            std::getline(in, rest);
            ref.lines.push_back(key + rest);
        }
    });
    return ref;
}

}  // namespace

TEST(Entropy, MatchesCountsOfAnIndependentImplementation)
{
    const EntropyReference ref = LoadReference();
    int checked = 0;
    for (const std::string& line : ref.lines) {
        std::istringstream in(line);
        std::string key, name;
        in >> key >> name;
        const Series& x = ref.series.at(name);
        if (key == "shannon") {
            double h, hmax;
            in >> h >> hmax;
            EXPECT_NEAR(W::ShannonEntropy(x, 0, 0, 0), h, 1e-12) << line;
            EXPECT_NEAR(W::ShannonEntropy(x, 0, 0, 1), hmax, 1e-12) << line;
        } else if (key == "permutation") {
            int n;
            double h;
            in >> n >> h;
            EXPECT_NEAR(W::PermutationEntropy(x, n), h, 1e-12) << line;
        } else if (key == "symbols") {
            int n, t;
            double h;
            in >> n >> t >> h;
            EXPECT_NEAR(W::SymbolPatternEntropy(x, n, t), h, 1e-12) << line;
        } else if (key == "mutual") {
            double mi, hx, hy, n;
            in >> mi >> hx >> hy >> n;
            const StatRecord r = W::MutualInformation(x, ref.series.at(name + "_y"), -1, -1, 0, 0);
            EXPECT_NEAR(r.r, mi, 1e-12) << line;
            EXPECT_NEAR(r.meanX, hx, 1e-12) << line;
            EXPECT_NEAR(r.meanY, hy, 1e-12) << line;
            EXPECT_EQ(r.n, n) << line;
            EXPECT_EQ(r.covariance, kNotComputedCorrelation);
        } else {
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST(Entropy, ShannonEdgeCases)
{
    EXPECT_DOUBLE_EQ(W::ShannonEntropy({1, 1, 2, 2}, 0, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(W::ShannonEntropy({1, 1, 1, 2}, 0, 0, 1), 1.0);
    EXPECT_EQ(W::ShannonEntropy({3, 3, 3}, 0, 0, 0), 0.0);
    EXPECT_EQ(W::ShannonEntropy({3}, 0, 0, 0), 0.0);
    EXPECT_EQ(W::ShannonEntropy({}, 0, 0, 1), 0.0);
    // Missing values, NaN and (with the flag) the skip value are left out.
    EXPECT_DOUBLE_EQ(W::ShannonEntropy({1, M, 2, std::nan(""), 7, 7}, 1, 7, 0), 1.0);
    EXPECT_DOUBLE_EQ(W::ShannonEntropy({1, M, 2, 7, 7}, 0, 7, 1), std::log2(3.0));
}

TEST(Entropy, OrdinalPatternsAndKeys)
{
    EXPECT_EQ(W::PermutationEntropy({1, 2, 3, 4, 5}, 2), 0.0);
    EXPECT_DOUBLE_EQ(W::PermutationEntropy({1, 3, 2, 4, 3}, 2), 1.0);
    EXPECT_EQ(W::PermutationEntropy({1, 2, 3}, 4), -1);
    Series eleven(20, 1.0);
    EXPECT_EQ(W::PermutationEntropy(eleven, 11), -1);
    EXPECT_EQ(W::PermutationNumber(eleven, 11), -1);
    EXPECT_EQ(W::SymbolPatternEntropy(eleven, 11, 0), -1);

    // Keys: "1" and ten rank digits; ties share a rank.
    EXPECT_EQ(W::PermutationNumber({5, 3, 5}, 3), 11010000000.0);
    EXPECT_EQ(W::PermutationNumber({2, 2, 1}, 3), 11100000000.0);
    // Patterns depend on the order of the values only, in any units: large
    // values are ranked like small ones.
    EXPECT_EQ(W::PermutationNumber({3, 2e8, 1}, 3), 11200000000.0);
    EXPECT_EQ(W::PermutationNumber({3e12, 2e12, 1e12}, 3), 12100000000.0);
    // windows (1, 2), (2, 1e11), (1e11, 1): two rising, one falling
    const double huge = 1e11;
    EXPECT_DOUBLE_EQ(W::PermutationEntropy({1, 2, huge, 1}, 2), W::PermutationEntropy({1, 2, 3, 1}, 2));
    Series scaled{1, 3, 2, 4, 3, 5, 0, 7}, words, scaledWords;
    const Series plain = scaled;
    for (double& v : scaled)
        v = v * 1e10 + 1e12;
    EXPECT_DOUBLE_EQ(W::PermutationEntropy(scaled, 3), W::PermutationEntropy(plain, 3));
    W::BuildWords(plain, words, 3, 1, 1, 1);
    W::BuildWords(scaled, scaledWords, 3, 1, 1, 1);
    EXPECT_EQ(scaledWords, words);
}

TEST(Entropy, MovingWindowsGiveOneValuePerStart)
{
    Series out{9, 9};
    W::MovingPermutationEntropy({1, 3, 2, 4, 3, 5}, out, 2, 4);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0], W::PermutationEntropy({1, 3, 2, 4}, 2));
    EXPECT_DOUBLE_EQ(out[2], W::PermutationEntropy({2, 4, 3, 5}, 2));
    W::MovingPermutationEntropy({1, 2}, out, 2, 4);
    EXPECT_TRUE(out.empty());

    // Windows that step on by their width (or by the given step) and leave
    // out missing and skipped values.
    constexpr double M = kMissingValue;
    const Series gappy{1, 3, 2, 4, M, 3, 5, 0, M, M, 7};
    W::SteppedPermutationEntropy(gappy, out, 2, 4, 0, 9, 0, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0], W::PermutationEntropy({1, 3, 2, 4}, 2));
    EXPECT_DOUBLE_EQ(out[1], W::PermutationEntropy({3, 5, 0}, 2));
    W::SteppedPermutationEntropy(gappy, out, 2, 4, 1, 3, 1, 3);
    ASSERT_EQ(out.size(), 3u);  // starts 0, 3, 6
    EXPECT_DOUBLE_EQ(out[0], W::PermutationEntropy({1, 2, 4}, 2));
    EXPECT_DOUBLE_EQ(out[1], W::PermutationEntropy({4, 5}, 2));
    EXPECT_DOUBLE_EQ(out[2], W::PermutationEntropy({5, 0}, 2));
    W::SteppedPermutationEntropy({M, M, 1, 2}, out, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(out, (Series{M, 0}));
    W::SteppedPermutationEntropy(gappy, out, 2, 4, 1, 0, 0, 0);  // a step of 0 would never move on
    EXPECT_TRUE(out.empty());
    W::MovingPermutationEntropy({1, 2, 3, 4}, out, 2, 0);  // a width of 0 is refused
    EXPECT_TRUE(out.empty());
    W::MovingSymbolPatternEntropy({1, 3, 2, 4, 3}, out, 5, 3, 0);
    EXPECT_EQ(out, Series({-1, -1, -1}));
    W::MovingSymbolPatternEntropy({1, 1, 2, 2, 1, 1}, out, 2, 6, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0], W::SymbolPatternEntropy({1, 1, 2, 2, 1, 1}, 2, 0));
}

// The moving-window entropies ask their poll by the work done, a window
// costing its width: every wide window is asked about (one alone is a long
// piece), many narrow ones share an ask, and a poll that says stop keeps
// the windows done before it.
TEST(Entropy, MovingWindowsAskTheirPollByTheWorkDone)
{
    Series x(66010);
    double v = 0.3;
    for (double& value : x)
        value = v = 3.9 * v * (1 - v);
    const long long terms = WorkPoll::kTermsPerPoll;
    for (int width : {66000, 50}) {
        SCOPED_TRACE(width);
        const long long windows = static_cast<long long>(x.size()) - width + 1;
        const long long windowsPerAsk = (terms + width - 1) / width;  // 1 for a wide window
        Series plain, polled;
        W::MovingPermutationEntropy(x, plain, 4, width);
        long long asks = 0;
        EXPECT_TRUE(W::MovingPermutationEntropy(x, polled, 4, width, [&asks](int) { return ++asks, false; }));
        EXPECT_EQ(polled, plain);
        EXPECT_EQ(static_cast<long long>(polled.size()), windows);
        EXPECT_EQ(asks, windows / windowsPerAsk);
        asks = 0;
        EXPECT_FALSE(W::MovingSymbolPatternEntropy(x, polled, 4, width, 0, [&asks](int) { return ++asks == 3; }));
        EXPECT_EQ(asks, 3);
        EXPECT_EQ(static_cast<long long>(polled.size()), 3 * windowsPerAsk - 1);
    }
}

// One window of the whole series is as much work as many narrow ones: it
// asks its poll as its patterns are made, a value a term, so the asks
// follow the values of the window, and a stop asked inside it leaves no
// window. Unpolled, the window's entropy is that of the series.
TEST(Entropy, OneWideWindowAsksItsPollWithinTheWindow)
{
    const long long terms = WorkPoll::kTermsPerPoll;
    Series x(static_cast<std::size_t>(3 * terms + terms / 2));
    double v = 0.3;
    for (double& value : x)
        value = v = 3.9 * v * (1 - v);
    const int width = static_cast<int>(x.size());
    using Moving = bool (*)(const Series&, Series&, int, const ProgressPoll&);
    const struct {
        const char* name;
        Moving moving;
        double whole;
    } cases[] = {
        {"permutation", [](const Series& s, Series& out, int w, const ProgressPoll& poll) {
             return W::MovingPermutationEntropy(s, out, 10, w, poll);
         }, W::PermutationEntropy(x, 10)},
        {"pattern", [](const Series& s, Series& out, int w, const ProgressPoll& poll) {
             return W::MovingSymbolPatternEntropy(s, out, 10, w, 0, poll);
         }, W::SymbolPatternEntropy(x, 10, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Series out;
        long long asks = 0;
        EXPECT_TRUE(c.moving(x, out, width, [&asks](int) { return ++asks, false; }));
        EXPECT_EQ(out, Series{c.whole});
        EXPECT_EQ(asks, static_cast<long long>(x.size()) / terms);
        EXPECT_TRUE(c.moving(x, out, width, {}));
        EXPECT_EQ(out, Series{c.whole});
        asks = 0;
        EXPECT_FALSE(c.moving(x, out, width, [&asks](int) { return ++asks == 2; }));
        EXPECT_EQ(asks, 2);
        EXPECT_TRUE(out.empty());
    }
}

TEST(Entropy, WordCodes)
{
    Series out;
    W::BuildWords({1, 2, 2}, out, 3, 1, 1, 2);
    EXPECT_EQ(out, Series({10}));
    W::BuildWords({1, 2, 3}, out, 3, 1, 1, 3);
    EXPECT_EQ(out, Series({201}));
    W::BuildWords({3, 12}, out, 2, 1, 1, 0);
    EXPECT_EQ(out, Series({312}));
    W::BuildWords({3, 1, 2}, out, 3, 1, 1, 1);
    EXPECT_EQ(out, Series({201}));
    W::BuildWords({3, 1, 3, 5}, out, 3, 1, 1, 4);  // (3,1,3) -> 2,0 ; (1,3,5) -> 1,1
    EXPECT_EQ(out, Series({20, 11}));

    // Lag and step: words (x0, x2), (x2, x4) with step 2.
    W::BuildWords({1, 9, 2, 9, 3, 9}, out, 2, 2, 2, 0);
    EXPECT_EQ(out, Series({12, 23}));

    // A word with a missing value gives no code.
    W::BuildWords({1, M, 2, 3}, out, 2, 1, 1, 0);
    EXPECT_EQ(out, Series({23}));

    // Refused settings leave the result as it was.
    const Series before{42};
    for (auto [len, lag, type] : {std::tuple{17, 1, 0}, {11, 1, 1}, {2, 0, 0}, {2, -1, 0}, {30, 1, 2}}) {
        out = before;
        W::BuildWords(Series(20, 1.0), out, len, lag, 1, type);
        EXPECT_EQ(out, before) << len << " " << lag << " " << type;
    }
}

TEST(Entropy, WordCodesNeverCollide)
{
    // Written as decimal texts these words would collide: (1, 23) and (12, 3)
    // both read "0123", and negative values stop the number at the sign.
    // Each distinct word then gets its own number instead.
    Series out;
    W::BuildWords({1, 23, 12, 3}, out, 2, 1, 2, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0], out[1]);
    W::BuildWords({-1, 2, -1, 3, -1, 2}, out, 2, 1, 2, 0);
    EXPECT_EQ(out, Series({1, 2, 1}));
    EXPECT_DOUBLE_EQ(W::ShannonEntropy(out, 0, 0, 0), W::ShannonEntropy({1, 2, 1}, 0, 0, 0));
    // Sixteen two-digit values exceed a double's digits; still no collision.
    Series longWords;
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < 16; ++k)
            longWords.push_back(k == 15 ? 10 + w : 50);
    W::BuildWords(longWords, out, 16, 1, 16, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0], out[1]);
}

// A long pair's reading and sorts ask the poll as they go, not only between
// the stages, and the value is that of counting every value and pair in a map.
TEST(Entropy, MutualInformationAsksItsPollAsItReadsAndSorts)
{
    constexpr std::size_t kRun = std::size_t{1} << 16, n = 5 * kRun + 123;
    Series x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>((i * 7919) % 1009) - 500;
        y[i] = static_cast<double>((i * 104729) % 211) * 0.5;
        if (i % 97 == 0)
            x[i] = i % 2 == 0 ? 0.0 : -0.0;  // both zeros, one value
    }
    std::map<double, double> cx, cy;
    std::map<std::pair<double, double>, double> cxy;
    for (std::size_t i = 0; i < n; ++i) {
        cx[x[i]] += 1;
        cy[y[i]] += 1;
        cxy[{x[i], y[i]}] += 1;
    }
    double expected = 0;
    const double total = static_cast<double>(n);
    for (const auto& [pair, count] : cxy) {
        const double pab = count / total;
        expected += pab * std::log2(pab / (cx[pair.first] / total * (cy[pair.second] / total)));
    }

    int asked = 0;
    const StatRecord polled =
        W::MutualInformation(x, y, -1, -1, 0, 0, [&asked](int) { return ++asked, false; });
    EXPECT_EQ(polled.r, expected);
    EXPECT_EQ(W::MutualInformation(x, y, -1, -1, 0, 0).r, expected);
    // The pairs read and three sorts of n values, in runs of kRun, each run
    // and merge asked.
    EXPECT_GE(asked, 4 * static_cast<int>(n / kRun));

    for (const int stopAt : {6, asked / 2, asked - 2}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        const StatRecord r =
            W::MutualInformation(x, y, -1, -1, 0, 0, [&calls, stopAt](int) { return ++calls >= stopAt; });
        EXPECT_EQ(calls, stopAt) << "asked again after it said stop";
        EXPECT_EQ(r.r, kMissingValue);
    }
}

TEST(Entropy, MutualInformationEdgeCases)
{
    StatRecord r = W::MutualInformation({1, 2, 1, 2}, {1, 2, 1, 2}, -1, -1, 0, 0);
    EXPECT_DOUBLE_EQ(r.r, 1.0);
    EXPECT_DOUBLE_EQ(r.meanX, 1.0);
    EXPECT_DOUBLE_EQ(r.meanY, 1.0);
    EXPECT_EQ(r.n, 4);
    EXPECT_EQ(W::MutualInformation({1, 1, 2, 2}, {1, 2, 1, 2}, -1, -1, 0, 0).r, 0.0);

    // A pair with a missing value (or the skip value) is left out everywhere.
    r = W::MutualInformation({1, 2, 1, 2, M, 5}, {1, 2, 1, 2, 3, 0}, -1, -1, 1, 0);
    EXPECT_DOUBLE_EQ(r.r, 1.0);
    EXPECT_EQ(r.n, 4);

    // Range: first index and end index.
    r = W::MutualInformation({7, 1, 2, 1, 2, 7}, {8, 1, 2, 1, 2, 9}, 1, 5, 0, 0);
    EXPECT_DOUBLE_EQ(r.r, 1.0);
    EXPECT_EQ(r.n, 4);

    r = W::MutualInformation({M, M}, {1, 2}, -1, -1, 0, 0);
    EXPECT_EQ(r.r, kMissingValue);
    EXPECT_EQ(r.meanX, 0.0);
    EXPECT_EQ(r.n, 0);
}

TEST(Entropy, StepAndTripleShapeEntropies)
{
    EXPECT_DOUBLE_EQ(W::StepEntropy({1, 2, 1, 2, 1}), 1.0);       // two ups, two downs
    EXPECT_DOUBLE_EQ(W::StepEntropy({1, 1, 2, 2, 1, 1, 0}), W::ShannonEntropy({1, 0, 1, 2, 1, 2}, 0, 0, 0));
    EXPECT_EQ(W::StepEntropy({1, 2, 3, M, 4}), 0.0);                 // pairs with a gap are left out
    EXPECT_EQ(W::TripleShapeEntropy({1, 2, 3, 4, 5}), 0.0);          // up-up only
    // up-down ending above twice, down-up ending above once
    EXPECT_DOUBLE_EQ(W::TripleShapeEntropy({1, 3, 2, 4, 3}), W::ShannonEntropy({7, 7, 10}, 0, 0, 0));
    // up-down ending level, below, and a flat-down triple that belongs to no class
    EXPECT_DOUBLE_EQ(W::TripleShapeEntropy({1, 3, 1, M, 1, 3, 0, M, 2, 2, 1}), 1.0);
}
