// The CHAID engine against trees grown by the reference script: the
// categories, chi-square and p values of every node, the tree text, the
// re-split of a merged group, the full node table, and the zero merge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/cpu_time.h"
#include "stats/chaid_tree.h"
#include "support/reference_pace.h"
#include "tests/stats/chaid_reference.h"

namespace {

using R = ChaidReference;

ChaidTable Table(const std::string& criterion, const std::vector<std::pair<std::string, std::string>>& predictors)
{
    ChaidTable t;
    t.criterionColumn = 1;
    t.criterion = R::Values(criterion);
    int column = 2;
    for (const auto& [key, name] : predictors)
        t.predictors.push_back({column++, name, R::Values(key)});
    return t;
}

// Grows the tree and holds every node and the print to the reference.
void ExpectTree(const ChaidTable& table, const std::string& name, ChaidOptions options, int capacity = 200)
{
    SCOPED_TRACE(name);
    const ChaidCodedTable coded(table);
    ChaidTree tree(coded, options, capacity);
    std::string log;
    double mean = 0;
    for (double y : table.criterion)
        mean += y;
    EXPECT_TRUE(tree.Grow(mean / static_cast<double>(table.Rows()), log));
    EXPECT_EQ(tree.ChaidPrintTree(), R::Tree(name));

    const auto& nodes = R::Lines(name + ".node");
    const auto& cats = R::Lines(name + ".cats");
    ASSERT_EQ(tree.NodesInUse(), static_cast<int>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TWurzel& node = tree.Node(static_cast<int>(i));
        ASSERT_EQ(node.Count, nodes[i][1]) << "node " << i;
        std::vector<ChaidCategory> categories = node.Categories;
        double n = 0, f = 0;
        for (int c = 0; c < node.Count; ++c) {
            const ChaidCategory& cat = categories[static_cast<std::size_t>(c)];
            EXPECT_EQ(cat.Start, cats[i][1 + 4 * c]) << "node " << i << " category " << c;
            EXPECT_EQ(cat.End, cats[i][2 + 4 * c]);
            EXPECT_EQ(cat.N, cats[i][3 + 4 * c]);
            EXPECT_EQ(cat.Frequency, cats[i][4 + 4 * c]);
            n += cat.N;
            f += cat.Frequency;
        }
        // The test reads the number of base categories from the list's length.
        categories.resize(static_cast<std::size_t>(nodes[i][2]));
        for (std::size_t c = static_cast<std::size_t>(node.Count); c < categories.size(); ++c)
            categories[c].Active = 0;
        const double share = f / n;
        EXPECT_NEAR(ChaidChiSquare(categories, share), nodes[i][3], 1e-10 * nodes[i][3]);
        EXPECT_NEAR(ChaidUnadjustedP(categories, share), nodes[i][4], 1e-12);
        EXPECT_NEAR(ChaidAdjustedP(categories, share), nodes[i][5], 1e-12);
    }
}

TEST(ChaidTree, GrowsTheReferenceTrees)
{
    // Six values: 1-3, 4-5 and 6 after the re-split of 1-5; 1-5 and 6 when
    // the minimum group size keeps 1-5 from being tried.
    const ChaidTable resplit = Table("resplit.y", {{"resplit.x", "x"}});
    ExpectTree(resplit, "resplit", {0.05, 25, 0});
    ExpectTree(resplit, "noresplit", {0.05, 1000, 0});
    // Three levels, children under later categories, a copied predictor
    // that loses every tie, zero categories, the normal form at the root.
    ExpectTree(Table("deep.y", {{"deep.a", "a"}, {"deep.b", "b"}, {"deep.a", "c"}}), "deep", {0.05, 60, 0});
}

TEST(ChaidTree, FullNodeTableStopsTheWalk)
{
    const ChaidTable table = Table("deep.y", {{"deep.a", "a"}, {"deep.b", "b"}, {"deep.a", "c"}});
    ExpectTree(table, "limited", {0.05, 60, 0}, 3);
    const ChaidCodedTable coded(table);
    ChaidTree tree(coded, {0.05, 60, 0}, 3);
    std::string log;
    tree.Grow(330.0 / 1200, log);
    EXPECT_TRUE(tree.Full());
    EXPECT_EQ(log, "Tree limited to 3 nodes.\r\n");
}

// Asked before each predictor's coding and each node: a poll that never
// stops changes nothing; one that stops after some nodes ends the growth
// with fewer nodes, and one that stops the coding leaves it incomplete.
TEST(ChaidTree, PollEndsTheCodingOrTheGrowth)
{
    const ChaidTable table = Table("deep.y", {{"deep.a", "a"}, {"deep.b", "b"}, {"deep.a", "c"}});
    int asked = 0;
    const ProgressPoll never = [&asked](int) { return ++asked, false; };
    const ChaidCodedTable coded(table, never);
    ASSERT_TRUE(coded.Complete());
    EXPECT_EQ(asked, 3);  // one ask per predictor
    ChaidTree whole(coded, {0.05, 60, 0});
    std::string log;
    ASSERT_TRUE(whole.Grow(330.0 / 1200, log, never));
    EXPECT_FALSE(whole.Stopped());
    EXPECT_EQ(whole.ChaidPrintTree(), R::Tree("deep"));
    ASSERT_GT(whole.NodesInUse(), 2);

    int nodes = 0;
    ChaidTree cut(coded, {0.05, 60, 0});
    cut.Grow(330.0 / 1200, log, [&nodes](int) { return ++nodes > 2; });
    EXPECT_TRUE(cut.Stopped());
    EXPECT_LT(cut.NodesInUse(), whole.NodesInUse());

    int predictors = 0;
    const ChaidCodedTable part(table, [&predictors](int) { return ++predictors > 1; });
    EXPECT_FALSE(part.Complete());
}

// 50,000 rows of a 0/1 criterion and predictors of 400 values each: the
// root alone runs thousands of exact tests of the large-sample series.
ChaidTable WideTable()
{
    constexpr long kRows = 50000;
    ChaidTable t;
    t.criterionColumn = 1;
    for (int k = 0; k < 3; ++k)
        t.predictors.push_back({k + 2, "p" + std::to_string(k + 1), {}});
    for (long r = 0; r < kRows; ++r) {
        double score = 0;
        for (int k = 0; k < 3; ++k) {
            const double x = static_cast<double>((r * (k + 3) * 7919 / 11 + 13 * k) % 400);
            t.predictors[static_cast<std::size_t>(k)].values.push_back(x);
            score += x;
        }
        t.criterion.push_back(score + static_cast<double>(r * 31 % 97) > 650 ? 1 : 0);
    }
    return t;
}

// The poll is heard inside a node's tests, not only between nodes: a stop
// at its second ask (the first comes before the root) ends the growth
// before the root is made, and a poll that never stops gives the tree and
// the lines grown without one.
TEST(ChaidTree, PollIsHeardInsideTheTestsOfANode)
{
    const ChaidTable table = WideTable();
    const ChaidCodedTable coded(table);
    double mean = 0;
    for (double y : table.criterion)
        mean += y;
    mean /= static_cast<double>(table.Rows());

    ChaidTree plain(coded, {0.05, 25, 1});
    std::string plainLog;
    plain.Grow(mean, plainLog);
    ASSERT_GT(plain.NodesInUse(), 0);

    int asks = 0;
    ChaidTree asked(coded, {0.05, 25, 1});
    std::string askedLog;
    asked.Grow(mean, askedLog, [&asks](int) { return ++asks, false; });
    EXPECT_FALSE(asked.Stopped());
    EXPECT_EQ(askedLog, plainLog);
    EXPECT_EQ(asked.ChaidPrintTree(), plain.ChaidPrintTree());
    // Far more asks than nodes: the tests of each node ask as they go.
    EXPECT_GT(asks, 20 * (plain.NodesInUse() + 1)) << plain.NodesInUse() << " nodes";

    int stopAsks = 0;
    ChaidTree stopped(coded, {0.05, 25, 1});
    std::string stoppedLog;
    EXPECT_FALSE(stopped.Grow(mean, stoppedLog, [&stopAsks](int) { return ++stopAsks > 1; }));
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_EQ(stopped.NodesInUse(), 0);
    EXPECT_EQ(stopAsks, 2);
}

// A million rows whose predictors have a million distinct values (and one
// of a thousand values, its ties across the whole table): the coding gives
// each row the index of its value among the sorted distinct values, and
// coding them and making the root's categories ask the poll all along,
// never a tenth of a second of CPU at the quiet pace apart (one predictor
// alone takes some), until the poll stops the growth in the root's tests.
TEST(ChaidTree, AMillionDistinctValuesAreCodedAndCountedWithThePollAskedAllAlong)
{
    constexpr long kRows = 1000000;
    ChaidTable table;
    table.criterionColumn = 1;
    for (int k = 0; k < 3; ++k)
        table.predictors.push_back({k + 2, "p" + std::to_string(k + 1), {}});
    for (long r = 0; r < kRows; ++r) {
        // 7919 k + 1 is prime to 1,000,003, a prime: every value is distinct.
        for (int k = 0; k < 2; ++k)
            table.predictors[static_cast<std::size_t>(k)].values.push_back(
                static_cast<double>((static_cast<long long>(r) * (7919 * k + 1) + 13 * k) % 1000003));
        table.predictors[2].values.push_back(static_cast<double>((r * 7) % 1000));
        table.criterion.push_back(static_cast<double>((r * 31 + r / 1000) % 7 < 3));
    }
    double mean = 0;
    for (double y : table.criterion)
        mean += y;
    mean /= static_cast<double>(kRows);

    const testsupport::PaceGauge gauge;
    const double start = ThreadCpuSeconds();
    double last = start, longest = 0;
    bool growing = false;
    const ProgressPoll poll = [&](int) {
        const double now = ThreadCpuSeconds();
        longest = std::max(longest, now - last);
        last = now;
        // Well into the root's tests, which ask as they go.
        return growing && now - start > 1.5 * gauge.StretchAtStart();
    };
    const ChaidCodedTable coded(table, poll);
    ASSERT_TRUE(coded.Complete());
    growing = true;
    ChaidTree tree(coded, {0.05, 25, 0});
    std::string log;
    tree.Grow(mean, log, poll);
    EXPECT_TRUE(tree.Stopped());
    const double quietLongest = gauge.Quiet(longest);
    std::printf("[ measured ] longest CPU between two asks: %.3f s at the quiet pace\n", quietLongest);
    EXPECT_LE(quietLongest, 0.1);

    for (std::size_t p = 0; p < table.predictors.size(); ++p) {
        std::vector<double> distinct = table.predictors[p].values;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(coded.Distinct(p), distinct) << p;
        std::size_t wrong = 0;
        for (std::size_t r = 0; r < table.Rows(); ++r)
            wrong += distinct[static_cast<std::size_t>(coded.Codes(p)[r])] != table.predictors[p].values[r];
        EXPECT_EQ(wrong, 0u) << p;
    }
}

TEST(ChaidTree, VerbosityLinesShowEachStep)
{
    const ChaidTable table = Table("resplit.y", {{"resplit.x", "x"}});
    const ChaidCodedTable coded(table);
    std::string one, three;
    std::vector<std::int32_t> all(table.Rows());
    for (std::size_t r = 0; r < all.size(); ++r)
        all[r] = static_cast<std::int32_t>(r);
    EXPECT_EQ(ChaidTree(coded, {0.05, 1000, 1}).ChaidSplitNode(0, all, 128.0 / 397, 0, one), 1);
    ChaidTree tree(coded, {0.05, 25, 3});
    EXPECT_EQ(tree.ChaidSplitNode(0, all, 128.0 / 397, 0, three), 1);
    // Level 3: the value list, the zero-merge header, the base list, the
    // merges, the attempt on 1-5 and the lists after it.
    for (const char* line : {"x(2): start=1 - end=1 - 20.339% - Frequency=12 - N=59 - Crit-Column=1\r\n",
                             "N: 397\r\n\r\nMerge of zerro category with next non zero category\r\n",
                             "\r\nMerge\r\nx(2): start=1 - end=5 (5 Category) - 23.242% - Frequency=76 - N=327",
                             "Try to split at: start=1 - end=5 (5 Category - N=327)\r\nSplit done\r\n",
                             "x(2): start=4 - end=5 (2 Category) - 16.794% - Frequency=22 - N=131 - Crit-Column=1\r\n",
                             "***********Best Predictor************", "Search for next Predictor"})
        EXPECT_NE(three.find(line), std::string::npos) << line;
    // Level 1: the lists after each pass and the p line only.
    EXPECT_EQ(one.find("Merge of zerro"), std::string::npos);
    EXPECT_NE(one.find("\r\nAfter split and merge\r\n"), std::string::npos);
    EXPECT_NE(one.find("-----* p = "), std::string::npos);
}

TEST(ChaidTree, PureNodesAndSingleValuesNeverSplit)
{
    ChaidTable t;
    t.criterionColumn = 1;
    t.criterion = {0, 0, 0, 0, 0, 0};
    t.predictors.push_back({2, "x", {1, 2, 3, 1, 2, 3}});
    t.predictors.push_back({3, "one", {4, 4, 4, 4, 4, 4}});
    const ChaidCodedTable coded(t);
    for (double share : {0.0, 1.0}) {
        ChaidTree tree(coded, {0.05, 1, 1});
        std::string log;
        EXPECT_FALSE(tree.Grow(share, log));
        EXPECT_EQ(log, "\r\n***********No Predictor************\r\n\r\n");
    }
    // One value: a single category, p = 2.
    std::vector<ChaidCategory> single(1);
    single[0].N = 6;
    single[0].Frequency = 3;
    single[0].Proportion = 0.5;
    EXPECT_EQ(ChaidAdjustedP(single, 0.5), 2);
}

TEST(ChaidTree, ZeroCategoriesJoinTheNearestShare)
{
    // Frequencies and sizes per value; the expected starts, ends and sizes.
    struct Case {
        std::vector<int> f, n;
        std::vector<int> start, end, size;
    } cases[] = {
        {{0, 0, 3, 2}, {4, 5, 6, 7}, {1, 4}, {3, 4}, {15, 7}},     // forward over two zeros
        {{3, 2, 0}, {6, 7, 4}, {1, 2}, {1, 3}, {6, 11}},           // backward at the end
        {{0, 5, 0, 0, 1}, {2, 5, 3, 1, 4}, {1, 3}, {2, 5}, {7, 8}},  // two zeros forward
        {{0, 5, 2, 0}, {2, 5, 3, 1}, {1, 3}, {2, 4}, {7, 4}},        // forward, then backward
        {{2, 0, 4}, {3, 0, 5}, {1, 3}, {1, 3}, {3, 5}},            // an empty value stays out
    };
    for (const Case& c : cases) {
        std::vector<ChaidCategory> values(c.f.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i].Start = values[i].End = static_cast<int>(i) + 1;
            values[i].Frequency = c.f[i];
            values[i].N = c.n[i];
            values[i].Proportion = c.n[i] ? static_cast<double>(c.f[i]) / c.n[i] : 0;
            values[i].Active = c.n[i] > 0;
        }
        ChaidMergeZeroCategories(values);
        std::vector<int> start, end, size;
        for (const ChaidCategory& v : values)
            if (v.Active) {
                start.push_back(v.Start);
                end.push_back(v.End);
                size.push_back(v.N);
            }
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(size, c.size);
    }
}

}  // namespace
