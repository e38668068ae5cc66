// Rank correlation over the complete pairs of two series, against R's
// cor(method = "spearman", use = "complete.obs").

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_rank_pairs.h"
#include "numeric/stat_record.h"

namespace {

// One reference case, gathered from three kinds of fixture line: "case" gives the name and four
// numbers, "x" and "y" the two series.
struct RankCase {
    std::string name;
    int skipFlag = 0;
    double skipValue = 0;
    double r = 0;  // missing: not computable
    double n = 0;
    Series x, y;
};

// A "case" line opens a record and the "x" and "y" lines fill the newest one, so "case" has to
// come first: back() on an empty vector is undefined. at() throws when a case line carries fewer
// than four numbers.
std::vector<RankCase> ReadCases()
{
    std::vector<RankCase> cases;
    ForEachFixtureLine("rank_correlation_reference.txt", [&](const std::string& key, std::istream& in, std::istream&) {
        if (key == "case") {
            RankCase c;
            in >> c.name;
            const Series v = ReadNumbers(in);
            c.skipFlag = static_cast<int>(v.at(0));
            c.skipValue = v.at(1);
            c.r = v.at(2);
            c.n = v.at(3);
            cases.push_back(c);
        } else if (key == "x") {
            cases.back().x = ReadNumbers(in);
        } else if (key == "y") {
            cases.back().y = ReadNumbers(in);
        }
    });
    return cases;
}

TEST(RankCompletePairs, MatchesRankCorrelationOfCompletePairsInR)
{
    const std::vector<RankCase> cases = ReadCases();
    ASSERT_EQ(cases.size(), 9u);
    // Each case is copied because RankCompletePairs overwrites both series with their ranks.
    for (RankCase c : cases) {
        RankCompletePairs(c.x, c.y, c.skipFlag, c.skipValue);
        // Spearman's coefficient is the ordinary correlation of the ranks, so the regression
        // kernel yields r and n once the ranks are in place.
        const StatRecord s = DescriptiveStatisticsKernels::Regress(c.x, c.y, -1, -1, 0, 0.0, 0, 0);
        EXPECT_EQ(s.n, c.n) << c.name;
        if (IsMissing(c.r))
            EXPECT_EQ(s.r, kNotComputedCorrelation) << c.name;
        else
            EXPECT_NEAR(s.r, c.r, 1e-14) << c.name;
    }
}

// Ranks run 1..N over the complete pairs only, with mean ranks for ties.
TEST(RankCompletePairs, IncompletePairsTakeNoRankInEitherSeries)
{
    const double M = kMissingValue;
    // Row 1 is missing in x, row 2 holds the user missing value 9 in y, and the sixth x has no
    // partner and is cut off. That leaves 10, 20, 20 against 1, 3, 3, where the tie shares ranks 2
    // and 3 as 2.5.
    Series x{10, M, 30, 20, 20, 5};
    Series y{1, 2, 9, 3, 3};
    RankCompletePairs(x, y, 1, 9.0);
    EXPECT_EQ(x, (Series{1, M, M, 2.5, 2.5}));
    EXPECT_EQ(y, (Series{1, M, M, 2.5, 2.5}));
}

// A run over many pairs ranks each series once where it may: the own
// ranks of both series serve a pair exactly when OwnRanksServePair says so
// both ways, and then they are RankCompletePairs' ranks to the last bit.
TEST(RankCompletePairs, OwnRanksServeExactlyThePairsTheyFit)
{
    const double M = kMissingValue;
    Series base;
    // The values are whole numbers from -10 to 9, so the user missing value 9 occurs in base
    // itself: i = 2 gives floor(9.85) = 9. With the flag set, such rows are absent from both
    // series of a case, as both then come from the unshifted base.
    for (int i = 0; i < 40; ++i)
        base.push_back(std::floor(10 * std::sin(0.7 * i)));  // many ties
    // Copies the first length rows of base and overwrites the given cells; each row must be below
    // length.
    auto with = [&base](std::initializer_list<std::pair<std::size_t, double>> cells, std::size_t length = 40) {
        Series v(base.begin(), base.begin() + static_cast<long>(length));
        for (const auto& [row, value] : cells)
            v[row] = value;
        return v;
    };
    Series shifted = base;
    std::rotate(shifted.begin(), shifted.begin() + 7, shifted.end());
    struct Case {
        const char* name;
        Series x, y;
        int skipFlag;
        bool served;
    } cases[] = {
        {"no gaps", base, shifted, 0, true},
        {"gaps in the same rows", with({{3, M}, {20, M}}), with({{3, M}, {20, 9}}), 1, true},
        {"user missing value ignored without the flag", with({{3, M}}), with({{3, M}, {5, 9}}), 0, true},
        {"a gap in one series only", with({{3, M}}), shifted, 0, false},
        {"a user missing value in one series only", base, with({{5, 9}}), 1, false},
        {"one series shorter", with({}, 35), shifted, 0, false},
        {"both cut and gapped alike", with({{0, M}}, 30), with({{0, M}}, 30), 0, true},
    };
    for (const Case& c : cases) {
        Series px = c.x, py = c.y;
        RankCompletePairs(px, py, c.skipFlag, 9);
        const StatRecord pair = DescriptiveStatisticsKernels::Regress(px, py, -1, -1, 0, 0.0, 0, 0);
        // Asked in both orders, since one series' ranks may fit while the other's do not. With a
        // gap only in x, the complete rows of x are exactly the pairs, but y alone would also rank
        // the row that has no partner.
        const bool served = OwnRanksServePair(c.x.size(), AbsentRows(c.x, c.skipFlag, 9), c.y.size(),
                                              AbsentRows(c.y, c.skipFlag, 9)) &&
                            OwnRanksServePair(c.y.size(), AbsentRows(c.y, c.skipFlag, 9), c.x.size(),
                                              AbsentRows(c.x, c.skipFlag, 9));
        EXPECT_EQ(served, c.served) << c.name;
        Series ox = c.x, oy = c.y;
        RankOwnValues(ox, c.skipFlag, 9);
        RankOwnValues(oy, c.skipFlag, 9);
        const StatRecord own = DescriptiveStatisticsKernels::Regress(ox, oy, -1, -1, 0, 0.0, 0, 0);
        if (c.served) {
            EXPECT_EQ(ox, px) << c.name;
            EXPECT_EQ(oy, py) << c.name;
            EXPECT_EQ(own.r, pair.r) << c.name;
            EXPECT_EQ(own.n, pair.n) << c.name;
        } else {
            // One differing series is enough: in the one-gap case the ranks of x still agree.
            EXPECT_TRUE(ox != px || oy != py) << c.name;
        }
    }
}

}  // namespace
