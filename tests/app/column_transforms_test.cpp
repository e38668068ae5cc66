// Each transform family from its menu command to its new column: names,
// values (R for z, Fisher z, ranks and the trend line), missing values,
// the walk over marked columns, its progress with Stop, capacity and the
// interpolation dialog.

#include "builtin_fixture.h"

#include "app/column_transforms.h"
#include "numeric/random_source.h"
#include "numeric/stopped_run_note.h"
#include "support/budget_scope.h"
#include "support/progress_watch.h"

namespace {

constexpr double M = kMissingValue;

class TransformTest : public BuiltinTest {
protected:
    std::string Name(long c) { return store.GetColumnName(c) ? store.GetColumnName(c) : ""; }
    Series Values(long c)
    {
        Series v;
        store.GetColumn(v, c, 1, 1, -1, 0);
        return v;
    }
    // Runs command on one column x and returns the single new column.
    Series RunOn(int command, const Series& x, const std::string& expectedName)
    {
        store.Clear();
        Put(1, "x", x);
        Mark({1});
        EXPECT_TRUE(commands->Run(command));
        EXPECT_EQ(store.GetNumColumns(), 2) << command;
        EXPECT_EQ(Name(2), expectedName) << command;
        return Values(2);
    }
};

TEST_F(TransformTest, ResultsMatchRAndTheDefinitions)
{
    struct Case {
        int command;
        Series input;
        const char* name;
        Series expected;
    };
    const Case cases[] = {
        {11286, ref["columnB"], "Z(x)", ref["zB"]},
        {11286, ref["columnC"], "Z(x)", ref["zC"]},
        {11226, ref["columnE"], "FZ(x)", ref["fisherE"]},
        {11433, ref["columnA"], "Rank(x)", ref["rankA"]},
        {11247, {0, 0.5, M, -1.2}, "IFZ(x)", {0, std::tanh(0.5), M, std::tanh(-1.2)}},
        // The last element of a return is missing, so the column reads back one shorter.
        {11371, {1, 4, 9}, "A(x)", {3, 5}},
        {11355, {2, 3, M, 4, 6}, "A(x)", {0.5, M, M, 0.5}},
        {11356, {1, std::exp(1.0), std::exp(3.0)}, "A(x)", {1, 2}},
        {11159, {0, 7, 14}, "I7(x)", {1, 5, 7}},
        {11157, {-1, M, 0, 2}, "DI(x)", {0, M, 0, 1}},
        {11162, {3, M, 1, 2}, "SU(x)", {1, 2, 3}},  // the missing code sorts last
        {11161, {3, M, 1, 2}, "SD(x)", {M, 3, 2, 1}},
        {11373, {2, 4, 8}, "x_1g2", {3, 6}},
        {11374, {2, 4, 8, 16}, "x_2g2", {4.5, 9}},
        {11475, {1, 2}, "(x)+1", {M, 1, 2}},
        {11476, {1, 2, 3}, "(x)+1", {2, 3}},
        // The workspace's 50th percentile of 1..5 is 4: a boundary value goes
        // to the lower group in the "<=" family, to the upper one in the "<" family.
        {11438, {1, 2, 3, 4, 5}, "Split2(x)", {0, 0, 0, 0, 1}},
        {11456, {1, 2, 3, 4, 5}, "Split2(x)", {0, 0, 0, 1, 1}},
        {11454, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "I11(x)", {}},
        {11472, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Centil_K5(x)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Series out = RunOn(c.command, c.input, c.name);
        if (!c.expected.empty())
            ExpectSeries(out, c.expected, 1e-9);
        else
            EXPECT_EQ(out.size(), c.input.size());
    }
}

// Values near the largest double (and near the smallest) have an SD that
// fits in a double though their squares do not: the z column is there and
// holds the z-scores of the same data in ordinary units.
TEST_F(TransformTest, ZOfValuesNearTheEndsOfTheDoublesAddsItsColumn)
{
    const Series huge = {1.7e308, -1.7e308, 1.2e308, 9e307, -5e307, 1.79e308, 3e307, -1.1e308};
    for (int k : {-1000, 1000}) {
        Series data(huge), ordinary(huge);
        for (std::size_t i = 0; i < huge.size(); ++i) {
            if (k > 0)
                data[i] = std::ldexp(huge[i], -2000);  // near 1e-294
            ordinary[i] = std::ldexp(data[i], k);
        }
        const Series z = RunOn(11286, data, "Z(x)");
        ExpectSeries(z, RunOn(11286, ordinary, "Z(x)"), 1e-14);
    }
}

TEST_F(TransformTest, WindowPeakAndClassFamiliesAddTheirColumns)
{
    Series wave(300);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin(0.3 * i) + 3 * (i % 37 == 0);
    EXPECT_EQ(RunOn(11155, wave, "D(x)").size(), wave.size() - 6);
    EXPECT_EQ(RunOn(11156, {0, 50, 100}, "I100(x)"), (Series{1, 51, 100}));
    EXPECT_EQ(RunOn(11464, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "Split11(x)").size(), 12u);
    EXPECT_EQ(RunOn(11387, Series(12, 1.0), "x_10g2"), Series(2, 1.0));

    store.Clear();
    Put(1, "x", wave);
    Mark({1});
    ASSERT_TRUE(commands->Run(11368));
    EXPECT_EQ(Name(2), "R(1,0)");
    EXPECT_EQ(Name(3), "HR-Time");
    EXPECT_EQ(Name(4), "HR-Time_64_64");
    EXPECT_NE(report.Text().find("x\r\n<br>"), std::string::npos);
}

TEST_F(TransformTest, RandomFamiliesKeepTheValues)
{
    const Series x = ref["columnB"];
    for (int command : {11160, 11414, 11392}) {
        SCOPED_TRACE(command);
        const char* name = command == 11160 ? "MIX(x)" : command == 11414 ? "B(x)" : "SUR(x)";
        Series out = RunOn(command, x, name);
        ASSERT_EQ(out.size(), x.size());
        if (command == 11160) {
            Series a = out, b = x;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b);
        }
        if (command == 11414)
            for (double v : out)
                EXPECT_NE(std::find(x.begin(), x.end(), v), x.end());
    }
    // The surrogate fills a gap with the last valid value and says so.
    Series gappy = x;
    gappy[5] = M;
    RunOn(11392, gappy, "SUR(x)");
    EXPECT_NE(report.Text().find("Missing data was recoded with last valid data point."), std::string::npos);
    // Fewer than 11 values give no column, and the reason.
    store.Clear();
    Put(1, "x", {1, 2, 3});
    Mark({1});
    platform::harness::ScriptedAsker asker;
    commands->Run(11392);
    EXPECT_EQ(store.GetNumColumns(), 1);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: marked column x (at least 11 values). Sorry.");
}

// A wavy series with noise of n values, one in 97 missing.
Series Wave(std::size_t n, double phase)
{
    Series x(n);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(phase * 1000);
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        x[i] = i % 97 == 40 ? M
                            : std::sin(0.01 * static_cast<double>(i) + phase) +
                                  static_cast<double>(state >> 8) / 16777216.0;
    }
    return x;
}

// A long walk shows one bar with Stop over the marked columns. Stop pressed
// as the bar passes 40 % (in the second of three columns) keeps the columns
// done: a transform that asks within a column leaves the second one out
// whole, one that is asked only between columns finishes it. The columns
// kept hold what a run on that column alone gives, and the report says how
// many columns were done, under the command's own title where it has one
// but no menu item, else under the menu's.
TEST_F(TransformTest, StopKeepsTheColumnsDoneAndSaysHowMany)
{
    const struct {
        int command;
        std::size_t length;
        long kept;
        long perColumn;  // new columns of each column done
        const char* heading;
    } cases[] = {
        {11160, 40000, 1, 1, "Data Transformations"},     // random order: asked within each of its sorts
        {11392, 400000, 1, 1, "Data Transformations"},    // surrogate: asked between its two transforms
        {11155, 20000, 1, 1, "Distribution D"},           // distribution D: asked as it goes through the windows
        {11387, 300000, 1, 1, "Data Transformations"},    // 10-fold smoothing: asked before each pass
        {11368, 200000, 1, 3, "Peak Series"},             // peak series: asked between the searches' passes
        {11433, 900000, 2, 1, "Data Transformations"},    // ranks: asked between columns
        {11471, 1000000, 2, 1, "Data Transformations"},   // 40 intervals: asked between columns
        {11472, 1000000, 2, 1, "Centile Classes"},        // centile classes: asked between columns
    };
    // The same draws for the stopped run and the run on the kept columns.
    auto seed = [] {
        gSeedRandomPending = 0;
        SeedRandom(11);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        store.Clear();
        report.NewReport();
        for (long k = 1; k <= 3; ++k)
            Put(k, "x" + std::to_string(k), Wave(c.length, static_cast<double>(k)));
        Mark({1, 2, 3});
        seed();
        {
            ProgressWatch watch;
            watch.PressStopAt(40);
            ASSERT_TRUE(commands->Run(c.command));
            EXPECT_EQ(watch.Seen().made, 1);
        }
        const long added = c.kept * c.perColumn;
        ASSERT_EQ(store.GetNumColumns(), 3 + added);
        const std::size_t note = report.Text().find(StoppedRunText(c.kept, 3, "columns"));
        ASSERT_NE(note, std::string::npos);
        const std::size_t heading = report.Text().rfind("<h1>", note);
        ASSERT_NE(heading, std::string::npos);
        EXPECT_EQ(report.Text().substr(heading, report.Text().find("</h1>", heading) - heading),
                  std::string("<h1>") + c.heading);
        if (c.command != 11368)
            EXPECT_TRUE(work.gMainInput.empty() && work.gMainResult.empty());
        std::vector<Series> kept;
        for (long k = 1; k <= added; ++k)
            kept.push_back(Values(3 + k));

        store.Clear();
        for (long k = 1; k <= c.kept; ++k)
            Put(k, "x" + std::to_string(k), Wave(c.length, static_cast<double>(k)));
        for (long k = 1; k <= c.kept; ++k)
            store.SetMarked(k, true);
        seed();
        ASSERT_TRUE(commands->Run(c.command));
        ASSERT_EQ(store.GetNumColumns(), c.kept + added);
        for (long k = 1; k <= added; ++k)
            EXPECT_EQ(Values(c.kept + k), kept[static_cast<std::size_t>(k - 1)]) << k;
    }
}

// A Stop that lands in the last column's work, which asks no poll (the
// ranks' sorts), ends the walk as a Stop between columns does: its note
// says that every column was done and the run did not finish. A walk
// broken off by a refused column was not stopped and says nothing of a
// stop (EveryTransformAsksTheBudgetBeforeItAddsAColumn).
TEST_F(TransformTest, StopInTheLastColumnsWorkIsNoted)
{
    for (long k = 1; k <= 3; ++k)
        Put(k, "x" + std::to_string(k), Wave(1000000, static_cast<double>(k)));
    Mark({1, 2, 3});
    {
        ProgressWatch watch;
        watch.PostStopAt(66);  // the bar as the third column starts
        ASSERT_TRUE(commands->Run(11433));
        EXPECT_EQ(watch.Seen().made, 1);
    }
    EXPECT_EQ(store.GetNumColumns(), 6);
    EXPECT_NE(report.Text().find(StoppedRunText(3, 3, "columns")), std::string::npos) << report.Text();
}

// A walk too short to need a Stop shows no dialog, and says nothing of one.
TEST_F(TransformTest, ShortWalkShowsNoProgress)
{
    for (long k = 1; k <= 3; ++k)
        Put(k, "x" + std::to_string(k), Wave(1000, static_cast<double>(k)));
    Mark({1, 2, 3});
    ProgressWatch watch;
    ASSERT_TRUE(commands->Run(11286));
    ASSERT_TRUE(commands->Run(11160));
    EXPECT_EQ(watch.Seen().made, 0);
    EXPECT_EQ(store.GetNumColumns(), 9);
    EXPECT_EQ(report.Text().find(kStoppedRunNoteStart), std::string::npos);
}

TEST_F(TransformTest, TrendAdjustmentMatchesR)
{
    Put(1, "B", ref["columnB"]);
    Put(2, "S", {2, 4, 6, 8});
    Mark({1, 2});
    ASSERT_TRUE(commands->Run(11284));
    EXPECT_EQ(Name(3), "TA(B)");
    EXPECT_EQ(Name(4), "TA(S)");
    ExpectSeries(Values(3), ref["trendAdjustedB"], 1e-9);
    ExpectSeries(Values(4), {2, 2, 2, 2});
    const Rows rows = TableRows();
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Variable", "a", "b", "r", "N", "p-1-tailed"}));
    const auto b = Row(rows, "B");
    ExpectCell(b[1], ref["trendLineB"][0]);
    ExpectCell(b[2], ref["trendLineB"][1]);
    ExpectCell(b[3], ref["trendB"][0]);
    EXPECT_EQ(b[4], "24");
    EXPECT_NEAR(Number(b[5]), ref["trendB"][2], 1e-6);
    EXPECT_EQ(Row(rows, "S"), (std::vector<std::string>{"S", "2.000000", "0.000000", "1.000000", "4", "0.000000"}));
}

TEST_F(TransformTest, WalkVisitsMarkedColumnsInOrderAndMarksNothingNew)
{
    Put(1, "a", {1, 2, 3});
    Put(2, "b", {M, 5, 9});
    Put(3, "c", {4, 4, 5, 1});
    Mark({3, 1, 2});
    ASSERT_TRUE(commands->Run(11286));
    EXPECT_EQ(Name(4), "Z(a)");
    EXPECT_EQ(Name(5), "Z(b)");
    EXPECT_EQ(Name(6), "Z(c)");
    EXPECT_TRUE(IsMissing(Values(5)[0]));
    EXPECT_EQ(Values(5)[1], -1);  // the SD of two values divides by N
    EXPECT_EQ(store.CountMarkedColumns(), 3);
    EXPECT_TRUE(work.gMainInput.empty());

    // Echo of the sort template, then the result stays in the input vector.
    std::string script;
    commands->Context().echoAsScript = [] { return true; };
    commands->Context().appendToScript = [&script](const std::string& t) { script += t; };
    Mark({3});
    commands->Run(11162);
    EXPECT_EQ(script, "Sort\r\n??  Dataset Number (input)\r\n??  Option 1: up; Option 2: down; Option 3: random\r\n");
    EXPECT_EQ(work.gMainInput, (Series{1, 4, 4, 5}));
}

// Every command with a script template echoes it whole: the templates live
// as long as the command table, not only while the table is built.
TEST_F(TransformTest, EachTemplateIsEchoedWhole)
{
    std::string script;
    commands->Context().echoAsScript = [] { return true; };
    commands->Context().appendToScript = [&script](const std::string& t) { script += t; };
    const struct {
        int command;
        const char* echo;
    } cases[] = {
        {11157, "Dichotomize\r\n??  Dataset Number (input)\r\n"
                "??  threshold (values > threshold are recoded to 1 else to 0)\r\n"},
        {11159, "Interval\r\n??  Dataset Number (input)\r\n??  number of intervalls or cases\r\n"
                "0  Intervals: 0 or cases 1\r\n"},
        {11155, "Distribution D\r\n??  Dataset Number (input)\r\n??  Dataset Number (output)\r\n"
                "??  width of window\r\n??  width of sclae (-1: automatic)\r\n"},
        {11160, "Sort\r\n??  Dataset Number (input)\r\n??  Option 1: up; Option 2: down; Option 3: random\r\n"},
    };
    for (const auto& c : cases) {
        store.Clear();
        Put(1, "x", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
        Mark({1});
        script.clear();
        ASSERT_TRUE(commands->Run(c.command));
        EXPECT_EQ(script, c.echo) << c.command;
        EXPECT_EQ(store.GetNumColumns(), 2) << c.command;
    }
}

TEST_F(TransformTest, CaseSelectionTakesAndFillsTheSelectedRows)
{
    Put(1, "x", {1, 100, 3, 100, 5});
    store.SetCaseSelection({1, 0, 1, 0, 1});
    store.SetSelectionActive(1);
    Mark({1});
    ASSERT_TRUE(commands->Run(11162));  // ascending sort of 1, 3, 5
    store.SetSelectionActive(0);
    const long result = store.GetNumColumns();
    EXPECT_EQ(Name(result), "SU(x)");
    const Series v = Values(result);
    ASSERT_GE(v.size(), 5u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[4], 5);
    EXPECT_TRUE(IsMissing(v[1]) && IsMissing(v[3]));
}

TEST_F(TransformTest, TooManyColumnsIsRefusedBeforeStarting)
{
    for (long c = 1; c <= kMaxDataColumns - 1; ++c)
        store.SetCell(0, c - 1, static_cast<double>(c));
    Mark({1, 2});
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    ASSERT_TRUE(commands->Run(11286));
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Too many columns. Sorry.");
    EXPECT_EQ(store.GetNumColumns(), kMaxDataColumns - 1);
    Mark({1});
    ASSERT_TRUE(commands->Run(11286));
    EXPECT_EQ(store.GetNumColumns(), kMaxDataColumns);
}

TEST_F(TransformTest, Interpolation)
{
    Series x{1, 2, 3, 4, M, 6, 7, 8, 9, 10};
    Put(1, "x", x);
    Put(2, "y", {0, 1, 4, 9, 16, 25, 36});
    Put(3, "short", {1, 2, 3, 4, 5});
    Mark({1});
    ASSERT_TRUE(commands->Run(11348));
    EXPECT_EQ(Name(4), "I(1:1)");
    const Series filled = Values(4);
    ASSERT_EQ(filled.size(), 10u);
    EXPECT_NEAR(filled[4], 5, 0.02);
    EXPECT_EQ(filled[9], 10);

    // Five values are too few for the spline: no column, and the reason.
    {
        platform::harness::ScriptedAsker asker;
        Mark({3});
        commands->Run(11348);
        EXPECT_EQ(store.GetNumColumns(), 4);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text,
                  "Invalid setting: marked column short (at least 6 values, 2 of them valid). Sorry.");
    }

    {
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        Mark({1, 2, 3});
        commands->Run(11193);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Too many columns selected!");
    }
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);  // the right column (y) is x
    Mark({1, 2});
    ASSERT_TRUE(commands->Run(11193));
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].caption, "Question");
    EXPECT_EQ(Name(5), "I(10/0)");
    // x runs over 0..36 in steps of 0.1 through the pairs (y, x).
    EXPECT_NEAR(static_cast<double>(Values(5).size()), 361, 1);
}

}  // namespace

TEST_F(TransformTest, EveryTransformAsksTheBudgetBeforeItAddsAColumn)
{
    Series wave(300);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.5 + 0.4 * std::sin(0.3 * static_cast<double>(i)) + 0.09 * (i % 37 == 0);  // within (0, 1)
    const auto fill = [&] {
        store.Clear();
        Put(1, "x", wave);
        Put(2, "y", wave);
        Mark({1, 2});
    };
    std::vector<int> commandIds = ColumnTransforms::CommandIds();
    commandIds.push_back(11368);  // peak series: three columns for each marked one
    for (int command : commandIds) {
        SCOPED_TRACE(command);
        fill();
        {
            platform::harness::ScriptedAsker asker;
            ASSERT_TRUE(commands->Run(command));
            ASSERT_GT(store.GetNumColumns(), 2);  // with room, the command adds columns
        }
        fill();
        platform::harness::ScriptedAsker asker;
        const std::uint64_t held = store.CellsHeld();
        const std::size_t before = report.Text().size();
        {
            BudgetScope budget(BudgetScope::BytesFor(held));
            ASSERT_TRUE(commands->Run(command));
        }
        EXPECT_EQ(report.Text().find(kStoppedRunNoteStart, before), std::string::npos) << report.Text().substr(before);
        // Said once, though two columns are marked, and nothing added.
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Not enough memory. Sorry.");
        EXPECT_EQ(store.GetNumColumns(), 2);
        EXPECT_EQ(store.CellsHeld(), held);
    }
}
