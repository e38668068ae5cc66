// The script's regression core and the "Multiple Regression" command
// against lm() and the pairwise rules written out in R
// (data/make_regression_reference.R).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/Syntax.h"
#include "script/commands/regression_core.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

// Fixture for checking the regression at two levels. SetUp loads the R reference and fills the
// sheet from it; Core then calls the regression function directly and ExpectCase compares its
// record number by number, while the command tests run a whole script and compare its text with
// lines that PredictorLine and CriterionLines build from the same reference. A tag such as "A"
// picks one case in both, so a fault in the command's text or prediction can be told from one in
// the computation.
class MultipleRegressionTest : public ScriptRunTest {
protected:
    // The reference must be read before the sheet is filled, since Ref looks names up in it.
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        ref = ReadReference("regression_reference.txt");
        // The order fixes the column numbers used in all tests here: y=1, x1=2, x2=3, x3=4, g=5,
        // yg=6, x4=7. A column that a test adds therefore starts at 8.
        FillSheet({Ref("y"), Ref("x1"), Ref("x2"), Ref("x3"), Ref("g"), Ref("yg"), Ref("x4")});
    }

    // at() throws for an unknown name, so a mistyped tag stops the test instead of giving an empty
    // series that compares nothing.
    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    // The core over the sheet with the given criterion and predictor columns.
    RegressionOutcome Core(RegressionRecord& record, long criterion, std::vector<long> predictors, long condition = 0,
                           double value = 0)
    {
        // The tests reuse one record for several cases. Without the reset, results of a larger
        // case could stand in for values the next one failed to write.
        record = RegressionRecord();
        // The record is input as well as output: the criterion's column number goes into its own
        // slot and the predictors' numbers into the slots from 0 on.
        record[RegressionRecord::kCriterion] = static_cast<double>(criterion);
        for (std::size_t i = 0; i < predictors.size(); ++i)
            record[static_cast<int>(i)] = static_cast<double>(predictors[i]);
        // Starting at -1 shows up a count that the core reports in its outcome but never writes to
        // the output argument.
        int nOut = -1;
        RegressionOutcome outcome = Syntax::MultipleRegression(Store(), record, static_cast<int>(predictors.size()),
                                                               nOut, condition, value);
        EXPECT_EQ(nOut, outcome.nOut);
        return outcome;
    }

    void ExpectCase(const std::string& tag, const RegressionRecord& record, const RegressionOutcome& outcome)
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on with its next case.
        ASSERT_TRUE(outcome.computed) << tag << ": " << outcome.reason;
        // nOut is checked against the degrees of freedom that R gives, which are read as a whole
        // number.
        EXPECT_EQ(outcome.nOut, std::stoi(ref.at(tag + "_df")[0])) << tag;
        const Series b = Ref(tag + "_b"), se = Ref(tag + "_se"), beta = Ref(tag + "_beta");
        for (std::size_t i = 0; i < b.size(); ++i) {
            // The record counts predictors from 1, the reference series from 0.
            const int p = static_cast<int>(i) + 1;
            EXPECT_NEAR(record.Weight(p), b[i], 1e-9) << tag << " b" << p;
            EXPECT_NEAR(record.StandardError(p), se[i], 1e-9) << tag << " SE" << p;
            EXPECT_NEAR(record.Beta(p), beta[i], 1e-9) << tag << " beta" << p;
        }
        const double R = Ref(tag + "_R")[0];
        EXPECT_NEAR(record[RegressionRecord::kR], R, 1e-9) << tag;
        // R is stored a second time, in a slot that moves with the number of predictors: 24 for
        // the three of case A, 22 for the single one of case C.
        EXPECT_NEAR(record[21 + static_cast<int>(b.size())], R, 1e-9) << tag << " copy of R";
        EXPECT_NEAR(record[RegressionRecord::kIntercept], Ref(tag + "_intercept")[0], 1e-9) << tag;
    }

    void ExpectColumnNear(long column, const Series& all, const char* what)
    {
        const Series actual = Column(column);
        const Series expected = Stored(all);
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            // A missing cell has to be missing exactly; the tolerance holds for computed values
            // only.
            if (expected[i] == M)
                EXPECT_EQ(actual[i], M) << what << " [" << i << "]";
            else
                EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
        }
    }

    // The run text line of one predictor, from the reference values.
    std::string PredictorLine(const std::string& tag, const std::string& name, int p)
    {
        char text[400];
        const std::size_t i = static_cast<std::size_t>(p - 1);
        // The text must match the command's output byte for byte, tabs and spaces included. %lf
        // prints six decimals, so the comparison is coarser here than the 1e-9 of ExpectCase.
        std::snprintf(text, sizeof text, "%s \tbeta%i=%lf \tb%i=%lf \tSEB = %lf \tT= %lf \tp = %lf\r\n", name.c_str(), p,
                      Ref(tag + "_beta")[i], p, Ref(tag + "_b")[i], Ref(tag + "_se")[i], Ref(tag + "_t")[i],
                      Ref(tag + "_p")[i]);
        return text;
    }

    std::string CriterionLines(const std::string& tag, const std::string& name)
    {
        char text[200];
        // This block follows the last predictor line; its leading line break makes the blank line
        // between them.
        std::snprintf(text, sizeof text, "\r\n%s \tR=%lf\r\nIntercept=%lf\r\n\r\n", name.c_str(), Ref(tag + "_R")[0],
                      Ref(tag + "_intercept")[0]);
        return text;
    }

    // Values stay as words until used, so that each caller can read them as a series or, like the
    // degrees of freedom, as an integer.
    std::map<std::string, std::vector<std::string>> ref;
};

TEST_F(MultipleRegressionTest, CoreAgreesWithLmAndThePairwiseRules)
{
    RegressionRecord record;
    // ExpectCase takes the record by reference and reads it in its body, after Core has filled it,
    // so the order in which the arguments are evaluated doesn't matter.
    ExpectCase("A", record, Core(record, 1, {2, 3, 4}));
    // The criterion stays in data set 1, data set 2 is empty, the last predictor in scratch A.
    EXPECT_EQ(ScriptDataSet(1), Ref("y"));
    EXPECT_TRUE(ScriptDataSet(2).empty());
    EXPECT_EQ(gScriptScratchA, Ref("x3"));

    // Only rows with 2 in column 5 count in case B. C has a single predictor, and D uses other
    // columns for the criterion and the second predictor.
    ExpectCase("B", record, Core(record, 1, {2, 3}, 5, 2));
    ExpectCase("C", record, Core(record, 1, {2}));
    ExpectCase("D", record, Core(record, 6, {2, 7}));
}

TEST_F(MultipleRegressionTest, CoreSaysWhyItCannotCompute)
{
    Store().AddColumn(Series(40, 3.0), "const", 0);       // 8
    Store().AddColumn(Ref("x1"), "x1 again", 0);          // 9
    // Columns 10 and 11 have values in rows 0 and 1 and in rows 5 and 6, so no row holds both and
    // their correlation has no pair to rest on.
    Series lonely(40, M);
    lonely[0] = 1;
    lonely[1] = 2;
    Store().AddColumn(lonely, "two values", 0);           // 10
    Series other(40, M);
    other[5] = 1;
    other[6] = 4;
    Store().AddColumn(other, "elsewhere", 0);             // 11
    // Column 9 repeats column 2, which makes the two perfectly correlated; column 8 is constant
    // and is tried both as predictor and as criterion.
    const struct {
        long criterion;
        std::vector<long> predictors;
        const char* reason;
    } cases[] = {
        {1, {2, 8}, "predictor without variance"},
        {8, {2, 3}, "criterion without variance"},
        {1, {10, 11}, "no valid pair"},
        {1, {2, 9}, "predictors collinear"},
        {1, {20}, "no valid pair"},  // a column beyond the sheet reads as empty
    };
    for (const auto& c : cases) {
        RegressionRecord record;
        const RegressionOutcome outcome = Core(record, c.criterion, c.predictors);
        EXPECT_FALSE(outcome.computed) << c.reason;
        EXPECT_EQ(outcome.reason, c.reason);
    }
}

TEST_F(MultipleRegressionTest, CommandWritesLmCoefficientsAndThePrediction)
{
    const std::string text = RunScript(
        "Multiple Regression\r\n1\r\n2\r\n3\r\n4\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n"
        "-1\r\n0\r\n");
    EXPECT_EQ(text, kStart + "Multiple Regression\r\n" + PredictorLine("A", "v2", 1) + PredictorLine("A", "v3", 2) +
                        PredictorLine("A", "v4", 3) + CriterionLines("A", "v1") + kEnd);
    // The prediction goes into a new column behind the seven of the sheet, and each further run
    // adds the next one.
    EXPECT_EQ(Name(8), "MREG");
    ExpectColumnNear(8, Ref("A_mreg"), "A");

    // Condition column 5 = 2; then predictor lines 2, 0, 7: column 7 takes
    // part in the prediction only, with weight 0.
    const std::string tail = "??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n";
    EXPECT_EQ(RunScript("Multiple Regression\r\n1\r\n2\r\n3\r\n??\r\n" + tail + "5\r\n2\r\n"),
              kStart + "Multiple Regression\r\n" + PredictorLine("B", "v2", 1) + PredictorLine("B", "v3", 2) +
                  CriterionLines("B", "v1") + kEnd);
    ExpectColumnNear(9, Ref("B_mreg"), "B");
    EXPECT_EQ(RunScript("Multiple Regression\r\n1\r\n2\r\n0\r\n7\r\n" + tail + "-1\r\n0\r\n"),
              kStart + "Multiple Regression\r\n" + PredictorLine("C", "v2", 1) + CriterionLines("C", "v1") + kEnd);
    ExpectColumnNear(10, Ref("C_mreg"), "C");
    // A condition column of 0 selects all rows, just as -1 does in the runs above.
    EXPECT_EQ(RunScript("Multiple Regression\r\n6\r\n2\r\n7\r\n??\r\n" + tail + "0\r\n0\r\n"),
              kStart + "Multiple Regression\r\n" + PredictorLine("D", "v2", 1) + PredictorLine("D", "v7", 2) +
                  CriterionLines("D", "v6") + kEnd);
    ExpectColumnNear(11, Ref("D_mreg"), "D");
}

TEST_F(MultipleRegressionTest, CommandNotesWhatItCannotCompute)
{
    const std::string tail = "??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n-1\r\n0\r\n";
    Store().AddColumn(Series(40, 3.0), "const", 0);  // 8
    // No regression ("??" first), a constant predictor, a criterion column of 0.
    const std::string text = RunScript("Multiple Regression\r\n1\r\n??\r\n2\r\n3\r\n" + tail +
                                       "Multiple Regression\r\n1\r\n2\r\n8\r\n??\r\n" + tail +
                                       "Multiple Regression\r\n??\r\n2\r\n??\r\n??\r\n" + tail +
                                       "Multiple Regression\r\n1\r\n10000\r\n??\r\n??\r\n" + tail);
    EXPECT_EQ(text, kStart + "Multiple Regression\r\n" + "Multiple Regression\r\n" +
                        "Line 19: Multiple Regression: not computable (predictor without variance)\r\n\r\n\r\n" +
                        "Multiple Regression\r\nLine 38: Multiple Regression: 0 is out of range (1..9999)\r\n" +
                        "Multiple Regression\r\nLine 57: Multiple Regression: 10000 is out of range (0..9999)\r\n" +
                        kEnd);
    // The two commands that ran left "MREG" without a value, not the all-0
    // prediction (the sheet counts a column without a valid cell as free, so
    // the second took the first one's place).
    EXPECT_EQ(Store().GetNumColumns(), 8);
    EXPECT_EQ(Name(9), "MREG");
    EXPECT_EQ(Column(9), Series());
}

// Gaps can leave the table of pairwise correlations short of a correlation
// matrix: where the others "explain" a negative share of a predictor, that
// predictor has no standard error, T or p; the others keep theirs.
TEST_F(MultipleRegressionTest, PredictorWithoutMultipleCorrelationHasNoStandardError)
{
    Store().AddColumn(Stored(Ref("E_y")), "ey", 0);  // 8
    for (int i = 1; i <= 4; ++i)
        Store().AddColumn(Stored(Ref("E_x" + std::to_string(i))), ("e" + std::to_string(i)).c_str(), 0);
    // Builds the same line as PredictorLine, but with words for the three values that need a
    // standard error; beta and b are still expected as numbers.
    const auto noStandardError = [&](const std::string& name, int p) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "%s \tbeta%i=%lf \tb%i=%lf \tSEB = not computable \tT= not computable \tp = not computable\r\n",
                      name.c_str(), p, Ref("E_beta")[static_cast<std::size_t>(p - 1)], p,
                      Ref("E_b")[static_cast<std::size_t>(p - 1)]);
        return std::string(text);
    };
    const std::string tail = "??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n-1\r\n0\r\n";
    EXPECT_EQ(RunScript("Multiple Regression\r\n8\r\n9\r\n10\r\n11\r\n12\r\n" + tail),
              kStart + "Multiple Regression\r\n" + PredictorLine("E", "e1", 1) + noStandardError("e2", 2) +
                  PredictorLine("E", "e3", 3) + noStandardError("e4", 4) + CriterionLines("E", "ey") + kEnd);
}

TEST_F(MultipleRegressionTest, TooFewCasesLeaveStandardErrorsNotComputable)
{
    // SetUp has already filled seven columns; clearing them makes the new ones columns 1 to 4.
    Store().Clear();
    // Four cases and three predictors: nOut = 0, no t test.
    FillSheet({{1, 3, 2, 5}, {1, 2, 3, 4}, {2, 1, 4, 3}, {1, 1, 2, 3}});
    const std::string text = RunScript(
        "Multiple Regression\r\n1\r\n2\r\n3\r\n4\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n"
        "-1\r\n0\r\n");
    EXPECT_NE(text.find("v2 \tbeta1="), std::string::npos) << text;
    // The "v3" at the end ties the match to the line of v2, the first predictor.
    EXPECT_NE(text.find("\tSEB = not computable \tT= not computable \tp = not computable\r\nv3"), std::string::npos)
        << text;
    // A placeholder number must not be printed where the words belong.
    EXPECT_EQ(text.find("SEB = -9.9"), std::string::npos) << text;
}

}  // namespace
}  // namespace shelltest
