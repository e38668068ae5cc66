// Correlations of many column pairs over their complete rows, against R's
// cor() of each pair's complete rows and against the careful two-pass sum
// (Regress) whose r the kernel bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/pairwise_correlation.h"

namespace {

struct Reference {
    std::vector<std::string> names;
    std::vector<Series> columns;
    struct Pair {
        std::size_t a, b;
        int flag;
        double code, r, n;
    };
    std::vector<Pair> pairs;
};

Reference ReadReference()
{
    Reference ref;
    ForEachFixtureLine("pairwise_correlation_reference.txt", [&](const std::string& key, std::istream& in,
                                                                 std::istream&) {
        if (key == "column") {
            std::string name;
            in >> name;
            ref.names.push_back(name);
            ref.columns.push_back(ReadNumbers(in));
        } else if (key == "pair") {
            const Series v = ReadNumbers(in);
            ref.pairs.push_back({static_cast<std::size_t>(v.at(0)), static_cast<std::size_t>(v.at(1)),
                                 static_cast<int>(v.at(2)), v.at(3), v.at(4), v.at(5)});
        }
    });
    return ref;
}

// Every pair's sums of products.
std::vector<std::vector<double>> AllProducts(PairwiseCorrelation& kernel, std::size_t terms)
{
    std::vector<std::size_t> all;
    for (std::size_t c = 0; c < kernel.Count(); ++c)
        all.push_back(c);
    PairwiseCorrelation::Products products(kernel, all, all);
    while (!products.Finished())
        products.Advance(terms);
    std::vector<std::vector<double>> sums(all.size(), std::vector<double>(all.size()));
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = 0; b < all.size(); ++b)
            sums[a][b] = products.At(a, b);
    return sums;
}

// Columns with gaps, a shorter one, values far from 0, near 1e300 and
// 1e-300, a user-missing value: every pair as R and the careful sum give it.
// A column constant over the rows where another has values leaves that pair
// to the careful sum; every other pair of columns with spread is the
// kernel's own.
TEST(PairwiseCorrelation, PairsMatchRAndTheCarefulSum)
{
    const Reference ref = ReadReference();
    ASSERT_EQ(ref.columns.size(), 9u);
    ASSERT_EQ(ref.pairs.size(), 72u);
    const std::size_t constantWhereGaps = 6, fewValues = 7;
    for (int flag : {0, 1}) {
        const double code = 0.5;
        PairwiseCorrelation kernel;
        for (const Series& c : ref.columns)
            kernel.AddColumn(c, flag, code);
        const std::vector<std::vector<double>> products = AllProducts(kernel, 1 << 20);
        for (const Reference::Pair& p : ref.pairs) {
            if (p.flag != flag)
                continue;
            const std::string name = ref.names[p.a] + " with " + ref.names[p.b] + " flag " + std::to_string(flag);
            const PairCorrelation c = kernel.Correlate(p.a, p.b, products[p.a][p.b]);
            const StatRecord careful =
                DescriptiveStatisticsKernels::Regress(ref.columns[p.a], ref.columns[p.b], -1, -1, flag, code, 0, 0);
            EXPECT_EQ(careful.n, p.n) << name;
            if (c.kind != PairCorrelation::kCareful) {
                EXPECT_EQ(c.n, p.n) << name;
            }
            if (p.a == 0 && p.b == constantWhereGaps) {
                EXPECT_EQ(c.kind, PairCorrelation::kCareful) << name;
            }
            if (IsMissing(p.r)) {
                EXPECT_NE(c.kind, PairCorrelation::kComputed) << name;
                EXPECT_EQ(careful.r, kNotComputedCorrelation) << name;
                continue;
            }
            EXPECT_NEAR(careful.r, p.r, 1e-14) << name;
            const bool ordinary = p.b != constantWhereGaps && p.b != fewValues && p.a != fewValues;
            if (ordinary) {
                ASSERT_EQ(c.kind, PairCorrelation::kComputed) << name;
                EXPECT_LT(c.error, 1e-11) << name;
            }
            if (c.kind == PairCorrelation::kComputed) {
                EXPECT_LE(std::fabs(c.r - careful.r), c.error) << name;
                EXPECT_NEAR(c.r, p.r, c.error + 1e-15) << name;
            }
        }
    }
}

// Long columns in the shapes of measured data (a trend, a level far from 0,
// gaps in runs, columns of other lengths): each r lies within its bound of
// the careful sum's, the bound stays far below the printed digits, and the
// sums do not depend on how the rows were cut into steps.
TEST(PairwiseCorrelation, LongColumnsStayWithinTheirBound)
{
    std::mt19937_64 rng(63);
    std::normal_distribution<double> normal(0.0, 1.0);
    const std::size_t rows = 50000;
    std::vector<Series> columns(8, Series(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        const double shared = normal(rng);
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c][i] = shared * static_cast<double>(c % 3) + normal(rng);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        columns[1][i] += 1e-4 * static_cast<double>(i);  // trend
        columns[2][i] = 5e7 + columns[2][i] * 1e-2;       // level far from 0
        if ((i / 300) % 7 == 3)
            columns[3][i] = kMissingValue;  // gaps in runs
        if (i % 11 == 0)
            columns[4][i] = kMissingValue;
    }
    columns[5].resize(rows - 777);
    columns[6].resize(3000);
    columns[7][17] = columns[7][18] = kMissingValue;

    PairwiseCorrelation kernel;
    for (const Series& c : columns)
        kernel.AddColumn(c, 0, 0.0);
    const std::vector<std::vector<double>> products = AllProducts(kernel, 1 << 22);
    EXPECT_EQ(AllProducts(kernel, 1), products);
    for (std::size_t a = 0; a < columns.size(); ++a)
        for (std::size_t b = a + 1; b < columns.size(); ++b) {
            const PairCorrelation c = kernel.Correlate(a, b, products[a][b]);
            const StatRecord careful = DescriptiveStatisticsKernels::Regress(columns[a], columns[b], -1, -1, 0, 0.0, 0, 0);
            ASSERT_EQ(c.kind, PairCorrelation::kComputed) << a << " with " << b;
            EXPECT_EQ(c.n, careful.n) << a << " with " << b;
            EXPECT_LE(std::fabs(c.r - careful.r), c.error) << a << " with " << b;
            EXPECT_LT(c.error, 1e-10) << a << " with " << b;
        }
}

// A column of one value has no r with any other; a column with a value that
// is not finite is left to the careful sum.
TEST(PairwiseCorrelation, ConstantAndNonFiniteColumns)
{
    PairwiseCorrelation kernel;
    const Series spread = {1, 2, 4, 3, 5, 8};
    kernel.AddColumn(spread, 0, 0.0);
    kernel.AddColumn({3, 3, kMissingValue, 3, 3, 3}, 0, 0.0);
    kernel.AddColumn({1, 2, INFINITY, 3, 5, 6}, 0, 0.0);
    kernel.AddColumn({kMissingValue, kMissingValue}, 0, 0.0);
    const std::vector<std::vector<double>> products = AllProducts(kernel, 1 << 20);
    const PairCorrelation constant = kernel.Correlate(0, 1, products[0][1]);
    EXPECT_EQ(constant.kind, PairCorrelation::kNotComputed);
    EXPECT_EQ(constant.n, 5);
    EXPECT_EQ(kernel.Correlate(0, 2, products[0][2]).kind, PairCorrelation::kCareful);
    const PairCorrelation none = kernel.Correlate(0, 3, products[0][3]);
    EXPECT_EQ(none.kind, PairCorrelation::kNotComputed);
    EXPECT_EQ(none.n, 0);
}

}  // namespace
