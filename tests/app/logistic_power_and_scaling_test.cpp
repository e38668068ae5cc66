// The data sets of the logistic power simulation and the packing of the
// sheet for the scaling engine, against the figures worked out by hand:
// N = 4520 with i = 0.16 gives 724 cases with A, 2260 with B and cell
// counts 11, 32, 75, 94; a 5 x 5 sheet fills positions 7-10, 13-15, 19,
// 20 and 25 of an array of 26.

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "app/logistic_power_simulation.h"
#include "app/sheet_scaling.h"
#include "numeric/TOutput.h"
#include "numeric/random_source.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "resources/register_all.h"
#include "sheet/column_store.h"
#include "support/progress_watch.h"
#include "support/test_support.h"

namespace {

const LogisticPowerSettings kFirstRun{4520, 0.16, 0.032, 0.04, 0.09, 0.05};

double Sum(const Series& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

TEST(LogisticPowerSimulation, CellCountsOfTheFirstRun)
{
    const LogisticPowerCounts c = LogisticPowerSimulation::Counts(kFirstRun);
    EXPECT_EQ(c.onesA, 724);
    EXPECT_EQ(c.onesB, 2260);
    EXPECT_EQ(c.m11, 11);
    EXPECT_EQ(c.m10, 32);
    EXPECT_EQ(c.m01, 75);
    EXPECT_EQ(c.m00, 94);
    EXPECT_EQ(LogisticPowerSimulation::RunLine(kFirstRun),
              "N=4520 i = 0.160000 p_h_i=0.032000 p_l_i=0.040000 p_h_c=0.090000 p_l_c=0.050000");
}

TEST(LogisticPowerSimulation, DataSetHoldsShuffledFactorsAndTheCellCriteria)
{
    SeedRandom(99);
    LogisticPowerDataSet set;
    LogisticPowerSimulation::Build(kFirstRun, set);
    ASSERT_EQ(set.a.size(), 4520u);
    EXPECT_EQ(Sum(set.a), 724);
    EXPECT_EQ(Sum(set.b), 2260);
    // Shuffled: the ones no longer sit in the first places.
    EXPECT_LT(Sum(Series(set.a.begin(), set.a.begin() + 724)), 300);
    EXPECT_LT(Sum(Series(set.b.begin(), set.b.begin() + 2260)), 1300);
    const std::pair<double, double> cells[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    const long counts[] = {11, 32, 75, 94};
    for (int c = 0; c < 4; ++c) {
        // The criterion marks the first cases of the cell in index order.
        long seen = 0, marked = 0;
        for (std::size_t k = 0; k < set.a.size(); ++k) {
            if (set.a[k] != cells[c].first || set.b[k] != cells[c].second)
                continue;
            EXPECT_EQ(set.criterion[k], seen < counts[c] ? 1 : 0) << c << " " << k;
            marked += set.criterion[k] == 1;
            ++seen;
        }
        EXPECT_EQ(marked, counts[c]) << c;
    }
    for (std::size_t k = 0; k < set.a.size(); ++k)
        ASSERT_EQ(set.ab[k], set.a[k] * set.b[k]) << k;
}

TEST(LogisticPowerSimulation, RunReportsTheShareOfSignificantInteractions)
{
    TOutput report;
    report.SetDecimalComma(false);
    int calls = 0;
    const LogisticPowerSettings small{200, 0.16, 0.032, 0.04, 0.09, 0.05};
    const double share = LogisticPowerSimulation::Run(small, report, [&](const LogisticPowerDataSet& set) {
        EXPECT_EQ(set.criterion.size(), 200u);
        return ++calls % 4 == 0;
    });
    EXPECT_EQ(calls, LogisticPowerSimulation::kDataSets);
    EXPECT_EQ(share, 0.25);
    const std::string& text = report.Text();
    const std::size_t line = text.find(LogisticPowerSimulation::RunLine(small));
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(text.find("<div class=\"warn\">0.250000", line), std::string::npos) << text.substr(line);
}

// The 27 runs of the command take minutes: Stop, pressed as its progress
// appears, ends them before the first share and the report says so, under
// the command's title (it has no menu item or dialog to name it).
TEST(LogisticPowerSimulation, StopEndsTheRunsWithTheStoppedNote)
{
    resources::RegisterAll();
    TOutput report;
    ProgressWatch watch(true);
    {
        platform::BusyGuard busy;  // as the command's handler runs it
        LogisticPowerSimulation::RunAll(report);
    }
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_EQ(watch.Seen().text, "Logistic Power Simulation...");
    const std::string& text = report.Text();
    const std::size_t note = text.find(StoppedRunNote(0, 27, "runs"));
    ASSERT_NE(note, std::string::npos) << text;
    EXPECT_NE(text.rfind("<h1>Logistic Power Simulation</h1>", note), std::string::npos) << text;
    EXPECT_EQ(text.find("<div class=\"warn\">0."), std::string::npos) << text;
}

class SheetScalingTest : public ::testing::Test {
protected:
    void SetUp() override { SheetColumnStore().Clear(); }
    void TearDown() override { SheetColumnStore().Clear(); }

    // Columns of the given lengths; cell (row r, column c) holds 10 c + r.
    void Fill(std::initializer_list<int> lengths)
    {
        long c = 1;
        for (int n : lengths) {
            Series v;
            for (int r = 1; r <= n; ++r)
                v.push_back(10 * c + r);
            SheetColumnStore().AddColumn(v, nullptr, c++);
        }
    }
};

TEST_F(SheetScalingTest, PacksThePartBelowTheDiagonal)
{
    Fill({5, 5, 5, 5, 5});
    ScalingInput in;
    ASSERT_TRUE(SheetScaling::Pack(SheetColumnStore(), in));
    ASSERT_EQ(in.data.size(), 26u);
    std::vector<float> expected(26, 0.0f);
    const int firsts[] = {7, 13, 19, 25};
    for (int j = 1; j <= 4; ++j)
        for (int row = j + 1; row <= 5; ++row)
            expected[firsts[j - 1] + row - j - 1] = float(10 * j + row);
    EXPECT_EQ(in.data, expected);
    EXPECT_EQ(expected[10], 15.0f);  // column 1, row 5
    EXPECT_EQ(expected[20], 35.0f);  // column 3, row 5
    EXPECT_EQ(expected[25], 45.0f);
    EXPECT_EQ(SheetScaling::TestLine(in), "test=25 nn=26\r\n");
}

TEST_F(SheetScalingTest, AShortColumnOrTooFewColumnsGiveNothing)
{
    ScalingInput in;
    Fill({5, 5, 5, 5, 4});
    EXPECT_FALSE(SheetScaling::Pack(SheetColumnStore(), in));
    SheetColumnStore().Clear();
    Fill({3, 3, 3});
    EXPECT_FALSE(SheetScaling::Pack(SheetColumnStore(), in));
}

TEST(SheetScalingReport, CopiedEscapedWithEveryLineEndOnceThenDeleted)
{
    const std::string path = testsupport::MakeTempFolder("scaling") + "/report.out";
    {
        std::ofstream out(path, std::ios::binary);
        out << "STRESS < 0.005 & done\r\nnext\rthird\n\nlast";
    }
    TOutput report;
    ASSERT_TRUE(SheetScaling::CopyReport(path, report));
    // Line ends become the report's line breaks.
    std::string text;
    for (char c : report.Text())
        if (c != '\r' && c != '\n')
            text += c;
    EXPECT_NE(text.find("STRESS &lt; 0.005 &amp; done<br>next<br>third<br><br>last"), std::string::npos) << text;
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_FALSE(SheetScaling::CopyReport(path, report));
}

}  // namespace

namespace {

// 400 cases, 100 per cell of A and B; rates[cell] of each cell have the criterion.
LogisticPowerDataSet Cells(const int ones[4])
{
    LogisticPowerDataSet set;
    int seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        const double a = i % 2, b = (i / 2) % 2;
        const int cell = int(a) * 2 + int(b);
        set.a.push_back(a);
        set.b.push_back(b);
        set.ab.push_back(a * b);
        set.criterion.push_back(seen[cell]++ < ones[cell] ? 1 : 0);
    }
    return set;
}

TEST(LogisticPowerSimulation, CountsADataSetWhenTheInteractionIsSignificant)
{
    // Cells (A, B) = (0,0), (0,1), (1,0), (1,1).
    const int crossed[4] = {30, 5, 5, 30};
    const int even[4] = {20, 20, 20, 20};
    const int additive[4] = {10, 20, 20, 36};  // odds ratios 2.25 and 2.25, product 5.06 ~ 0.36 / 0.64 / (0.1 / 0.9)
    EXPECT_TRUE(LogisticPowerSimulation::WaldInteractionSignificant(Cells(crossed)));
    EXPECT_FALSE(LogisticPowerSimulation::WaldInteractionSignificant(Cells(even)));
    EXPECT_FALSE(LogisticPowerSimulation::WaldInteractionSignificant(Cells(additive)));
    // A criterion without ones cannot be fitted and counts nothing.
    const int none[4] = {0, 0, 0, 0};
    EXPECT_FALSE(LogisticPowerSimulation::WaldInteractionSignificant(Cells(none)));
}

}  // namespace
