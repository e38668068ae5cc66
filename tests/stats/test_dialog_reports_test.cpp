// Each test of the test dialog run as a user would: columns in the sheet,
// list items picked, boxes ticked, codes typed, "Calculate" pressed; the
// report's tables hold the values R gives (data/inference_reference.txt).

#include "tests/stats/dialog_fixture.h"

#include "numeric/missing_value.h"
#include "stats/report_text.h"

namespace {

using T = Testverfahren;
using P = StatsDialogTest::Printed;

// Fixture that compares report cells with the R reference. A test puts its columns, opens a dialog
// by command and hands the rows from Calculate to ExpectCells, whose entries give row key,
// occurrence of that key, cell, expected value and the way the number is printed.
class TestDialogReports : public StatsDialogTest {
protected:
    // Columns 1 and 2 from the reference columns of a case.
    void PutCase(const std::string& name, const std::string& name1, const std::string& name2)
    {
        // The case always lands in columns 1 and 2, so a later PutCase in the same test replaces
        // the data of the earlier one.
        Put(1, Ref(name + ".col1"), name1);
        Put(2, Ref(name + ".col2"), name2);
    }

    // The row after the one whose first cell is key.
    static std::vector<std::string> RowAfter(const Rows& rows, const std::string& key)
    {
        // Stops one row early, so that rows[i + 1] exists. When the key is missing, or stands in
        // the last row, the failure is recorded and eight empty cells come back, which keeps the
        // callers' indexing in range.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (!rows[i].empty() && rows[i][0] == key)
                return rows[i + 1];
        ADD_FAILURE() << "no row after " << key;
        return std::vector<std::string>(8);
    }

    // Checks a whole t-test report against the reference keys that begin with k, which lets the
    // pooled, Welch, grouped and shifted cases share one list.
    void ExpectTTest(const Rows& rows, const std::string& k)
    {
        // AM, SD and N appear once per group, so occurrence 0 goes with reference entry 0 and
        // occurrence 1 with entry 1. The first pooled entry is a variance, and its root is taken
        // before it is compared with the printed "S-pooled".
        ExpectCells(rows, {
                              {"AM", 0, 1, Ref(k + ".mean", 0), P::kFixed},
                              {"SD", 0, 1, Ref(k + ".sd", 0), P::kFixed},
                              {"N", 0, 1, Ref(k + ".n", 0), P::kFixed},
                              {"AM", 1, 1, Ref(k + ".mean", 1), P::kFixed},
                              {"SD", 1, 1, Ref(k + ".sd", 1), P::kFixed},
                              {"N", 1, 1, Ref(k + ".n", 1), P::kFixed},
                              {"F(Levene)", 0, 1, Ref(k + ".levene", 0), P::kSignificant},
                              {"P(F-Test)", 0, 1, Ref(k + ".levene", 1), P::kSignificant},
                              {"S-pooled(sample)", 0, 1, Ref(k + ".pooled", 1), P::kSignificant},
                              {"S-pooled", 0, 1, std::sqrt(Ref(k + ".pooled", 0)), P::kSignificant},
                              {"T", 0, 1, Ref(k + ".t", 0), P::kSignificant},
                              {"DF", 0, 1, Ref(k + ".t", 1), P::kSignificant},
                              {"P-1-tailed", 0, 1, Ref(k + ".t", 2), P::kSignificant},
                              {"P-2-tailed", 0, 1, Ref(k + ".t", 3), P::kSignificant},
                              {"Effect Size", 0, 1, Ref(k + ".effect", 0), P::kSignificant},
                              {"r.bis", 0, 1, Ref(k + ".effect", 1), P::kSignificant},
                          });
        // Called for its check alone: Row records a failure if the report lacks the heading that
        // fits the reference. The flag is 1 when the variances count as unequal.
        Row(rows, Ref(k + ".unequal", 0) == 1 ? "Unequal Variances" : "Equal Variances");
    }
};

TEST_F(TestDialogReports, TTestPooledWelchAndGroupedAgreeWithR)
{
    // The three cases sit side by side in columns 1 to 6, so that one open dialog can run them in
    // turn just by changing its picks and boxes.
    PutCase("equal", "a1", "a2");
    Put(3, Ref("welch.col1"), "b1");
    Put(4, Ref("welch.col2"), "b2");
    Put(5, Ref("grouped.col1"), "g");
    Put(6, Ref("grouped.col2"), "y");

    Open(11288);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    // Ticks the box that makes the typed code count as missing. The second click before the Welch
    // run takes the tick off again, since the dialog keeps its state between calculations.
    Click(T::kMissing1);
    Type(T::kMissing1Code, "-9");
    Rows rows = Calculate();
    EXPECT_EQ(Row(rows, "T-Test")[1], "Value");
    EXPECT_EQ(Row(rows, "a1")[1], " ");
    ExpectTTest(rows, "equal");

    // The same dialog again with other columns: Welch's form.
    Click(T::kMissing1);
    Pick(T::kList1, 3);
    Pick(T::kList2, 4);
    ExpectTTest(Calculate(), "welch");

    // A grouping variable: "= 1" against "= 2", a group of two values.
    Click(T::kGroupingVariable);
    // With a grouping variable the lists change their roles: the first gives the column that holds
    // the group codes, the second the column of values that is split by them.
    Pick(T::kList1, 5);
    Pick(T::kList2, 6);
    Type(T::kGroup1Value, "1");
    Type(T::kGroup2Value, "2");
    rows = Calculate();
    // The two samples are named after the value column and the group condition, the code printed
    // with six decimals. Both calls serve just to fail when such a row is missing.
    Row(rows, "y(g=1.000000)");
    Row(rows, "y(g=2.000000)");
    ExpectTTest(rows, "grouped");
}

// Heart rates on a scale that starts at 1e9: the means, their difference and
// so t and p keep the digits of the rates.
TEST_F(TestDialogReports, TTestOfValuesFarFromZeroAgreesWithR)
{
    PutCase("shifted", "rest", "climb");
    Open(11288);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    // A large common offset uses up most of the digits of a double, so sums of squares built from
    // raw values would lose the spread. The result has to agree with R as closely as for small
    // numbers.
    ExpectTTest(Calculate(), "shifted");
}

TEST_F(TestDialogReports, TTestStopsSayWhy)
{
    // The flat column has no spread, x varies, and the third column has a single value, from which
    // no spread can be estimated. The two pairings stop at different points and give different
    // warnings.
    Put(1, {4, 4, 4}, "flat");
    Put(2, {1, 2, 6}, "x");
    Put(3, {5}, "one");
    Open(11288);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Calculate();
    EXPECT_NE(NewReportText().find("<div class=\"warn\">Pooled Variance = 0!<br><br></div>"), std::string::npos);
    // The first pick stays as it was, so this run sets the flat column against the single value.
    Pick(T::kList2, 3);
    Calculate();
    EXPECT_NE(NewReportText().find("<div class=\"warn\">SD = 0<br><br></div>"), std::string::npos);
}

TEST_F(TestDialogReports, FTestAndUTestAgreeWithR)
{
    PutCase("equal", "a1", "a2");
    Open(11291);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Click(T::kMissing1);
    Type(T::kMissing1Code, "-9");
    Rows rows = Calculate();
    ExpectCells(rows, {{"a1", 0, 1, Ref("equal.sd", 0), P::kFixed},
                       {"a1", 0, 2, Ref("equal.n", 0), P::kFixed},
                       {"a2", 0, 1, Ref("equal.sd", 1), P::kFixed}});
    // F and its p have their headings in one row and the numbers in the row below, so the values
    // are the first two cells of the row after "F".
    const std::vector<std::string> fp = RowAfter(rows, "F");
    // The tolerance is relative, 5e-6 of the expected value, which is what rounding to six
    // significant digits can cost. For an F of 2 that is 1e-5.
    EXPECT_NEAR(std::stod(fp[0]), Ref("equal.f", 0), 5e-6 * Ref("equal.f", 0));
    EXPECT_NEAR(std::stod(fp[1]), Ref("equal.f", 3), 5e-6 * Ref("equal.f", 3));

    // Opens the dialog for another test, so the picks and the missing code are entered again.
    Open(11426);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Click(T::kMissing1);
    Type(T::kMissing1Code, "-9");
    rows = Calculate();
    // The reference entries go in pairs: rank sums 0 and 1, U values 2 and 3, Z without and with
    // tie correction 4 and 5, then the two p values. The p values are held to their own standard,
    // kNormalByT, and not to the printed decimals.
    ExpectCells(rows, {
                          {"N", 0, 1, Ref("equal.n", 0), P::kFixed},
                          {"Rank Sum", 0, 1, Ref("equal.u", 0), P::kFixed},
                          {"U", 0, 1, Ref("equal.u", 2), P::kFixed},
                          {"N", 1, 1, Ref("equal.n", 1), P::kFixed},
                          {"Rank Sum", 1, 1, Ref("equal.u", 1), P::kFixed},
                          {"U", 1, 1, Ref("equal.u", 3), P::kFixed},
                          {"Z", 0, 1, Ref("equal.u", 4), P::kFixed},
                          {"Z(corrected for ties)", 0, 1, Ref("equal.u", 5), P::kFixed},
                          {"P-1-tailed", 0, 1, Ref("equal.u", 6), P::kNormalByT},
                          {"P-2-tailed", 0, 1, Ref("equal.u", 7), P::kNormalByT},
                      });
}

TEST_F(TestDialogReports, UTestWithoutSpreadSaysNotComputable)
{
    // Five equal values form a single tie. The tie correction scales the variance by 1 - (125 -
    // 5)/(125 - 5) = 0, so the corrected Z would divide by 0, and the report has to say so in
    // words, for the p as well.
    Put(1, {3, 3, 3}, "a");
    Put(2, {3, 3}, "b");
    Open(11426);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    const Rows rows = Calculate();
    EXPECT_EQ(Row(rows, "Z(corrected for ties)")[1], "not computable");
    EXPECT_EQ(Row(rows, "P-2-tailed")[1], "not computable");
}

TEST_F(TestDialogReports, FisherTestAgreesWithR)
{
    PutCase("fisher", "f1", "f2");
    Open(11290);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    // Each column gets its own condition, here "equal to 1" for both; the conditions become part
    // of the row names, as in "f1 (=1.00)".
    Click(T::kPercent1Equal);
    Type(T::kPercent1Value, "1");
    Click(T::kPercent2Equal);
    Type(T::kPercent2Value, "1");
    const Rows rows = Calculate();
    const std::vector<std::string> first = Row(rows, "f1 (=1.00)");
    // The cells after the name are the number of cases, the number that meet the condition and
    // their share: 3 of 12 is 25%.
    EXPECT_EQ(first[1], "12");
    EXPECT_EQ(first[2], "3");
    EXPECT_EQ(first[3], "25%");
    const std::string ratio = "OR([f1 (=1.00)] / [f2 (=1.00)])";
    // The two-tailed p from z and from t is twice the one-tailed one, because those distributions
    // are symmetric. The exact test has no such symmetry, so its two-tailed p has a reference
    // entry of its own.
    ExpectCells(rows, {
                          {"f1 (=1.00)", 0, 4, Ref("fisher.odds", 0), P::kSignificant},
                          {"f2 (=1.00)", 0, 4, Ref("fisher.odds", 1), P::kSignificant},
                          {ratio, 0, 1, Ref("fisher.odds", 2), P::kSignificant},
                          {ratio, 0, 2, Ref("fisher.odds", 3), P::kSignificant},
                          {ratio, 0, 3, Ref("fisher.odds", 4), P::kSignificant},
                          {"OR([f2 (=1.00)] / [f1 (=1.00)])", 0, 1, Ref("fisher.odds", 5), P::kSignificant},
                          {"Z", 0, 1, Ref("fisher.z", 0), P::kSignificant},
                          {"p-1-tailed(z)", 0, 1, Ref("fisher.z", 1), P::kNormalByT},
                          {"p-2-tailed(z)", 0, 1, 2 * Ref("fisher.z", 1), P::kNormalByT},
                          {"T", 0, 1, Ref("fisher.t", 0), P::kSignificant},
                          {"df", 0, 1, Ref("fisher.t", 1), P::kFixed},
                          {"p-1-tailed(t)", 0, 1, Ref("fisher.t", 2), P::kSignificant},
                          {"p-2-tailed(t)", 0, 1, 2 * Ref("fisher.t", 2), P::kSignificant},
                          {"p-1-tailed(exact)", 0, 1, Ref("fisher.exact", 0), P::kSignificant},
                          {"p-2-tailed(exact)", 0, 1, Ref("fisher.exact", 1), P::kSignificant},
                      });
}

TEST_F(TestDialogReports, DistributionAndFrequencyTestsAgreeWithR)
{
    Put(1, Ref("normal.col1"), "k");
    Open(11293);
    Pick(T::kList1, 1);
    Rows rows = Calculate();
    // Mean, SD and N are the first three reference entries. The p of the KS test is entry 4 and
    // gets a wider tolerance below, because the program's normal distribution is an approximation.
    ExpectCells(rows, {{"AM", 0, 1, Ref("normal.result", 0), P::kFixed},
                       {"SD", 0, 1, Ref("normal.result", 1), P::kFixed},
                       {"N", 0, 1, Ref("normal.result", 2), P::kFixed}});
    // Its normal distribution is the t with 999 df.
    EXPECT_NEAR(std::stod(Row(rows, "KS")[1]), Ref("normal.result", 4), 2e-3);

    // Replaces the sheet's first two columns. The same happens before the chi-square test, so each
    // part of this test works on its own data.
    PutCase("ksfreq", "r1", "r2");
    Open(11351);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    rows = Calculate();
    ExpectCells(rows, {{"Diff max", 0, 1, Ref("ksfreq.result", 0), P::kFixed},
                       {"Categories", 0, 1, Ref("ksfreq.result", 1), P::kFixed},
                       {"P", 0, 1, Ref("ksfreq.result", 2), P::kFixed}});

    PutCase("chisq", "e", "o");
    Open(11352);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    rows = Calculate();
    ExpectCells(rows, {{"Chi-Square", 0, 1, Ref("chisq.result", 0), P::kFixed},
                       {"DF", 0, 1, Ref("chisq.result", 1), P::kFixed},
                       {"p", 0, 1, Ref("chisq.result", 2), P::kFixed}});
    // The scaled expected frequencies, one per row, as a new column.
    const long added = Store().GetNumColumns();
    // A new column goes to the end of the sheet, so its number equals the column count after the
    // run.
    EXPECT_STREQ(Store().GetColumnName(added), "expected");
    Series expected;
    Store().GetColumn(expected, added, 1, 1, -1, 0);
    const Series& reference = Ref("chisq.expected");
    // Checked with ASSERT because the loop below reads both series by the same index.
    ASSERT_EQ(expected.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        // A missing reference value has to be missing in the sheet too, in the same row; that
        // shows the added column keeps the row positions instead of closing the gaps.
        if (IsMissing(reference[i]))
            EXPECT_TRUE(IsMissing(expected[i])) << i;
        else
            EXPECT_TRUE(Close(expected[i], reference[i])) << i;
    }
}

TEST_F(TestDialogReports, CrossTableAgreesWithR)
{
    PutCase("cross", "x", "y");
    Open(11357);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Click(T::kMissing2);
    Type(T::kMissing2Code, "-9");
    const Rows rows = Calculate();
    // Builds the cell text as the report prints a count: one leading space and no decimals, so 7
    // becomes " 7".
    const auto count = [](int i) { return Format(" %li", static_cast<long>(Ref("cross.counts", i))); };
    // The first "y" row holds the name, the level 0, the two counts and their sum: counts of 3 and
    // 4 would have to end in " 7". Comparing the whole vector also fixes the number of cells.
    EXPECT_EQ(Row(rows, "y", 0), (std::vector<std::string>{"y", "  0", count(0), count(1),
                                                          Format(" %li", static_cast<long>(Ref("cross.counts", 0) +
                                                                                           Ref("cross.counts", 1)))}));
    // The name "y" heads several rows. Occurrence 2 is the one with the expected frequencies,
    // which start at cell 2, after the name and the level. The false positive rate has no entry of
    // its own and is taken as 1 minus the specificity in entry 6.
    ExpectCells(rows, {{"y", 2, 2, Ref("cross.expected", 0), P::kThreeDecimals},
                       {"y", 2, 3, Ref("cross.expected", 1), P::kThreeDecimals},
                       {"Positive Predictive Value", 0, 1, Ref("cross.result", 3), P::kFixed},
                       {"Negative Predictive Value", 0, 1, Ref("cross.result", 4), P::kFixed},
                       {"Sensitivity", 0, 1, Ref("cross.result", 5), P::kFixed},
                       {"Specificity", 0, 1, Ref("cross.result", 6), P::kFixed},
                       {"False Positive Rate", 0, 1, 1 - Ref("cross.result", 6), P::kFixed}});
    // The chi-square, phi and the remark on small frequencies stand outside the table cells, so
    // they are looked for in the raw report text.
    const std::string text = NewReportText();
    EXPECT_NE(text.find(Format("<br>Chi-square=%lf, FG=1, p=%lf", Ref("cross.result", 0), Ref("cross.result", 1))),
              std::string::npos);
    EXPECT_NE(text.find(Format("<br>Phi=%lf", Ref("cross.result", 2))), std::string::npos);
    EXPECT_NE(text.find("Percentage of expected frequencies &lt; 5 is 100%"), std::string::npos);
}

TEST_F(TestDialogReports, PairedTTestAndAnovaAgreeWithR)
{
    PutCase("paired", "x", "y");
    Open(11423);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Click(T::kMissing1);
    Type(T::kMissing1Code, "-9");
    Rows rows = Calculate();
    ExpectCells(rows, {
                          {"AM(x - y)", 0, 1, Ref("paired.result", 0), P::kFixed},
                          {"SD(x - y)", 0, 1, Ref("paired.result", 1), P::kFixed},
                          {"N", 0, 1, Ref("paired.result", 2), P::kFixed},
                          {"T", 0, 1, Ref("paired.result", 3), P::kSignificant},
                          {"DF", 0, 1, Ref("paired.result", 4), P::kSignificant},
                          {"P-1-tailed", 0, 1, Ref("paired.result", 5), P::kSignificant},
                          {"P-2-tailed", 0, 1, Ref("paired.result", 6), P::kSignificant},
                          {"r", 0, 1, Ref("paired.result", 7), P::kFixed},
                          {"-CI95", 0, 1, Ref("paired.result", 9), P::kSignificant},
                          {"+CI95", 0, 1, Ref("paired.result", 10), P::kSignificant},
                      });
    // This is the p of the correlation, entry 8, which the list above leaves out. It is compared
    // within half a unit of the fifth decimal, so it does not go through ExpectCells.
    EXPECT_NEAR(std::stod(Row(rows, "p")[1]), Ref("paired.result", 8), 5.01e-6);

    PutCase("anova", "g", "v");
    Open(11353);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Click(T::kMissing2);
    Type(T::kMissing2Code, "-9");
    rows = Calculate();
    for (const char* level : {"1", "2", "3"}) {
        const std::string key = std::string("anova.level") + level;
        // For each level, cell n of the row matches entry n of the level's reference, from 1 to 7.
        // Cell 0 is the row key, so entry 0 is not compared.
        ExpectCells(rows, {{level, 0, 1, Ref(key, 1), P::kFixed},
                           {level, 0, 2, Ref(key, 2), P::kFixed},
                           {level, 0, 3, Ref(key, 3), P::kFixed},
                           {level, 0, 4, Ref(key, 4), P::kFixed},
                           {level, 0, 5, Ref(key, 5), P::kFixed},
                           {level, 0, 6, Ref(key, 6), P::kFixed},
                           {level, 0, 7, Ref(key, 7), P::kFixed}});
    }
    // The three sum of squares rows differ in length: four numbers between groups (entries 5 to
    // 8), two within (9 and 10) and two for the total (11 and 12).
    ExpectCells(rows, {
                          {"N", 0, 1, Ref("anova.result", 0), P::kFixed},
                          {"Factor levels", 0, 1, Ref("anova.result", 1), P::kFixed},
                          {"Between Groups Variance", 0, 1, Ref("anova.result", 2), P::kFixed},
                          {"Within Groups Variance", 0, 1, Ref("anova.result", 3), P::kFixed},
                          {"Total Variance", 0, 1, Ref("anova.result", 4), P::kFixed},
                          {"Between Groups sum of squares", 0, 1, Ref("anova.result", 5), P::kFixed},
                          {"Between Groups sum of squares", 0, 2, Ref("anova.result", 6), P::kFixed},
                          {"Between Groups sum of squares", 0, 3, Ref("anova.result", 7), P::kFixed},
                          {"Between Groups sum of squares", 0, 4, Ref("anova.result", 8), P::kFixed},
                          {"Within Groups sum of squares", 0, 1, Ref("anova.result", 9), P::kFixed},
                          {"Within Groups sum of squares", 0, 2, Ref("anova.result", 10), P::kFixed},
                          {"Total sum of squares", 0, 1, Ref("anova.result", 11), P::kFixed},
                          {"Total sum of squares", 0, 2, Ref("anova.result", 12), P::kFixed},
                      });
    // Allows half a unit of the fourth decimal, coarser than the other cells.
    EXPECT_NEAR(std::stod(Row(rows, "Explained Variance")[1]), Ref("anova.result", 13), 5.01e-5);
}

TEST_F(TestDialogReports, AnovaLevelsBeyondEveryIntegerAreShownAsTheyAre)
{
    // Two rows for each level. 1e300 is a whole number but fits no integer type, so a level
    // converted to an integer would be lost or wrong. Negative zero has to be shown as "0" and not
    // as "-0".
    Put(1, {1, 1, 2, 2, 1e300, 1e300, -0.0, -0.0}, "g");
    Put(2, {1, 2, 3, 4, 5, 7, 8, 10}, "v");
    Open(11353);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    const Rows rows = Calculate();
    char big[400];
    // The double nearest to 1e300 is not exactly a 1 with 300 zeros, so the expected text is
    // printed from the value itself. It has 301 digits, which fit the 400 characters; the line
    // below checks just the beginning.
    std::snprintf(big, sizeof big, "%.0f", 1e300);
    ASSERT_EQ(std::string(big).substr(0, 8), "10000000");
    // Levels in ascending order, each with its mean.
    const std::pair<std::string, double> levels[] = {{"0", 9}, {"1", 1.5}, {"2", 3.5}, {big, 6}};
    std::size_t at = 0;
    // Looks for the header of the level table by its full cell text; the row "Factor levels",
    // which holds the count, does not match.
    while (at < rows.size() && (rows[at].empty() || rows[at][0] != "Factor level"))
        ++at;
    // Makes sure that four rows follow the header before the loop steps through them.
    ASSERT_LT(at + 4, rows.size());
    for (const auto& [level, mean] : levels) {
        ++at;
        ASSERT_GT(rows[at].size(), 1u);
        EXPECT_EQ(rows[at][0], level);
        EXPECT_EQ(std::stod(rows[at][1]), mean) << level;
    }
    EXPECT_EQ(Row(rows, "Factor levels")[1], "4");
}

// Doses 0.5, 1 and 2 as the grouping variable: the rows of 0.5 belong to no
// level, and the report says how many were left out.
TEST_F(TestDialogReports, AnovaSaysHowManyRowsItLeftOut)
{
    Series dose, length;
    for (int i = 0; i < 30; ++i) {
        // Ten rows for each dose. Only 1 and 2 are whole numbers, which leaves two levels with 20
        // rows between them.
        dose.push_back(i % 3 == 0 ? 0.5 : i % 3 == 1 ? 1 : 2);
        // Rows 0, 7, 14, 21 and 28 have no length. Rows 0 and 21 belong to dose 0.5 and are out
        // already; 7, 14 and 28 belong to doses 1 and 2, which brings N from 20 down to 17.
        length.push_back(i % 7 == 0 ? kMissingValue : 10 + i % 3 * 5 + i % 4);
    }
    const Rows rows = Anova(dose, length);
    EXPECT_EQ(Row(rows, "Factor levels")[1], "2");
    EXPECT_EQ(Row(rows, "N")[1], "17");  // 20 rows of dose 1 and 2, three of them missing
    // The warning counts rows by their grouping value alone: all ten rows of dose 0.5 are in it,
    // including the two whose length is missing.
    EXPECT_NE(NewReportText().find(
                  "<div class=\"warn\">Warning: rows left out because their grouping value is not a whole number: "
                  "10<br>"),
              std::string::npos)
        << NewReportText();

    // Whole numbers only: no such line.
    Anova({1, 1, 2, 2}, {3, 4, 6, 8});
    EXPECT_EQ(NewReportText().find("rows left out"), std::string::npos);
}

// Without any level that holds a value there is nothing to compare: the
// analysis says so instead of printing sums of squares with df -1.
TEST_F(TestDialogReports, AnovaWithoutAnyLevelIsRefused)
{
    // The first case has values but no level. The second has levels but no value beside them: the
    // 4 stands in row 4, where the group column has already ended.
    const struct {
        Series groups, values;
    } cases[] = {
        {{0.5, 1.5, 2.5}, {1, 2, 3}},                                    // no whole-number grouping value
        {{1, 2, 3}, {kMissingValue, kMissingValue, kMissingValue, 4}},  // no valid value beside a level
    };
    for (const auto& c : cases) {
        platform::harness::ScriptedAsker asker;
        const Rows rows = Anova(c.groups, c.values);
        // The refusal has to be a single message box. The checks that follow make sure that
        // nothing reached the report, neither a table row nor the heading.
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Missing setting: cases with a whole-number grouping value. Sorry.");
        EXPECT_EQ(asker.Asked()[0].caption, "Warning");
        EXPECT_TRUE(rows.empty()) << NewReportText();
        EXPECT_EQ(NewReportText().find("ANOVA"), std::string::npos) << "a refusal wrote the heading";
    }
}

// The KS test leaves out values of -1 (the missing code of questionnaire
// items) and says how many; its p is that of the column without them.
TEST_F(TestDialogReports, KsNormalitySaysHowManyValuesOfMinusOneItLeftOut)
{
    Series with(Ref("normal.col1"));
    // Puts two values of -1 into a copy of the reference column, after its third value. The second
    // sheet column stays as it was and serves as the comparison.
    with.insert(with.begin() + 3, {-1, -1});
    Put(1, with, "k");
    Put(2, Ref("normal.col1"), "plain");
    Open(11293);
    Pick(T::kList1, 2);
    // The plain column runs first. Its p is kept as printed text, so the later comparison asks for
    // the same digits and needs no tolerance.
    const std::string plain = Row(Calculate(), "KS")[1];
    EXPECT_EQ(NewReportText().find("left out"), std::string::npos);
    Pick(T::kList1, 1);
    EXPECT_EQ(Row(Calculate(), "KS")[1], plain);
    EXPECT_NE(NewReportText().find("Warning: values left out of the KS test because they are -1: 2<br>"),
              std::string::npos)
        << NewReportText();
}

// A list without a selection is said, named by its caption, before any
// heading is written.
TEST_F(TestDialogReports, ListWithoutSelectionIsSaidAndWritesNothing)
{
    Put(1, {1, 2, 3}, "a");
    // Each command comes with the caption of its second list, the one left without a pick; the
    // same list is called "Variable 2" in the t-test and has another name in the analysis of
    // variance.
    const std::pair<int, std::string> cases[] = {{11288, "Missing setting: Variable 2. Sorry."},
                                                 {11353, "Missing setting: Dependend Variable. Sorry."}};
    for (const auto& [command, said] : cases) {
        SCOPED_TRACE(command);
        // A new asker for each command, so that the count of one box below belongs to this run.
        platform::harness::ScriptedAsker asker;
        Open(command);
        Pick(T::kList1, 1);
        Calculate();
        // An empty new text shows that the setting is checked before the first heading is written,
        // so a refused run leaves no trace in the report.
        EXPECT_EQ(NewReportText(), "");
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, said);
        EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    }
}

}  // namespace
