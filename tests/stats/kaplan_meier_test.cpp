// Product-limit tables and log-rank tests against R's survfit and survdiff,
// and the matching rules against an R rewrite (data/survival_reference.txt).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "numeric/missing_value.h"
#include "stats/case_matching.h"
#include "stats/kaplan_meier.h"
#include "tests/stats/survival_reference.h"

namespace {

// The complete rows of the reference data.
void ReferenceRows(Series& time, Series& status, Series& group)
{
    const Series &t = S("km.time"), &s = S("km.status"), &g = S("km.group");
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!IsMissing(t[i]) && !IsMissing(s[i]) && !IsMissing(g[i])) {
            time.push_back(t[i]);
            status.push_back(s[i]);
            group.push_back(g[i]);
        }
}

// The value of a per-row series at the last row of each reference time.
Series AtLastRowOfEachTime(const KaplanMeierTables& t, const Series& perRow)
{
    Series v;
    for (double time : S("km.times")) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < t.time.size(); ++i)
            if (t.time[i] <= time)
                last = i;
        v.push_back(perRow[last]);
    }
    return v;
}

}  // namespace

TEST(KaplanMeier, TablesAndLogRankMatchSurvfitAndSurvdiff)
{
    Series time, status, group;
    ReferenceRows(time, status, group);
    const KaplanMeierTables t = KaplanMeier(time, status, group, 12);
    ASSERT_EQ(t.time.size(), time.size());
    EXPECT_EQ(t.time.back(), 12);
    const Series overall = AtLastRowOfEachTime(t, t.survival);
    const Series& expected = S("km.overall");
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(overall[i], expected[i], 1e-12) << i;
    ASSERT_EQ(t.levels.size(), 3u);
    for (const KaplanMeierLevel& level : t.levels) {
        const std::string key = "km.level" + std::to_string(static_cast<int>(level.value));
        EXPECT_EQ(level.n, S(key + ".counts")[0]);
        EXPECT_EQ(level.events, S(key + ".counts")[1]);
        const Series curve = AtLastRowOfEachTime(t, level.survival);
        for (std::size_t i = 0; i < curve.size(); ++i)
            EXPECT_NEAR(curve[i], S(key)[i], 1e-12) << key << " " << i;
    }
    ASSERT_EQ(t.pairs.size(), 3u);
    for (const LogRankPair& p : t.pairs) {
        const std::string key = "km.logrank." + std::to_string(static_cast<int>(t.levels[p.a].value)) + "." +
                                std::to_string(static_cast<int>(t.levels[p.b].value));
        const Series& r = S(key);
        ASSERT_TRUE(p.computable) << key;
        EXPECT_TRUE(Near(p.observedMinusExpected, r[0], 1e-12)) << key;
        EXPECT_TRUE(Near(std::sqrt(p.variance), r[1], 1e-12)) << key;
        EXPECT_TRUE(Near(p.chiSquare, r[2], 1e-12)) << key;
        EXPECT_TRUE(Near(p.p, r[3], 1e-9)) << key;
    }
}

TEST(KaplanMeier, TiesCutOffAndPairsWithoutEvents)
{
    // Times 3, 3 with one event: the event row first, survival 1/2 on both rows.
    KaplanMeierTables t = KaplanMeier({3, 3}, {0, 1}, {1, 1}, -1);
    EXPECT_EQ(t.event, (Series{1, 0}));
    EXPECT_EQ(t.atRisk, (Series{2, 1}));
    EXPECT_EQ(t.survival, (Series{0.5, 0.5}));
    // Two events at one time among four: 3/4, then 1/2 on the tie's last row; a last event ends at 0.
    t = KaplanMeier({2, 2, 5, 7}, {1, 1, 0, 1}, {1, 1, 1, 1}, -1);
    EXPECT_EQ(t.survival, (Series{0.75, 0.5, 0.5, 0}));
    // Cut-off at 10: later cases become censored at 10.
    t = KaplanMeier({5, 12, 15}, {1, 1, 1}, {1, 1, 1}, 10);
    EXPECT_EQ(t.time, (Series{5, 10, 10}));
    EXPECT_EQ(t.event, (Series{1, 0, 0}));
    EXPECT_TRUE(t.pairs.empty());
    // Row order inside a tie does not move the log-rank sums; a pair without events is not computable.
    const KaplanMeierTables one = KaplanMeier({4, 4, 4, 6, 6}, {1, 0, 1, 1, 0}, {1, 2, 2, 1, 2}, -1);
    const KaplanMeierTables other = KaplanMeier({4, 4, 4, 6, 6}, {1, 1, 0, 0, 1}, {2, 1, 2, 2, 1}, -1);
    EXPECT_NEAR(one.pairs[0].observedMinusExpected, other.pairs[0].observedMinusExpected, 1e-15);
    EXPECT_NEAR(one.pairs[0].variance, other.pairs[0].variance, 1e-15);
    const KaplanMeierTables quiet = KaplanMeier({4, 5, 6}, {0, 0, 0}, {1, 2, 2}, -1);
    EXPECT_FALSE(quiet.pairs[0].computable);
}

// The log-rank sums as a table of every level at every distinct time, the
// plain way: the comparisons summed over the event times only must give
// the same numbers to the last bit.
TEST(KaplanMeier, LogRankOverEventTimesEqualsTheSumOverAllTimes)
{
    Series time, event, factor;
    std::uint32_t state = 7;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 3000; ++i) {
        time.push_back(static_cast<double>(next() % 400) / 4);  // many ties
        event.push_back(next() % 4 == 0 ? 0 : 1);
        factor.push_back(static_cast<double>(next() % 9));
    }
    factor[5] = 42;  // a level of one case
    event[5] = 0;
    const KaplanMeierTables t = KaplanMeier(time, event, factor, 90);
    const std::size_t n = t.time.size(), m = t.levels.size();
    std::vector<std::size_t> start;
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || t.time[i] != t.time[i - 1])
            start.push_back(i);
    const std::size_t times = start.size();
    start.push_back(n);
    std::vector<std::vector<double>> atRisk(m, std::vector<double>(times, 0.0)), events = atRisk;
    for (std::size_t l = 0; l < m; ++l)
        for (std::size_t g = 0; g < times; ++g) {
            atRisk[l][g] = t.levels[l].atRisk[start[g]];
            for (std::size_t i = start[g]; i < start[g + 1]; ++i)
                events[l][g] += t.levels[l].events01[i];
        }
    ASSERT_EQ(t.pairs.size(), m * (m - 1) / 2);
    for (const LogRankPair& pair : t.pairs) {
        const auto a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
        double sum = 0, variance = 0, all = 0;
        for (std::size_t g = 0; g < times; ++g) {
            const double k = atRisk[a][g], l = k + atRisk[b][g];
            const double o = events[a][g], p = o + events[b][g];
            if (l <= 0 || p == 0)
                continue;
            all += p;
            sum += o - p * k / l;
            if (l > 1)
                variance += p * (k / l) * (1 - k / l) * (l - p) / (l - 1);
        }
        EXPECT_EQ(pair.observedMinusExpected, sum) << a << " " << b;
        EXPECT_EQ(pair.variance, variance) << a << " " << b;
        EXPECT_EQ(pair.computable, all > 0 && variance > 0) << a << " " << b;
    }
}

TEST(CaseMatching, LinesFollowTheRulesWithoutTouchingTheData)
{
    MatchingTable table;
    table.label = S("match.label");
    table.group = S("match.group");
    table.variables = {S("match.v1"), S("match.v2")};
    table.columns = {3, 4};
    table.weights = {1, 2};
    const MatchingTable before = table;
    std::vector<std::string> lines;
    for (const GroupMatch& m : MatchGroups(table, 1, 2))
        lines.push_back(GroupMatchText(m));
    const std::vector<std::string> expected = SurvivalLines("match.group.line");
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i] + "\r\n");
    lines.clear();
    for (const TotalMatch& m : MatchAll(table))
        lines.push_back(TotalMatchText(m));
    const std::vector<std::string> total = SurvivalLines("match.total.line");
    ASSERT_EQ(lines.size(), total.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], total[i] + "\r\n");
    EXPECT_EQ(table.group, before.group);
}

// Asked as the cases go by: a poll that never stops changes nothing, one
// that stops half way leaves the first cases of the whole run.
TEST(CaseMatching, StopKeepsTheCasesDone)
{
    MatchingTable table;
    table.columns = {3, 4};
    table.weights = {1, 0.5};
    table.variables.resize(2);
    for (int i = 0; i < 3000; ++i) {
        table.label.push_back(i + 1);
        table.group.push_back(1 + i % 3);
        table.variables[0].push_back(std::sin(0.3 * i));
        table.variables[1].push_back(i % 17 == 0 ? kMissingValue : std::cos(0.05 * i));
    }
    // part holds the first cases of whole (all of them when complete).
    const auto expectStart = [](const auto& part, const auto& whole, bool complete, auto same) {
        ASSERT_GT(part.size(), 0u);
        if (complete)
            ASSERT_EQ(part.size(), whole.size());
        else
            ASSERT_LT(part.size(), whole.size());
        for (std::size_t i = 0; i < part.size(); ++i)
            EXPECT_TRUE(same(part[i], whole[i])) << i;
    };
    const ProgressPoll never = [](int) { return false; };
    const ProgressPoll halfWay = [](int percent) { return percent >= 50; };
    const auto sameGroup = [](const GroupMatch& a, const GroupMatch& b) {
        return a.keyRow == b.keyRow && a.bestRow == b.bestRow && a.deviation == b.deviation;
    };
    const std::vector<GroupMatch> groups = MatchGroups(table, 1, 2);
    expectStart(MatchGroups(table, 1, 2, never), groups, true, sameGroup);
    expectStart(MatchGroups(table, 1, 2, halfWay), groups, false, sameGroup);
    const auto sameTotal = [](const TotalMatch& a, const TotalMatch& b) {
        return a.row == b.row && a.bestRow == b.bestRow && a.deviation == b.deviation;
    };
    const std::vector<TotalMatch> total = MatchAll(table);
    expectStart(MatchAll(table, never), total, true, sameTotal);
    expectStart(MatchAll(table, halfWay), total, false, sameTotal);
}

TEST(CaseMatching, EqualDeviationsTakeTheEarlierRowAndAKeyMayChooseItself)
{
    MatchingTable table;
    table.label = {1, 2, 3};
    table.group = {1, 2, 2};
    table.variables = {{10, 13, 7}};
    table.columns = {2};
    table.weights = {1};
    std::vector<GroupMatch> m = MatchGroups(table, 1, 2);
    EXPECT_EQ(m[0].bestRow, 2);
    EXPECT_EQ(m[0].deviation, 9);
    m = MatchGroups(table, 2, 2);
    EXPECT_EQ(m[0].bestRow, 2);  // row 2 chooses itself
    EXPECT_EQ(m[1].bestRow, 3);  // row 3 cannot take the used row 2, takes itself
    table.variables = {{kMissingValue, 1, 1}};
    EXPECT_EQ(TotalMatchText(MatchAll(table)[0]), "Best Match for lable 1 - No match\r\n");
}
