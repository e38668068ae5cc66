// The main window's DFT, gradient, entropies, autocorrelation graph and the
// "Delete" template, on marked columns, and Stop in their long runs.

#include "main_window_analyses_fixture.h"

#include <cmath>
#include <cstdint>

#include "numeric/stopped_run_note.h"
#include "support/progress_watch.h"

namespace {

class MainWindowAnalysesTest : public MainAnalysesTest {};

TEST_F(MainWindowAnalysesTest, DftSpectrumPeriodsAndFiveStrongestMatchR)
{
    Put(1, "wave", Ref("dftX"));
    Mark({1});
    const std::size_t from = report.Text().size();
    ASSERT_TRUE(analyses->Run(11243));
    ASSERT_EQ(Columns(), 3);
    EXPECT_STREQ(store.GetColumnName(2), "DFT(wave)");
    EXPECT_STREQ(store.GetColumnName(3), "T");
    ExpectSeries(Column(2), Ref("dftSpectrum"), 1e-9);
    const Series periods = Column(3);
    ASSERT_EQ(periods.size(), 128u);
    EXPECT_EQ(periods[0], 256.0);
    EXPECT_EQ(periods[5], 256.0 / 5);

    const std::string html = Since(from);
    EXPECT_TRUE(Has(html, "<h1>DFT</h1>"));
    EXPECT_TRUE(Has(html, "<h2>DFT(wave)<br></h2>"));
    EXPECT_TRUE(Has(html, "<div class=\"result\"><br>The five periods with highest amplitudes are ...<br><br></div>"));
    const Rows rows = TableRows(from);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{" ", "T"}));
    const Series& expected = Ref("dftPeriods");
    for (int rank = 1; rank <= 5; ++rank) {
        EXPECT_EQ(rows[rank][0], std::to_string(rank) + ")");
        EXPECT_NEAR(Number(rows[rank][1]), expected[rank - 1], 5e-4) << rank;
    }
}

TEST_F(MainWindowAnalysesTest, DftDependsOnTheLengthAndMarksPlacesWithoutAPeak)
{
    Series ten, fourteen, ramp;
    for (int i = 0; i < 20; ++i) {
        if (i < 10)
            ten.push_back(std::sin(i));
        if (i < 14)
            fourteen.push_back(std::sin(i));
        ramp.push_back(i);  // |DFT| of a ramp falls off without a local maximum
    }
    const struct {
        Series values;
        long newColumns;
        bool report;
    } cases[] = {{ten, 0, false}, {fourteen, 1, false}, {ramp, 2, true}};
    for (const auto& c : cases) {
        store.ClearColumnMarks();
        const long first = Columns() + 1;
        Put(first, "s", c.values);
        Mark({first});
        const std::size_t from = report.Text().size();
        platform::harness::ScriptedAsker asker;
        ASSERT_TRUE(analyses->Run(11243));
        // Ten values give no spectrum, and the reason.
        EXPECT_EQ(asker.Asked().size(), c.newColumns == 0 ? 1u : 0u) << c.values.size();
        if (!asker.Asked().empty())
            EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: marked column s (at least 11 values). Sorry.");
        EXPECT_EQ(Columns() - first, c.newColumns) << c.values.size();
        EXPECT_EQ(Has(Since(from), "<h1>DFT</h1>"), c.report) << c.values.size();
        if (c.report) {
            const Rows rows = TableRows(from);
            ASSERT_EQ(rows.size(), 6u);
            for (int rank = 1; rank <= 5; ++rank)
                EXPECT_EQ(rows[rank][1], "-") << rank;
        }
    }
}

TEST_F(MainWindowAnalysesTest, GradientMatchesLmAndRefusesRWithoutSpread)
{
    Put(1, "g", Ref("gradientY"));
    Put(2, "flat", {2.5, 2.5, 2.5, 2.5, kMissingValue, 2.5});
    Put(3, "two", {1, 3});
    Mark({1, 2, 3});
    const std::size_t from = report.Text().size();
    ASSERT_TRUE(analyses->Run(11282));
    EXPECT_TRUE(Has(Since(from), "<h1>Gradient</h1>"));
    const Rows rows = TableRows(from);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Variable", "a", "b", "r", "N", "p-1-tailed"}));
    const Series& e = Ref("gradientExpect");  // slope, intercept, r, N, p
    const auto g = Row(rows, "g");
    ExpectCell(g[1], e[0]);
    ExpectCell(g[2], e[1]);
    ExpectCell(g[3], e[2]);
    EXPECT_EQ(g[4], "28");
    ExpectCell(g[5], e[4]);
    EXPECT_EQ(Row(rows, "flat"), (std::vector<std::string>{"flat", "0.000000", "2.500000", "not computable", "5",
                                                            "not computable"}));
    const auto two = Row(rows, "two");
    EXPECT_EQ(two[1], "2.000000");
    EXPECT_EQ(two[2], "-1.000000");
    EXPECT_EQ(two[3], "not computable");
    EXPECT_EQ(two[5], "not computable");
}

TEST_F(MainWindowAnalysesTest, PermutationEntropyTakesTheWordWidthOfItsCommand)
{
    // Four steps up and three down: H = -(4/7 log2 4/7 + 3/7 log2 3/7) for pairs.
    Put(1, "zigzag", {1, 3, 2, 4, 3, 5, 4, 6});
    Mark({1});
    const std::size_t from = report.Text().size();
    ASSERT_TRUE(analyses->Run(11325));
    const double h = -(4.0 / 7 * std::log2(4.0 / 7) + 3.0 / 7 * std::log2(3.0 / 7));
    Rows rows = TableRows(from);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Word width = 2", "Permutation-Entropy H"}));
    ExpectCell(Row(rows, "zigzag")[1], h);
    EXPECT_TRUE(Has(Since(from), "<h1>Permutation-Entropy for whole variable</h1>"));

    // Width 10 is longer than the series: no entropy.
    const std::size_t next = report.Text().size();
    ASSERT_TRUE(analyses->Run(11343));
    rows = TableRows(next);
    EXPECT_EQ(rows[0][0], "Word width = 10");
    EXPECT_EQ(Row(rows, "zigzag")[1], "not computable");
}

TEST_F(MainWindowAnalysesTest, ShannonEntropyAgainstItsMaximum)
{
    Put(1, "even", {1, 1, 2, 2, 3, 3, 4, 4});
    Put(2, "skew", {1, 1, 1, 2});
    Put(3, "same", {7, 7, 7});
    Mark({1, 2, 3});
    const std::size_t from = report.Text().size();
    ASSERT_TRUE(analyses->Run(11370));
    EXPECT_TRUE(Has(Since(from), "<h1>Shannon Entropy</h1>"));
    const Rows rows = TableRows(from);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Row(rows, "even"), (std::vector<std::string>{"even", "2.000000", "2.000000", "0.000000", "0.000000"}));
    const double h = -(0.75 * std::log2(0.75) + 0.25 * std::log2(0.25));
    const auto skew = Row(rows, "skew");
    ExpectCell(skew[1], h);
    EXPECT_EQ(skew[2], "1.000000");
    ExpectCell(skew[3], 1 - h);
    ExpectCell(skew[4], 1 - h);
    EXPECT_EQ(Row(rows, "same"), (std::vector<std::string>{"same", "0.000000", "0.000000", "0.000000", "-"}));
}

TEST_F(MainWindowAnalysesTest, AutocorrelationGraphShowsHalfTheSeriesInLags)
{
    Put(1, "a", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Put(2, "b", {1, 2});
    platform::harness::ScriptedAsker asker;
    Mark({1, 2});
    asker.AnswerButton(platform::IDOK);
    ASSERT_TRUE(analyses->Run(40019));
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Too many columns selected!");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_TRUE(shown.empty());

    Mark({1});
    ASSERT_TRUE(analyses->Run(40019));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 6u);  // lags 0 .. 5
    for (double r : shown[0])
        EXPECT_NEAR(r, 1.0, 1e-12);  // a straight line keeps r = 1 at every lag
    EXPECT_EQ(shownRange, std::make_pair(-1.0, 1.0));

    // A lag with a single pair has no r: a gap, not the value 9.99.
    Mark({2});
    ASSERT_TRUE(analyses->Run(40019));
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[1].size(), 2u);
    EXPECT_TRUE(IsMissing(shown[1][1]));
}

// Stop pressed in the autocorrelation's progress leaves no graph, and the
// report says that no lag was computed.
TEST_F(MainWindowAnalysesTest, StoppedAutocorrelationGraphShowsNothingAndSaysSo)
{
    Series x(5000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * static_cast<double>(i));
    Put(1, "x", x);
    Mark({1});
    {
        ProgressWatch watch(true);
        ASSERT_TRUE(analyses->Run(40019));
        EXPECT_EQ(watch.Seen().made, 1);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Has(report.Text(), StoppedRunText(0, 2501, "lags")));
}

// A long walk over the marked columns shows one bar with Stop. Stop pressed
// as the bar passes 40 % keeps what the columns done gave: a command asked
// only between columns finishes the second of three, one asked within a
// column (DFT during its transform, DC, permutation entropy as it makes its
// patterns) leaves it out whole; the report
// says how many were done, and nothing of the third column is written. A
// Stop that lands in the third column's work, a step on a worker, still
// ends the walk: the DFT then writes nothing of that column, the Shannon
// entropy (its row written) says every column was done and the run did not
// finish.
TEST_F(MainWindowAnalysesTest, StopKeepsTheColumnsDoneAndSaysHowMany)
{
    const struct {
        int command;
        std::size_t length;
        int stopAt;  // the bar's percent at which Stop is pressed
        bool posted;  // queued then, to land in the work that follows
        long done;
        long columnsPerColumn;  // new columns per column done
    } cases[] = {
        {11243, 500000, 40, false, 1, 2},    // DFT and T
        {11343, 600000, 40, false, 1, 0},    // permutation entropy, word width 10
        {11370, 800000, 40, false, 2, 0},    // Shannon entropy
        {11307, 20000, 40, false, 1, 1},     // DC
        {11243, 999983, 66, true, 2, 2},     // DFT of a prime length, in its transform
        {11370, 1000000, 66, true, 3, 0},    // Shannon entropy, in its sorts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(c.stopAt);
        store.Clear();
        for (long k = 1; k <= 3; ++k) {
            Series x(c.length);
            std::uint32_t state = 7u * static_cast<std::uint32_t>(k);
            for (std::size_t i = 0; i < x.size(); ++i) {
                state = state * 1664525u + 1013904223u;
                x[i] = std::sin(0.01 * static_cast<double>(i)) + static_cast<double>(state >> 8) / 16777216.0;
            }
            Put(k, "x" + std::to_string(k), x);
        }
        Mark({1, 2, 3});
        const std::size_t from = report.Text().size();
        {
            ProgressWatch watch;
            if (c.posted)
                watch.PostStopAt(c.stopAt);
            else
                watch.PressStopAt(c.stopAt);
            ASSERT_TRUE(analyses->Run(c.command));
            EXPECT_EQ(watch.Seen().made, 1);
        }
        EXPECT_EQ(Columns(), 3 + c.done * c.columnsPerColumn);
        const std::string html = Since(from);
        EXPECT_TRUE(Has(html, StoppedRunText(c.done, 3, "columns"))) << html;
        EXPECT_EQ(Has(html, "x2"), c.done >= 2);
        EXPECT_EQ(Has(html, "x3"), c.done == 3);
    }
}

// The 500 bootstrap samples are the steps of their walk: Stop keeps the
// samples drawn, and the report counts them.
TEST_F(MainWindowAnalysesTest, StoppedBootstrapSamplesKeepTheSamplesDrawn)
{
    Series x(20000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i % 101);
    Put(1, "x", x);
    Mark({1});
    {
        ProgressWatch watch;
        watch.PressStopAt(40);
        ASSERT_TRUE(analyses->Run(40004));
        EXPECT_EQ(watch.Seen().made, 1);
    }
    EXPECT_EQ(Columns(), 1 + 200);
    EXPECT_STREQ(store.GetColumnName(201), "B(x)");
    EXPECT_EQ(Column(201).size(), x.size());
    EXPECT_TRUE(Has(report.Text(), StoppedRunText(200, 500, "samples")));
}

TEST_F(MainWindowAnalysesTest, DeleteTemplateIgnoresEchoAndEmptiesTheWorkVectors)
{
    echo = false;
    input = {1};
    result = {2};
    listA = {3};
    listB = {4};
    criterion = {5};
    ASSERT_TRUE(analyses->Run(11165));
    EXPECT_EQ(script, "Delete\r\n??  Dataset Number (-1: All)\r\n");
    EXPECT_TRUE(input.empty() && result.empty() && listA.empty() && listB.empty() && criterion.empty());
}

}  // namespace
