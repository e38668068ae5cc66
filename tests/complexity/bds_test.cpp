// The BDS correlation integrals, statistic and table against the brute-force
// R reference (data/make_bds_reference.R), the rules for statistics that
// cannot be computed, and thread independence of the pair counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "complexity/bds_core.h"
#include "complexity/bds_test.h"
#include "numeric/TOutput.h"
#include "numeric/fixture_reader.h"
#include "report_rows.h"

namespace {

// "key field numbers..." lines as map[key + " " + field].
std::map<std::string, Series> Reference()
{
    // A line such as "ties1 K 0.5" is stored under "ties1 K". The tests look keys up with at(), so
    // a key absent from the fixture throws and fails the test instead of adding an empty series.
    std::map<std::string, Series> ref;
    ForEachFixtureLine("bds_reference.txt", [&ref](const std::string& key, std::istream& in, std::istream&) {
        // These lines have their numbers straight after the key. Reading a field word from them
        // would swallow the first number.
        if (key.find("Series") != std::string::npos || key.rfind("archW", 0) == 0) {
            ref[key] = ReadNumbers(in);
            return;
        }
        std::string field;
        in >> field;
        ref[key + " " + field] = ReadNumbers(in);
    });
    return ref;
}

TEST(BdsCoreTest, IntegralsAndStatisticsMatchTheBruteForceOnTiedIntegers)
{
    // x refers into ref, so the map has to stay a named variable for as long as x is used.
    const auto ref = Reference();
    const Series& x = ref.at("tiesSeries");
    const int n = static_cast<int>(x.size());
    for (int eps : {0, 1, 2, 3}) {
        SCOPED_TRACE(eps);
        const std::string key = "ties" + std::to_string(eps) + " ";
        // The arrays are indexed by dimension m itself, and element 0 is not checked. K and C
        // start at -1, which no correlation integral can be, so an output left unset would show.
        double K = -1, C = -1, Cm[26] = {}, C1m[26] = {};
        ASSERT_TRUE(BdsCorrelationIntegrals(x.data(), n, K, C, Cm, C1m, 6, 0, eps));
        EXPECT_NEAR(K, ref.at(key + "K")[0], 1e-14);
        EXPECT_NEAR(C, ref.at(key + "C")[0], 1e-14);
        for (int m = 1; m <= 6; ++m) {
            // The reference lists begin at m = 1, hence m - 1 here. The list of statistics begins
            // at m = 2, hence m - 2 below.
            EXPECT_NEAR(Cm[m], ref.at(key + "Cm")[m - 1], 1e-14) << "m " << m;
            EXPECT_NEAR(C1m[m], ref.at(key + "C1")[m - 1], 1e-14) << "m " << m;
        }
        for (int m = 2; m <= 6; ++m) {
            const double expected = ref.at(key + "w")[m - 2];
            double w = 0;
            // A series of n points has n - m + 1 histories of length m: 10 points give 9 histories
            // at m = 2.
            const bool computable = BdsStatisticComputable(C1m[m], Cm[m], K, C, m, n - m + 1, w);
            // A missing reference value means the statistic has no value at this radius and
            // dimension, and the function has to report that through its result.
            if (IsMissing(expected))
                EXPECT_FALSE(computable) << "m " << m;
            else {
                ASSERT_TRUE(computable) << "m " << m;
                EXPECT_NEAR(w, expected, 1e-10) << "m " << m;
            }
        }
    }

    // A shortening takes K, C and every dimension over the first n - r points.
    double K = 0, C = 0, Cm[26] = {}, C1m[26] = {};
    ASSERT_TRUE(BdsCorrelationIntegrals(x.data(), n, K, C, Cm, C1m, 5, 5, 2.0));
    EXPECT_NEAR(K, ref.at("short2 K")[0], 1e-14);
    EXPECT_NEAR(C, ref.at("short2 C")[0], 1e-14);
    for (int m = 1; m <= 5; ++m) {
        EXPECT_NEAR(Cm[m], ref.at("short2 Cm")[m - 1], 1e-14) << "m " << m;
        // Exact equality, not a tolerance: with a shortening, C1m no longer depends on m.
        EXPECT_EQ(C1m[m], Cm[1]) << "m " << m;
    }
}

TEST(BdsCoreTest, RefusedSettingsLeaveTheOutputs)
{
    const Series x = {1, 2, 3, 4, 5, 6};
    struct Case {
        int n, maxdim, shortening;
        double eps;
    };
    // In the first case one history of length 6 is left, so there is no pair to compare. In the
    // last, a shortening of 5 leaves a single point for dimension 2.
    for (const Case& c : {Case{6, 6, 0, 1.0}, Case{6, 0, 0, 1.0}, Case{6, 16, 0, 1.0}, Case{6, 2, 0, -1.0},
                          Case{6, 2, 0, NAN}, Case{6, 2, 5, 1.0}}) {
        // The sevens are marks that a refused call must not overwrite. Only the first three
        // elements get one, so the check below reads element 1.
        double K = 7, C = 7, Cm[26] = {7, 7, 7}, C1m[26] = {7, 7, 7};
        EXPECT_FALSE(BdsCorrelationIntegrals(x.data(), c.n, K, C, Cm, C1m, c.maxdim, c.shortening, c.eps));
        EXPECT_EQ(K, 7);
        EXPECT_EQ(Cm[1], 7);
    }
}

TEST(BdsCoreTest, WorkerThreadsAndInstructionSetsGiveTheSameIntegers)
{
    // The fixed seed repeats the series from run to run. A draw of 0.126 becomes round(5.04) / 10
    // = 0.5, so values lie on a grid of tenths and differences can fall exactly on a radius.
    std::mt19937 gen(5);
    std::normal_distribution<double> normal;
    Series x(5000);
    for (double& v : x)
        v = std::round(normal(gen) * 40) / 10;  // ties on the radii too
    const std::vector<double> eps = {0.0, 0.5, 1.0, 2.3};
    std::vector<BdsPairCounts> sequential, parallel;
    ASSERT_TRUE(BdsCountPairs(x.data(), 5000, eps, 15, 0, sequential, false));
    ASSERT_TRUE(BdsCountPairs(x.data(), 5000, eps, 15, 0, parallel, true));
    std::vector<BdsPairCounts> generic;
    // The switch stays as set for later calls, so it is off for this one count and turned on again
    // afterwards.
    BdsAllowVectorUnits(false);
    ASSERT_TRUE(BdsCountPairs(x.data(), 5000, eps, 15, 0, generic, false));
    BdsAllowVectorUnits(true);
    // One entry for each radius, in the order of eps; the loop indexes all three results by it.
    ASSERT_EQ(sequential.size(), eps.size());
    for (std::size_t e = 0; e < eps.size(); ++e) {
        EXPECT_EQ(sequential[e], parallel[e]) << eps[e];
        EXPECT_EQ(sequential[e], generic[e]) << eps[e];
        // Each point counts itself, and each close pair twice.
        EXPECT_EQ(sequential[e].sumNeighbours, 5000 + 2 * sequential[e].histories[1]);
    }
}

TEST(BdsTestTableTest, ArchSeriesWithGapsMatchesTheReferenceToThreeDecimals)
{
    const auto ref = Reference();
    TOutput report;
    // The cells are compared as text with snprintf output, which has a decimal point here, so this
    // must be set before the report is written.
    report.SetDecimalComma(false);
    BDSTestReport(ref.at("archSeries"), report);
    const std::string& html = report.Text();
    EXPECT_NE(html.find("<h1>BDS-Test</h1>"), std::string::npos);
    EXPECT_NE(html.find("Missing data was recoded with last valid data point."), std::string::npos);
    const ReportRows rows = ReadReportRows(html);
    // The header and one row for each dimension from 2 to 15.
    ASSERT_EQ(rows.size(), 15u);
    const std::vector<std::string> header = {"Dim",   "0.500", "sig", "0.750", "sig", "1.000", "sig", "1.250", "sig",
                                             "1.500", "sig",   "1.750", "sig", "2.000", "sig", "2.250", "sig", ""};
    EXPECT_EQ(rows[0], header);

    // Computed again outside the report, because the printed cells keep three decimals and the
    // check below needs 1e-9.
    const BdsTable table = BdsTestTable(ref.at("archSeries"));
    EXPECT_TRUE(table.gapsFilled);
    // In the order of the table's radius factors, since f indexes both.
    static const char* keys[] = {"archW0.50", "archW0.75", "archW1.00", "archW1.25",
                                 "archW1.50", "archW1.75", "archW2.00", "archW2.25"};
    int marked = 0;
    for (int f = 0; f < kBdsFactorCount; ++f) {
        const Series& expected = ref.at(keys[f]);
        for (int m = 2; m <= 15; ++m) {
            // Each factor takes 14 places, one per dimension from 2: f = 2 and m = 9 give 28 + 7 =
            // 35.
            const double w = table.w[14 * f + m - 2];
            EXPECT_NEAR(w, expected[m - 2], 1e-9) << keys[f] << " m " << m;
            // The printed cell and its mark follow the reference value.
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.3f", expected[m - 2]);
            const std::vector<std::string>& row = rows[m - 1];
            EXPECT_EQ(row[0], std::to_string(m));
            // Value and mark alternate after the dimension: f = 2 has its value in cell 5, under
            // "1.000", and its mark in cell 6.
            EXPECT_EQ(row[1 + 2 * f], cell) << keys[f] << " m " << m;
            EXPECT_EQ(row[2 + 2 * f], BdsMark(expected[m - 2])) << keys[f] << " m " << m;
            // Counts the marks that are not the empty string.
            marked += *BdsMark(w) != 0;
        }
    }
    EXPECT_GT(marked, 0);  // an ARCH series is not i.i.d.
}

TEST(BdsTestTableTest, MarksAreOneSided)
{
    // 1.96 gets no mark and 2.0 gets one; 2.58 still has one star and 3.1 has two. A large
    // negative value and the missing value get none.
    const std::pair<double, const char*> cases[] = {{2.0, "*"},  {3.1, "**"}, {-0.5, ""},        {2.58, "*"},
                                                    {1.96, ""}, {-3.0, ""},  {kMissingValue, ""}};
    for (const auto& [w, mark] : cases)
        EXPECT_STREQ(BdsMark(w), mark) << w;
}

TEST(BdsTestTableTest, StatisticsThatCannotBeComputedAreMissing)
{
    // A constant series: every pair is close, V = 0.
    const Series constant(50, 4.0);
    EXPECT_TRUE(IsMissing(BDSValue(constant, 1.0, 2)));
    TOutput report;
    BDSTestReport(constant, report);
    const ReportRows rows = ReadReportRows(report.Text());
    ASSERT_EQ(rows.size(), 15u);
    // Row 1 is dimension 2, and cell 1 is the smallest radius factor.
    EXPECT_EQ(rows[1][1], "not computable");
    EXPECT_EQ(rows[1][2], "");
    EXPECT_EQ(report.Text().find("9999"), std::string::npos);

    std::mt19937 gen(3);
    std::normal_distribution<double> normal;
    Series x(200);
    for (double& v : x)
        v = normal(gen);
    EXPECT_TRUE(IsMissing(BDSValue(x, 1.0, 1)));   // dimension below 2
    EXPECT_TRUE(IsMissing(BDSValue(x, -1.0, 2)));  // negative radius
    EXPECT_FALSE(IsMissing(BDSValue(x, 1.0, 15)));
    // A dimension above 15 gives the value for 15, while one below 2 is missing.
    EXPECT_EQ(BDSValue(x, 1.0, 20), BDSValue(x, 1.0, 15));

    // Ten values: dimensions up to 9 keep t >= 2, the higher ones cannot be computed.
    const Series shortSeries(x.begin(), x.begin() + 10);
    const BdsTable table = BdsTestTable(shortSeries);
    // With ten values, dimension 9 leaves 10 - 9 + 1 = 2 histories and dimension 10 only one. The
    // offset 2 * 14 selects the factor 1.000.
    EXPECT_FALSE(IsMissing(table.w[2 * 14 + 9 - 2]));
    for (int m = 10; m <= 15; ++m)
        EXPECT_TRUE(IsMissing(table.w[2 * 14 + m - 2])) << m;
    // The single value follows the same rule as the table: dimension 10 is missing here, not
    // replaced by the largest one that works.
    EXPECT_TRUE(IsMissing(BDSValue(shortSeries, 1.0, 10)));
}

}  // namespace
