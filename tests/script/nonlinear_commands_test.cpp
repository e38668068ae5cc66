// The script's entropy, dynamic-complexity, spectral, recurrence and
// mutual-information commands on sheet columns: new columns and run text
// against the R reference (data/make_nonlinear_reference.R) or against the
// kernels the dialogs call, and the settings the commands refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/reference_pace.h"
#include "support/test_support.h"

namespace {

// Each line holds a name and its values, separated by white space; "NA" becomes the missing value,
// and a name that occurs again has its values appended. A file that can't be opened gives an empty
// map, which SetUp catches.
std::map<std::string, Series> ReadNonlinearReference()
{
    std::map<std::string, Series> ref;
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/nonlinear_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        while (words >> word)
            ref[name].push_back(word == "NA" ? kMissingValue : std::stod(word));
    }
    return ref;
}

// Reads the first three values without a check, so the series needs at least three and the format
// exactly three conversions for double.
std::string Fields(const char* format, const Series& v)
{
    char text[256];
    std::snprintf(text, sizeof text, format, v[0], v[1], v[2]);
    return text;
}

// Fixture that runs scripts against the global sheet and the global script data sets. Because both
// outlive a test, SetUp empties them; a test then adds its columns, passes the script lines to Run
// and looks at the returned run text, the sheet and the data sets.
class NonlinearCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SheetColumnStore().Clear();
        // Only the data sets are emptied here. The scratch series keep what an earlier run left,
        // so a test that relies on an empty one has to clear it.
        for (Series& s : gScriptDataSets)
            s.clear();
        ref = ReadNonlinearReference();
        // Without this check a missing reference file would go on as empty series, since ref[name]
        // creates an entry for an unknown name.
        ASSERT_FALSE(ref.empty());
    }
    void TearDown() override { SheetColumnStore().Clear(); }

    // Runs the lines as one script and returns the text file written under the run's id. The file
    // is in Windows-1252; it is converted so that umlauts match the UTF-8 literals of the tests.
    std::string Run(const std::vector<std::string>& lines)
    {
        ScriptServices services;
        services.report = &report;
        ScriptRun run(ScriptCommands(), lines, services);
        run.Run();
        return Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
    }

    void AddColumn(const Series& values, const char* name) { SheetColumnStore().AddColumn(values, name, 0); }
    Series Column(long c)
    {
        Series s;
        SheetColumnStore().GetColumn(s, c, 1, 1, -1, 0);
        return s;
    }
    std::string Name(long c) { return SheetColumnStore().GetColumnName(c); }
    long Columns() { return SheetColumnStore().GetNumColumns(); }

    // The size check comes first because the loop indexes both series by the length of the
    // expected one.
    static void ExpectSeriesNear(const Series& got, const Series& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << "at " << i;
    }

    // The runs get a pointer to this report, so it is a member that outlives each of them.
    TOutput report;
    std::map<std::string, Series> ref;
};

// Both columns hold the same data, so one reference serves for both. The range 1 to 2 after
// STARTEND has to give one result column for each source, in their order.
TEST_F(NonlinearCommandsTest, PermutationEntropyOfLogReturnsPerWindow)
{
    AddColumn(ref["x"], "x");
    AddColumn(ref["x"], "y");
    const std::string text = Run({"HPermutationGleitfenster", "STARTEND", "1", "2", "3", "10", "0", ""});
    ASSERT_EQ(Columns(), 4);
    EXPECT_EQ(Name(3), "P1");
    EXPECT_EQ(Name(4), "P2");
    ExpectSeriesNear(Column(3), ref["perm_windows"]);
    ExpectSeriesNear(Column(4), ref["perm_windows"]);
    // The summaries of all columns stand side by side on one line, so the group is expected twice
    // before the line break.
    const std::string group = "blatt" + Fields("\t%0.6f\t%0.6f\t%0.6f\t", ref["perm_summary"]);
    EXPECT_NE(text.find(group + group + "\r\n"), std::string::npos) << text;
    // The command must not leave its working data in these data sets.
    EXPECT_TRUE(ScriptDataSet(1).empty() && ScriptDataSet(3).empty());
}

TEST_F(NonlinearCommandsTest, PatternEntropyOfEachTypePerWindow)
{
    AddColumn(ref["x"], "x");
    // The sheet isn't cleared between the types, so each run's column comes one further on: 2, 3
    // and 4. The name stays "G1" because the source is column 1 each time.
    for (int type = 0; type <= 2; ++type) {
        const std::string t = std::to_string(type);
        const std::string text = Run({"TalmoEntropieGleitfenster", "1", "3", "10", "0", t, "0", "0"});
        ASSERT_EQ(Columns(), 2 + type);
        EXPECT_EQ(Name(2 + type), "G1");
        ExpectSeriesNear(Column(2 + type), ref["pattern_windows_" + t]);
        const std::string group = "blatt" + Fields("\t%0.6f\t%0.6f\t%0.6f\t", ref["pattern_summary_" + t]);
        EXPECT_NE(text.find(group + "\r\n"), std::string::npos) << text;
    }
}

TEST_F(NonlinearCommandsTest, ShuffledPatternRunsAreReplacedByTheirRowMean)
{
    AddColumn(ref["x"], "x");
    AddColumn(ref["x"], "kept");
    // The last line asks for three runs. The second column isn't a source; it is there to show
    // that removing the runs' own columns leaves the others alone.
    Run({"TalmoEntropieGleitfenster", "1", "3", "10", "0", "1", "1", "3"});
    // Three shuffled "G1" columns became one column of their row means.
    ASSERT_EQ(Columns(), 3);
    EXPECT_EQ(Name(2), "kept");
    // The name carries the settings 3, 10, 0 and 1 from the script.
    EXPECT_EQ(Name(3), "AM_3_10_0_1");
    // A window of 10 fits n - 9 times into n values, so the row means have nine cells fewer than
    // the source.
    EXPECT_EQ(Column(3).size(), ref["x"].size() - 9);
    ExpectSeriesNear(Column(2), ref["x"]);
}

// A column shorter than the window gives no window in any shuffled run:
// its runs are passed by, not read and shuffled 100,000 times for nothing
// and without a look at Stop; a window beyond the longest series is refused.
TEST_F(NonlinearCommandsTest, PatternRunsPassByAColumnShorterThanTheWindow)
{
    // With 20000 values, a window of 20001 is too long by just one, while still within the allowed
    // range.
    Series values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<double>(i % 7));
    AddColumn(values, "short");
    std::string text;
    // CPU time is measured rather than elapsed time, so waiting for other processes doesn't count.
    // The text is kept for the message of the next check.
    const double cpu = testsupport::QuietCpuOf(
        [&] { text = Run({"TalmoEntropieGleitfenster", "1", "3", "20001", "0", "0", "0", "100000"}); });
    EXPECT_EQ(Columns(), 1) << text;
    EXPECT_LT(cpu, 0.5) << "CPU seconds at the quiet pace";
    // One above the upper limit of 1000000. The window is the fourth line of the script, which the
    // note has to name.
    text = Run({"TalmoEntropieGleitfenster", "1", "3", "1000001", "0", "0", "0", "2"});
    EXPECT_NE(text.find("Line 4: TalmoEntropieGleitfenster: 1000001 is out of range (3..1000000)\r\n"),
              std::string::npos)
        << text;
}

TEST_F(NonlinearCommandsTest, PatternNumbersPerRowWithTiesGapsAndMissingValues)
{
    AddColumn(ref["pn_a"], "a");
    AddColumn(ref["pn_b"], "b");
    AddColumn(ref["pn_c"], "c");
    // The ten lines after the name are column numbers, with 0 for an unused place.
    std::string text = Run({"BildePermutNummer", "1", "2", "3", "0", "0", "0", "0", "0", "0", "0"});
    ASSERT_EQ(Columns(), 4);
    EXPECT_EQ(Name(4), "P");
    // The scratch series is compared because it still has every row; the sheet's column is cut
    // after its last valid cell.
    ExpectSeriesNear(gScriptScratchC, ref["pn_abc"]);
    EXPECT_EQ(Column(4).size(), 5u);  // the sheet keeps no missing values at a column's end
    // The 0 between 1 and 3 leaves out a place, and the pattern is formed from the columns on both
    // sides of it.
    Run({"BildePermutNummer", "1", "0", "3", "0", "0", "0", "0", "0", "0", "0"});
    ExpectSeriesNear(gScriptScratchC, ref["pn_gap"]);
    // Counted after two successful runs, so that any column added by the next one shows. The
    // scratch series is emptied too, or the result of the run before would still be in it.
    const long before = Columns();
    // A single column forms no pattern: only the echo line.
    gScriptScratchC.clear();
    text = Run({"BildePermutNummer", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(Columns(), before);
    EXPECT_TRUE(gScriptScratchC.empty());
    EXPECT_NE(text.find("BildePermutNummer\r\n"), std::string::npos);
}

TEST_F(NonlinearCommandsTest, FiveStrongestPeriodsOfASineSum)
{
    AddColumn(ref["sines"], "s");
    // Ten values are too few for this analysis, so the second command has to write five dashes in
    // place of periods.
    AddColumn(Series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "short");
    const std::string text = Run({"FFT", "1", "FFT", "2"});
    const Series& t = ref["five_periods"];
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "FFT, die fünf bedeutendsten Periodenlängen\r\nT = %.3f\r\nT = %.3f\r\nT = %.3f\r\nT = %.3f\r\n"
                  "T = %.3f\r\n\r\n",
                  t[0], t[1], t[2], t[3], t[4]);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find("Periodenlängen\r\nT = -\r\nT = -\r\nT = -\r\nT = -\r\nT = -\r\n\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(Name(3), "FFT");
    EXPECT_EQ(Name(4), "T");
    EXPECT_EQ(Column(3).size(), 128u);
    ASSERT_EQ(Column(4).size(), 129u);
    // The periods belong to a length of 256: cell 8 holds 256 / 8 = 32.
    EXPECT_DOUBLE_EQ(Column(4)[0], 256);
    EXPECT_DOUBLE_EQ(Column(4)[8], 32);
}

TEST_F(NonlinearCommandsTest, MovingWindowMeasuresOfColumnsAndDataSets)
{
    Series a, b;
    // Whole-number formulas give the same irregular series on every machine, without a random
    // generator.
    for (int i = 0; i < 50; ++i) {
        a.push_back((i * 37) % 11);
        b.push_back((i * 13) % 7 + 0.5 * i);
    }
    AddColumn(a, "a");
    AddColumn(b, "b");
    // ALL takes the two columns present at the start, giving columns 3 and 4; the second command
    // adds column 5.
    const std::string text = Run({"Verteilung-D", "ALL", "7", "-1", "Fluktuation-F", "1", "7", "2.9"});
    ASSERT_EQ(Columns(), 5);
    Series want;
    TDataVerwaltenNew::DistributionD(a, want, 7, -1);
    // 50 values have 50 - 7 + 1 = 44 windows of 7.
    EXPECT_EQ(want.size(), 44u);
    EXPECT_EQ(Column(3), want);
    TDataVerwaltenNew::DistributionD(b, want, 7, -1);
    EXPECT_EQ(Column(4), want);
    // The script says 2.9 but the kernel is called with 2: the command drops the fraction.
    TDataVerwaltenNew::FluctuationF(a, want, 7, 2);
    EXPECT_EQ(Name(5), "F1");
    EXPECT_EQ(Column(5), want);
    EXPECT_NE(text.find("Verteilung D - Spalte 1\r\nVerteilung D - Spalte 2\r\nFluktuation F - Spalte 1\r\n"),
              std::string::npos)
        << text;

    // Dynamic complexity from data set 1 into itself; F only into a later data set.
    Series series;
    for (int i = 0; i < 100; ++i)
        series.push_back(std::sin(i * 0.7) * 10 + i % 3);
    ScriptDataSet(1) = series;
    // A marker that must survive: the second command below goes from data set 3 back to 2, which
    // is not a later one.
    ScriptDataSet(2) = {1, 2, 3};
    // Source and target are both data set 1, so the result must be computed in full before the
    // source is overwritten.
    Run({"Dynamische Komplexität", "1", "1", "7", "-1", "Fluktuation F", "3", "2", "7", "1"});
    Series d, f, dc;
    // For -1 the command is expected to use the range of the whole series, maximum minus minimum,
    // in both D and F.
    const StatRecord r = TDataVerwaltenNew::Describe(series, -1, -1, 0, 0.0);
    TDataVerwaltenNew::DistributionD(series, d, 7, r.maxX - r.minX);
    TDataVerwaltenNew::FluctuationF(series, f, 7, r.maxX - r.minX);
    TDataVerwaltenNew::Multiply(d, f, dc);
    // The two factors stay in data sets 6 and 7; their product, the dynamic complexity, replaces
    // the source with 100 - 7 + 1 = 94 values.
    EXPECT_EQ(ScriptDataSet(6), d);
    EXPECT_EQ(ScriptDataSet(7), f);
    EXPECT_EQ(ScriptDataSet(1), dc);
    EXPECT_EQ(dc.size(), 94u);
    EXPECT_EQ(ScriptDataSet(2), (Series{1, 2, 3}));
}

TEST_F(NonlinearCommandsTest, RecurrenceMeasuresAndBestDelay)
{
    Series values, shortSeries;
    for (int i = 0; i < 200; ++i)
        values.push_back(std::sin(i * 0.31) + 0.3 * std::sin(i * 1.7));
    for (int i = 0; i < 20; ++i)
        shortSeries.push_back(i % 5);
    AddColumn(values, "v");
    AddColumn(shortSeries, "short");
    AddColumn(Series(shortSeries.begin(), shortSeries.begin() + 15), "fifteen");
    // The three commands run as one script: a series long enough for the measures, one of 20
    // values that is too short, and the delay search on 15 values.
    const std::string text = Run({"Recurrence-Plot Kennwerte", "1", "1", "-1", "1", "2", "3", "0.05",
                                  "Recurrence-Plot Kennwerte", "2", "1", "-1", "1", "1", "3", "0.05",
                                  "MutualInformation", "3", "80", "0"});
    Series copy = values;
    double m[9], radius = 0;
    TDataVerwaltenNew::RecurrenceQuantification(copy, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], radius, 1,
                                                2, 3, 0.05, 1, 0, nullptr);
    char expected[512];
    // %0.4g keeps four significant digits, so the command and the direct call are compared to that
    // precision.
    std::snprintf(expected, sizeof expected,
                  "Recurrence-Plot Kennwerte\r\nRR = %0.4g\r\nDET = %0.4g\r\nLAM = %0.4g\r\nRATIO = %0.4g\r\n"
                  "L = %0.4g\r\nL(max) = %0.4g\r\nTT = %0.4g\r\nV(max) = %0.4g\r\nENTR = %0.4g\r\n\r\n",
                  m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Guards against a match in which both sides merely report nothing.
    EXPECT_GT(m[0], 0);
    EXPECT_NE(text.find("RR = not computable\r\nDET = not computable\r\n"), std::string::npos) << text;
    // The search must still run and answer after the command before it could compute nothing.
    EXPECT_NE(text.find("ENTR = not computable\r\n\r\n\r\nBest tau = 1\r\n"), std::string::npos) << text;
}

TEST_F(NonlinearCommandsTest, SubsamplesOfAConstantColumnHaveNoEntropy)
{
    // Equal values carry no information, so the first two numbers are 0; the third is the count of
    // valid cells.
    AddColumn(Series(9, 4.0), "c");
    const std::string text = Run({"ShannonSpezialDiss", "1"});
    EXPECT_NE(text.find("0.0000\t0.0000\t9\r\n"), std::string::npos) << text;
    EXPECT_EQ(ScriptDataSet(2).size(), 6u);
    EXPECT_EQ(ScriptDataSet(3).size(), 100u);

    // Distinct values: every subsample has H = Hmax, the missing cell is not counted.
    AddColumn({5, 1, 8, 3, kMissingValue, 9, 2, 7, 4, 6}, "d");
    const std::string distinct = Run({"ShannonSpezialDiss", "2"});
    EXPECT_NE(distinct.find("1.0000\t0.0000\t9\r\n"), std::string::npos) << distinct;
}

// The spectrum estimate goes from the source data set into a later one; other
// pairs write only the echo line and leave every data set as it was.
TEST_F(NonlinearCommandsTest, SpectrumEstimateFillsTheTargetDataSet)
{
    const Series x = {1, 2, 4, 3, 5, 6, 5, 7, 9, 8, 6, 4, 5, 3, 2, 4};
    Series expected;
    TDataVerwaltenNew::AutocorrelationSpectrum(x, expected);
    // An empty expectation would match an untouched target, and the comparisons below would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    // The first element names std::pair so that the brace list has a type; the other takes it
    // over.
    for (const auto& [source, target] : {std::pair{"1", "2"}, {"3", "5"}}) {
        // Emptied for every pair, so that a result of the previous one can't pass for the new one.
        for (Series& s : gScriptDataSets)
            s.clear();
        ScriptDataSet(std::stoi(source)) = x;
        const std::string text = Run({"Spektralanalyse", source, target});
        EXPECT_NE(text.find("Spektralanalyse\r\n"), std::string::npos) << text;
        EXPECT_EQ(ScriptDataSet(std::stoi(target)), expected) << source << "->" << target;
    }
    // Backwards, onto itself, to 6 and from 0. Data set 6 exists, as other commands write to it,
    // but it is no valid target here.
    for (const auto& [source, target] : {std::pair{"2", "1"}, {"1", "1"}, {"1", "6"}, {"0", "2"}}) {
        for (Series& s : gScriptDataSets)
            s.clear();
        ScriptDataSet(1) = x;
        // A value that no spectrum of x would leave in place, so any write to data set 2 shows.
        ScriptDataSet(2) = {7};
        Run({"Spektralanalyse", source, target});
        EXPECT_EQ(ScriptDataSet(1), x) << source << "->" << target;
        EXPECT_EQ(ScriptDataSet(2), Series{7}) << source << "->" << target;
    }
}

// Settings that would compute nothing sensible are refused with a note on
// their line and add no column.
TEST_F(NonlinearCommandsTest, RefusedSettings)
{
    AddColumn(ref["x"], "x");
    const struct {
        std::vector<std::string> script;
        const char* note;
    } cases[] = {
        {{"HPermutationGleitfenster", "1", "11", "20", "0", ""}, "Line 3: HPermutationGleitfenster: 11 is out of range"},
        {{"HPermutationGleitfenster", "1", "4", "3", "0", ""}, "Line 4: HPermutationGleitfenster: 3 is out of range"},
        {{"HPermutationGleitfenster", "1", "3", "10", "17", ""}, "Line 5: HPermutationGleitfenster: 17 is out"},
        {{"HPermutationGleitfenster", "0", "3", "10", "0", ""}, "Line 2: HPermutationGleitfenster: 0 is out"},
        {{"TalmoEntropieGleitfenster", "1", "3", "10", "0", "3", "0", "1"}, "Line 6: TalmoEntropieGleitfenster: 3"},
        {{"TalmoEntropieGleitfenster", "1", "3", "10", "0", "0", "0", "-1"}, "Line 8: TalmoEntropieGleitfenster: -1"},
        {{"Verteilung-D", "1", "1", "-1"}, "Line 3: Verteilung-D: 1 is out of range"},
        {{"Fluktuation-F", "1", "0", "1"}, "Line 3: Fluktuation-F: 0 is out of range"},
        {{"Recurrence-Plot Kennwerte", "1", "1", "-1", "0", "1", "3", "0.05"}, "Line 5: Recurrence-Plot Kennwerte: 0"},
        {{"Recurrence-Plot Kennwerte", "1", "1", "-1", "1", "1", "3", "1.5"}, "Recurrence-Plot Kennwerte: 1.5"},
        {{"MutualInformation", "??  Dateiname", "80", "0"}, "Line 2: MutualInformation: 0 is out of range"},
        {{"MutualInformation", "1", "0", "0"}, "Line 3: MutualInformation: 0 is out of range"},
        {{"FFT", "10000"}, "Line 2: FFT: 10000 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string text = Run(c.script);
        EXPECT_NE(text.find(c.note), std::string::npos) << c.script[0] << "\n" << text;
        // A refused command may echo its name, but no results may follow it.
        EXPECT_EQ(text.find("Recurrence-Plot Kennwerte\r\nRR"), std::string::npos);
        EXPECT_EQ(text.find("Best tau"), std::string::npos);
        // The one column is the source, so a higher count would mean that a refused command still
        // added its result.
        EXPECT_EQ(Columns(), 1) << c.script[0];
    }
}

}  // namespace
