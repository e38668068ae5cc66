// The data-set and column transform commands run from the editor on small
// sheets and data sets, against the edge cases of their rules and the R
// reference values in data/transform_reference.txt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

using TransformTest = ScriptRunTest;

// Compares element by element with an absolute tolerance. The size check comes first because the
// loop indexes both series by the length of the first. A failed ASSERT leaves only this helper, so
// the calling test carries on.
void ExpectNear(const Series& actual, const Series& expected, double tolerance, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

TEST_F(TransformTest, GroupsOfSortedValuesAgreeWithTheReference)
{
    const auto ref = ReadReference("transform_reference.txt");
    ScriptDataSet(1) = {5, 1, 4, 2, 3};
    EXPECT_EQ(RunScript("Intervalle\r\n1\r\n3\r\n1\r\n"), kStart + "Intervalle\r\n" + kEnd);
    // The groups keep the input order: the sorted values 1 and 2 form group 1, and 3, 4 and 5 form
    // group 2, so the input 5, 1, 4, 2, 3 becomes 2, 1, 2, 1, 2. Data set 3 receives the sorted
    // values instead.
    EXPECT_EQ(ScriptDataSet(1), (Series{2, 1, 2, 1, 2}));
    EXPECT_EQ(ScriptDataSet(2), (Series{2, 1, 2, 1, 2}));
    EXPECT_EQ(ScriptDataSet(3), (Series{1, 2, 3, 4, 5}));
    // Ties share a group; the missing code sorts last. Data set 4 is copied in first.
    ScriptDataSet(4) = ReferenceSeries(ref.at("intervalle_in"));
    EXPECT_EQ(RunScript("Intervalle\r\n4\r\n3\r\n1\r\n"), kStart + "Intervalle\r\n" + kEnd);
    EXPECT_EQ(ScriptDataSet(1), ReferenceSeries(ref.at("intervalle_groups")));
    EXPECT_EQ(ScriptDataSet(3), ReferenceSeries(ref.at("intervalle_sorted")));
    // Equal-width classes, and the refusals.
    ScriptDataSet(2) = {0, 5, 10, M};
    // After a refusal the remaining parameters are passed over and the next keyword still runs. A
    // keyword followed by a comment is not recognised: the last line leaves neither an echo nor a
    // refusal.
    EXPECT_EQ(RunScript("Intervalle\r\n2\r\n2\r\n0\r\nIntervalle\r\n1\r\n0\r\n1\r\nIntervalle\r\n6\r\n2\r\n0\r\n"
                        "Intervalle // Kommentar\r\n"),
              kStart + "Intervalle\r\nIntervalle\r\nLine 7: Intervalle: 0 is out of range (1..1000000)\r\n"
                       "Intervalle\r\nLine 10: Intervalle: 6 is out of range (1..5)\r\n" +
                  kEnd);
    // Two classes over 0 to 10 are 5 wide, so 5 opens class 2. The maximum 10 would fall into a
    // third class and is kept in the second; the missing value stays missing.
    EXPECT_EQ(ScriptDataSet(2), (Series{1, 2, 2, M}));
}

TEST_F(TransformTest, DataSetArithmeticFollowsItsAcceptedCombinations)
{
    ScriptDataSet(1) = {1, 2, 3};
    ScriptDataSet(3) = {M, 4, M};
    ScriptDataSet(6) = {-1, 2};
    // Accepted and refused commands alternate on the same data sets, so the final values also show
    // that a refused command changed nothing. The order matters: data set 2 is the square of data
    // set 1 before it is transformed, and data set 1 is dichotomised last.
    const std::string script =
        "Multiplizieren\r\n1\r\n1\r\n2\r\n"
        "Multiplizieren\r\n1\r\n2\r\n1\r\n"
        "Ersetze\r\n3\r\n3\r\n3\r\n9999.991111\r\n0\r\n"
        "Ersetze\r\n1\r\n5\r\n1\r\n2\r\n0\r\n"
        "Mix\r\n11\r\n"
        "ABS - Absolutwert\r\n6\r\n"
        "Sortieren\r\n1\r\n4\r\n"
        "Lineartransformation\r\n2\r\n2\r\n1\r\n"
        "Dichotomisieren\r\n1\r\n1.5\r\n";
    EXPECT_EQ(RunScript(script),
              kStart + "Multiplizieren\r\nMultiplizieren\r\nLine 8: Multiplizieren: 1 is out of range (1..5 other "
                       "than the factors)\r\nErsetze\r\nErsetze\r\nLine 17: Ersetze: 1 and 5 is out of range (two "
                       "data sets of 1..4, or the same data set twice)\r\nMix\r\nLine 22: Mix: 11 is out of range "
                       "(1..10)\r\nABS - Absolutwert\r\nSortieren\r\nLine 27: Sortieren: 4 is out of range (1..3)\r\n"
                       "Lineartransformation\r\nDichotomisieren\r\n" +
                  kEnd);
    // Squaring 1, 2, 3 gives 1, 4, 9, and 2x + 1 then gives 3, 9, 19. The second multiplication,
    // whose target is one of its own factors, was refused.
    EXPECT_EQ(ScriptDataSet(2), (Series{3, 9, 19}));
    EXPECT_EQ(ScriptDataSet(3), (Series{0, 4, 0}));
    // Values below 1.5 become 0 and those above become 1. This holds only if data set 1 was still
    // 1, 2, 3 after the refused commands.
    EXPECT_EQ(ScriptDataSet(1), (Series{0, 1, 1}));
    EXPECT_EQ(ScriptDataSet(6), (Series{1, 2}));
}

TEST_F(TransformTest, ZTransformationRunsQuietlyInAFileLoop)
{
    WriteSheet(folder + "/a.dat", {"x"}, {{1}});
    ScriptDataSet(7) = {1, 2, 3};
    // With "Quite" in the loop neither the keywords nor the file leave a line in the output, so
    // only the start and end text remain.
    EXPECT_EQ(RunScript("DoForAll\r\n" + folder + "/a.dat\r\nQuite\r\nZ-Transformation\r\n7\r\n0\r\n0\r\n"),
              kStart + kEnd);
    // The mean is 2 and the standard deviation with n - 1 is 1, which gives -1, 0, 1. Dividing by
    // n would give about 1.22 at the ends.
    EXPECT_EQ(ScriptDataSet(7), (Series{-1, 0, 1}));
}

TEST_F(TransformTest, GeneratedSeriesStayWithinAMillionValues)
{
    ScriptDataSet(5) = {1};
    EXPECT_EQ(RunScript("Sinuskurve erzeugen\r\n5\r\n100\r\n2\r\n50\r\n"), kStart + "Sinuskurve erzeugen\r\n" + kEnd);
    // An end of 50 below the start of 100 is no error: it yields an empty series, which replaces
    // the value stored before.
    EXPECT_TRUE(ScriptDataSet(5).empty());
    RunScript("Sinuskurve erzeugen\r\n5\r\n100\r\n2\r\n1000\r\n");
    EXPECT_NEAR(double(ScriptDataSet(5).size()), 901, 1);
    // The limit follows from the count, end - start + 1: 1000099 - 100 + 1 = 1,000,000. The note
    // quotes the number as the script wrote it, "2e6".
    EXPECT_EQ(RunScript("Sinuskurve erzeugen\r\n5\r\n100\r\n2\r\n2e6\r\n"),
              kStart + "Sinuskurve erzeugen\r\nLine 5: Sinuskurve erzeugen: 2e6 is out of range (at most 1000099 "
                       "(1,000,000 values))\r\n" +
                  kEnd);
}

TEST_F(TransformTest, NaturalSplineAgreesWithTheReferenceAndABadStepIsRefused)
{
    const auto ref = ReadReference("transform_reference.txt");
    ScriptDataSet(1) = ReferenceSeries(ref.at("spline_x"));
    ScriptDataSet(2) = ReferenceSeries(ref.at("spline_y"));
    const std::string tail = "\r\nDatensatz 1: x\r\n0.5\r\n1e30\r\n1e30\r\n0\r\n0\r\n";
    EXPECT_EQ(RunScript("Interpolation" + tail), kStart + "Interpolation\r\n" + kEnd);
    ExpectNear(ScriptDataSet(3), ReferenceSeries(ref.at("spline_values")), 1e-9, "spline");
    // A marker value: the three runs that follow must not touch data set 3, and the last check of
    // the test covers them all.
    ScriptDataSet(3) = {42};
    EXPECT_EQ(RunScript("Interpolation // mit Kommentar" + tail), kStart + kEnd);
    EXPECT_EQ(RunScript("Interpolation\r\nDatensatz 1: x\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"),
              kStart + "Interpolation\r\nLine 3: Interpolation: 0 is out of range (above 0)\r\n" + kEnd);
    // Here the note shows the parsed number in its own format, so 1e-6 in the script reads 1e-06
    // in the message.
    EXPECT_EQ(RunScript("Interpolation\r\nDatensatz 1: x\r\n1e-6\r\n0\r\n0\r\n0\r\n0\r\n"),
              kStart + "Interpolation\r\nLine 3: Interpolation: 1e-06 is out of range (a step giving at most "
                       "1,000,000 values)\r\n" +
                  kEnd);
    EXPECT_EQ(ScriptDataSet(3), (Series{42}));
}

TEST_F(TransformTest, ResampleInterleavesTheColumnsRowByRow)
{
    FillSheet({{1}, {2}, {3}, {41, 42, 43}, {5}, {6}, {71, 72}});
    // Ten column slots follow the keyword; the zeros leave eight of them unused, so only columns 4
    // and 7 are taken.
    EXPECT_EQ(RunScript("Resample\r\n4\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"), kStart + "Resample\r\n" + kEnd);
    // Each row gives its value from column 4 and then from column 7. Column 7 is one value shorter
    // and is filled up with the missing code, which keeps the pairs aligned.
    EXPECT_EQ(ScriptDataSet(1), (Series{41, 71, 42, 72, 43, M}));
}

TEST_F(TransformTest, ColumnTransformsAppendTheirColumns)
{
    FillSheet({{1, 2, 3}, {5, 5}, {0.4, 1, 1.2, 2.6, 3}});
    const std::string script =
        "ZeroMean\r\nALL\r\n"
        "Normiere\r\n2\r\n0\r\n1\r\n"
        "SetzeDatenAt\r\n3\r\n1\r\n"
        "SetzeDatenAt // Kommentar\r\n";
    // 0.4 lies nearer to 0 than to the first bin: it is not counted, and the run says so.
    EXPECT_EQ(RunScript(script), kStart + "SetzeDatenAt: values left out (below half the width): 1\r\n" + kEnd);
    // Three columns from ZeroMean, one from Normiere and one from SetzeDatenAt join the three of
    // the sheet. The last line of the script, with its comment, adds none.
    EXPECT_EQ(Store().GetNumColumns(), 8);
    EXPECT_EQ(Column(4), (Series{-1, 0, 1}));
    EXPECT_EQ(Name(4) + " " + Name(5) + " " + Name(6), "N.v1 N.v2 N.v3");
    // A column of equal values has no spread to scale by and comes through unchanged.
    EXPECT_EQ(Column(7), (Series{5, 5}));
    EXPECT_EQ(Name(7), "N.v2");
    // With width 1 the bins lie at 1, 2, 3 and 4: 1 and 1.2 count for the first, 2.6 and 3 for the
    // third. The series goes one empty bin past the largest value.
    EXPECT_EQ(Column(8), (Series{2, 0, 2, 0}));
    EXPECT_EQ(Name(8), "Set");
}

TEST_F(TransformTest, CountsIndicatorsAndReplacements)
{
    FillSheet({{4, 4, 5, 5, 5, 4}, {2, 1, 2}, {1, 2.5}, {7}, {1, M, 3, M}});
    const std::string script = "Counting\r\n1\r\n"
                               "BOOLField\r\n2\r\n0\r\n"
                               "BOOLField\r\n2\r\n1\r\n"
                               "BOOLField\r\n3\r\n0\r\n"
                               "Replace\r\n5\r\n5\r\n3\r\n-99999\r\n0\r\n";
    EXPECT_EQ(RunScript(script),
              kStart +
                  "Line 11: BOOLField: the column holds no values or values that are not whole numbers; no "
                  "column\r\nReplace\r\n" +
                  kEnd);
    // Counts the position within each run of equal values and starts again at 1 when the value
    // changes, so the final 4 does not continue the first run.
    EXPECT_EQ(Column(6), (Series{1, 2, 1, 2, 3, 1}));
    EXPECT_EQ(Name(6), "Count");
    // The first BOOLField call adds one indicator per distinct value, 1 and then 2, each in the
    // row order of the column.
    EXPECT_EQ(Column(7), (Series{0, 1, 0}));
    EXPECT_EQ(Column(8), (Series{1, 0, 1}));
    EXPECT_EQ(Name(7) + Name(8), "b_1b_2");
    // The same column with the last parameter set to 1 gives a different first column, 1 in every
    // row, where the call with 0 gave 0, 1, 0.
    EXPECT_EQ(Column(9), (Series{1, 1, 1}));
    EXPECT_EQ(Store().GetNumColumns(), 10);  // the fractional column adds nothing
    // Source and target are both column 5, so the replacement happens in place: no column is added
    // and the name stays.
    EXPECT_EQ(Column(5), (Series{1, 0, 3}));  // the column ends at its last valid value
    EXPECT_EQ(Name(5), "v5");
}

TEST_F(TransformTest, SmoothingLeavesItsColumnTextForTheLaterTests)
{
    FillSheet({{1, 3, 5, 7}});
    Store().SetColumnName(1, "Min");
    // "S1(Min)" is then under test: "Min" runs on it and finds no column list.
    const std::string noList = "Line 4: Min: the list has no \"}\"; it ends with the script\r\n";
    EXPECT_EQ(RunScript("Smoothing\r\n1\r\n1  Iterationen\r\n"), kStart + "Smoothing: Min\r\n" + noList + kEnd);
    // The mean of three neighbours: (1 + 3 + 5) / 3 = 3 and (3 + 5 + 7) / 3 = 5. A pass loses one
    // value at each end, so 4 values allow at most two passes, which is the range 0..2 in the
    // refusal below.
    EXPECT_EQ(Column(2), (Series{3, 5}));
    EXPECT_EQ(Name(2), "S1(Min)");
    // Too many passes for 4 values: refused, and the echo left under test names "Min" again.
    EXPECT_EQ(RunScript("Smoothing\r\n1\r\n3\r\n"),
              kStart + "Smoothing: Min\r\nLine 3: Smoothing: 3 is out of range (0..2)\r\n" + noList + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 2);
}

TEST_F(TransformTest, IntervalSyntaxWritesTheRecodingOrNothingForEqualValues)
{
    FillSheet({{1, 2, 3, 4}, {2, 2}});
    Store().SetColumnName(1, "Alter");
    // Equal values give a class width of zero, so no recoding can be written; only a blank line
    // appears.
    EXPECT_EQ(RunScript("IntervalleSyntax\r\n2\r\n3\r\n"), kStart + "\r\n" + kEnd);
    EXPECT_EQ(RunScript("IntervalleSyntax\r\n1\r\n3\r\n"),
              kStart + "\r\ncompute PAlter= (((Alter-1.000000)/1.000000)+1) .\r\nEXECUTE .\r\nIF(PAlter>3) PAlter=3 .\r\n"
                       "EXECUTE .\r\nIF(PAlter<1.0) PAlter=1.0 .\r\nEXECUTE .\r\n" +
                  kEnd);
    // The width is (4 - 1) / 3 = 1. The formula takes the maximum 4 to class 4, and the capping
    // line brings it back to 3, in the written syntax as in the data set.
    EXPECT_EQ(ScriptDataSet(1), (Series{1, 2, 3, 3}));
}

TEST_F(TransformTest, SettingsOutsideTheirRangeAreRefusedWithoutNewColumns)
{
    FillSheet({{1, 2, 3, 4, 5}, {0, 0, 7, 0, 0}});
    // Only the fixed part of each message is compared; an open "(1.." leaves the upper limit
    // unchecked.
    const struct {
        const char* script;
        const char* note;
    } cases[] = {
        {"Smoothing\r\n1\r\n-1\r\n", "Line 3: Smoothing: -1 is out of range"},
        {"SetzeDatenAt\r\n1\r\n0.000000001\r\n", "a width giving at most 1,000,000 rows"},
        {"SetzeDatenAt\r\n1\r\n0\r\n", "Line 3: SetzeDatenAt: 0"},
        {"IntervalleSyntax\r\n1\r\n0\r\n", "Line 3: IntervalleSyntax: 0 is out of range (1.."},
        {"SimpleVerschiebeEreignis\r\n1\r\n2\r\n7\r\n0\r\n", "Line 5: SimpleVerschiebeEreignis: 0 is out of range (1.."},
    };
    // The sheet is filled once, before the loop, so a column left behind by one case would also
    // fail the cases after it.
    for (const auto& c : cases) {
        const std::string text = RunScript(c.script);
        EXPECT_NE(text.find(c.note), std::string::npos) << c.script << text;
        EXPECT_EQ(Store().GetNumColumns(), 2) << c.script;
    }
}

TEST_F(TransformTest, DiffTimeGivesMissingForARowThatIsNoDate)
{
    // Row 2's year cannot be a calendar year: missing, while the rows around it count.
    FillSheet({{1, 1, 1}, {1, 1, 1}, {2021, 5e9, 2021}, {0, 0, 0}, {0, 0, 10}, {0, 0, 0}});
    // The first six values are the start time (day, month, year, hour, minute, second), the next
    // six the columns holding the same fields.
    EXPECT_EQ(RunScript("DiffTime\r\n1\r\n1\r\n2021\r\n0\r\n0\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"),
              kStart + kEnd);
    // Row 1 equals the start time and gives 0; row 3 is ten minutes later and gives 10, so the
    // result is in minutes.
    EXPECT_EQ(Column(7), (Series{0, M, 10}));
}

TEST_F(TransformTest, PolynomAgreesWithLeastSquaresOfTheReference)
{
    const auto ref = ReadReference("transform_reference.txt");
    FillSheet({ReferenceSeries(ref.at("polynom_y"))});
    // The report keeps the text of earlier output, so only what is added after this length belongs
    // to the run below. RunScript itself returns nothing but the start and end text here.
    const std::size_t before = main->Report()->Text().size();
    EXPECT_EQ(RunScript("Polynom\r\n1\r\n1\r\n-1\r\n"), kStart + kEnd);
    std::string text = main->Report()->Text().substr(before);
    const std::size_t at = text.find("Polynom of Order 8");
    ASSERT_NE(at, std::string::npos);
    // Skips the 18 characters of the heading, whose own 8 would otherwise be read as the first
    // number.
    std::string numbers = text.substr(at + 18);
    // Stream extraction stops at a "<br>", so tags and line breaks become spaces. The search ends
    // because the replacement contains none of them.
    for (std::string tag : {"<br>", "\r", "\n"})
        for (std::size_t p; (p = numbers.find(tag)) != std::string::npos;)
            numbers.replace(p, tag.size(), " ");
    std::istringstream in(numbers);
    double r = 0;
    in >> r;
    EXPECT_NEAR(r, std::stod(ref.at("polynom_r")[0]), 1e-6);
    const Series coefficients = ReferenceSeries(ref.at("polynom_coefficients"));
    for (double expected : coefficients) {
        double c = 0;
        in >> c;
        // A fixed part plus a relative one, as the coefficients can differ widely in size: an
        // expected 100 may be off by 0.01001, an expected 0 only by 0.00001.
        EXPECT_NEAR(c, expected, 1e-5 + 1e-4 * std::fabs(expected));
    }
}

TEST_F(TransformTest, DiffTimeCountsLocalMinutesAsTheReferenceDoes)
{
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C time functions take up the changed TZ.
    tzset();
    const auto ref = ReadReference("transform_reference.txt");
    // Day, month, year, hour, minute, second per row; the hour of row 6 is missing.
    FillSheet({{28, 28, 0, 31, 27, 2}, {3, 3, 3, 2, 2, 1}, {2021, 2021, 2021, 2021, 2021, 2021},
               {1, 3, 12, 0, 23, M}, {30, 30, 0, 0, 59, 0}, {0, 0, 0, 0, 59, 0}});
    const std::string script = "DiffTime\r\n1\r\n3\r\n2021\r\n0\r\n0\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
    // Rows 1 and 2 are 1:30 and 3:30 on 28 March 2021, either side of the change to summer time in
    // Berlin. Rows 3 and 4 hold day 0 and 31 February, and row 5 lies before the start time.
    EXPECT_EQ(RunScript(script), kStart + kEnd);
    const Series expected = ReferenceSeries(ref.at("difftime"));
    ExpectNear(Column(7), expected, 1e-6, "DiffTime");  // the column ends at its last valid value
    ASSERT_EQ(ScriptDataSet(2).size(), 6u);
    // Data set 2 keeps all six rows including the missing one, while column 7 is cut after row 5.
    EXPECT_EQ(ScriptDataSet(2)[5], M);
    EXPECT_EQ(Name(7), "DiffTime");
    // Constant fields: 0 gives 0, -30 gives 30 (minutes).
    RunScript("DiffTime\r\n1\r\n3\r\n2021\r\n0\r\n0\r\n0\r\n1\r\n2\r\n3\r\n0\r\n-30\r\n0\r\n");
    // In a field slot a positive number names a column, while zero or a negative number is a
    // constant. Row 1 is thus read as 0:30 instead of 1:30, 60 minutes less than before.
    EXPECT_NEAR(Column(8)[0], expected[0] - 60, 1e-6);
    // TZ belongs to the whole process, so the old value goes back for later tests. A variable that
    // was not set is removed, because an empty TZ is not the same as none.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace shelltest
