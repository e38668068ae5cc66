// Rank correlation over the complete pairs of two series, against R's
// cor(method = "spearman", use = "complete.obs").

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_rank_pairs.h"
#include "numeric/stat_record.h"

namespace {

struct RankCase {
    std::string name;
    int skipFlag = 0;
    double skipValue = 0;
    double r = 0;  // missing: not computable
    double n = 0;
    Series x, y;
};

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
    for (RankCase c : cases) {
        RankCompletePairs(c.x, c.y, c.skipFlag, c.skipValue);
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
    Series x{10, M, 30, 20, 20, 5};
    Series y{1, 2, 9, 3, 3};
    RankCompletePairs(x, y, 1, 9.0);
    EXPECT_EQ(x, (Series{1, M, M, 2.5, 2.5}));
    EXPECT_EQ(y, (Series{1, M, M, 2.5, 2.5}));
}

}  // namespace
