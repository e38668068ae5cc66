// "HexdraModel" and "Hexdra__" from the editor, against lm, scale and
// cor.test in R (data/make_hexdra_reference.R), with the refusals and the
// time points that have no regression or correlation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

// Runs HexdraModel, which works on sheet columns, and Hexdra__, which works on the numbered script
// data sets, and compares both the printed text and the data left behind with stored reference
// values. SetUp loads the reference for each test and Ref turns a named entry into a series. Lines
// and Block rebuild printed blocks from those numbers, so long stretches of output can be compared
// as strings, while Count and Values pick single facts out of the text.
class HexdraTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        ref = ReadReference("hexdra_reference.txt");
    }
    // at() throws for a name that is not in the reference, so a misspelt name fails the test
    // instead of yielding an empty series.
    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    // The reference passes through Stored before the sizes are compared. Missing cells must equal
    // M exactly; the tolerance applies to the other cells only. A failed size check leaves just
    // this helper, and the calling test goes on.
    void ExpectNear(const Series& actual, const Series& all, const std::string& what, double tolerance = 1e-9)
    {
        const Series expected = Stored(all);
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (expected[i] == M)
                EXPECT_EQ(actual[i], M) << what << " [" << i << "]";
            else
                EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
        }
    }

    // The coefficient lines of one regression from the reference values.
    std::string Lines(const std::string& tag, const std::vector<std::string>& names, const std::string& criterion)
    {
        // The tag selects the entries: "hm1_2" with two names reads elements 0 and 1 of
        // hm1_2_beta, _b, _se, _t and _p, then the first element of _R and _intercept. The first
        // five need at least as many elements as there are names. %lf prints six decimals, so
        // comparing the strings holds the results to that precision.
        std::string text;
        char line[400];
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::snprintf(line, sizeof line, "%s \tbeta%zu=%lf \tb%zu=%lf \tSEB = %lf \tT= %lf \tp = %lf\r\n",
                          names[i].c_str(), i + 1, Ref(tag + "_beta")[i], i + 1, Ref(tag + "_b")[i],
                          Ref(tag + "_se")[i], Ref(tag + "_t")[i], Ref(tag + "_p")[i]);
            text += line;
        }
        std::snprintf(line, sizeof line, "\r\n%s \tR=%lf\r\nIntercept=%lf\r\n\r\n", criterion.c_str(),
                      Ref(tag + "_R")[0], Ref(tag + "_intercept")[0]);
        return text + line;
    }

    // v holds r, p, a, b and n in this order. Here a is the slope and b the intercept, as the
    // "compute" line expected further down shows. withZ adds Fisher's z, the inverse hyperbolic
    // tangent of r, which is printed for the single time points but not for the overall blocks.
    std::string Block(const Series& v, bool withZ = false)
    {
        char text[300];
        if (withZ)
            std::snprintf(text, sizeof text, "r = %lf (p = %.5lf) (Z = %lf)\r\na = %lf\r\nb = %lf\r\nn = %.0lf\r\n", v[0],
                          v[1], std::atanh(v[0]), v[2], v[3], v[4]);
        else
            std::snprintf(text, sizeof text, "r = %lf (p = %.5lf)\r\na = %lf\r\nb = %lf\r\nn = %.0lf\r\n", v[0], v[1],
                          v[2], v[3], v[4]);
        return text;
    }

    std::map<std::string, std::vector<std::string>> ref;
};

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The label enters the regular expression unescaped: the dot in "vs." matches any character, and a
// label with brackets would change the pattern. A result printed as "not computable" adds no
// element, so callers check the size before they read element 0.
std::vector<double> Values(const std::string& text, const std::string& label)
{
    std::vector<double> values;
    const std::regex pattern(label + ": (-?[0-9.]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back(std::atof((*it)[1].str().c_str()));
    return values;
}

TEST_F(HexdraTest, ModelAgreesWithPerTimeRegressionsInR)
{
    FillSheet({Ref("hm_y"), Ref("hm_x1"), Ref("hm_x2"), Ref("hm_z"), Ref("hm_t")});
    // Column 1 is the criterion, 2 and 3 the first-stage predictors, 4 the second-stage one and 5
    // the time, taken from 1 to 4. The three zeros add no predictor: the expected lines name only
    // v2 and v3.
    const std::string text =
        RunScript("HexdraModel\r\n1\r\n2\r\n3\r\n0\r\n0\r\n0\r\n4\r\n5\r\n1\r\n4\r\n5\r\n");
    // Times 0 and 5 are gone; 20 stays.
    const Series time = Column(5);
    EXPECT_EQ(std::count(time.begin(), time.end(), 5.0) + std::count(time.begin(), time.end(), 0.0), 0);
    EXPECT_EQ(std::count(time.begin(), time.end(), 20.0), 2);

    // Time 4 has a constant first predictor: no first-stage regression and
    // no prediction column; its residuals are missing, so neither a
    // second-stage one.
    std::string expected = kStart + "\r\nHexdra\r\n";
    // The Z-transformation part is copied from the actual output, so the string comparison does
    // not test its figures. It does fix where the part begins and that the first regression
    // follows it directly; the count of four headings below covers one per time point.
    const std::size_t z = text.find("\r\nZ-Transformation für 1:\r\n");
    ASSERT_NE(z, std::string::npos) << text;
    const std::size_t stages = text.find("v2 \tbeta1=");
    ASSERT_NE(stages, std::string::npos) << text;
    expected += text.substr(z, stages - z);
    for (int t = 1; t <= 3; ++t)
        expected += Lines("hm1_" + std::to_string(t), {"v2", "v3"}, "Y2");
    expected += "Line 1: HexdraModel: not computable (predictor without variance)\r\n\r\n\r\n";
    for (int t = 1; t <= 3; ++t)
        expected += Lines("hm2_" + std::to_string(t), {"v4"}, "RESI");
    expected += "Line 1: HexdraModel: not computable (no valid pair)\r\n\r\n\r\n";
    // Elements of hm3 in order: beta, b, standard error, T, p, R and intercept, for the regression
    // of IV on the time column.
    const Series last = Ref("hm3");
    char line[400];
    std::snprintf(line, sizeof line,
                  "v5 \tbeta1=%lf \tb1=%lf \tSEB = %lf \tT= %lf \tp = %lf\r\n\r\nIV \tR=%lf\r\nIntercept=%lf\r\n\r\n",
                  last[0], last[1], last[2], last[3], last[4], last[5], last[6]);
    expected += line;
    EXPECT_EQ(text, expected + kEnd);
    EXPECT_EQ(Count(text, "Z-Transformation"), 4);

    // Five input columns and nine new ones. Times 1 to 3 add one MREG column each per stage and
    // time 4 adds none, which gives 1 + 3 + 1 + 3 + 1. The joined predictions are read from the
    // last MREG column of each group, 9 and 13.
    ASSERT_EQ(Store().GetNumColumns(), 14);
    const std::vector<std::string> names = {"Y2", "MREG", "MREG", "MREG", "RESI", "MREG", "MREG", "MREG", "IV"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Name(6 + static_cast<long>(i)), names[i]);
    ExpectNear(Column(6), Ref("hm_y2"), "Y2");
    ExpectNear(Column(9), Ref("hm_join1"), "first-stage join");
    ExpectNear(Column(10), Ref("hm_resi"), "RESI");
    ExpectNear(Column(13), Ref("hm_join2"), "second-stage join");
    ExpectNear(Column(14), Ref("hm_iv"), "IV");
    // The last three rows hold only a time: they lie beyond the residual
    // column, so their index is missing, not a copy of their time.
    const std::size_t rows = Column(5).size();
    // A last value of 3 shows that the rows holding only a time are still there, which the two
    // length checks below depend on.
    EXPECT_EQ(Column(5).back(), 3);
    EXPECT_LE(Column(10).size(), rows - 3);
    EXPECT_LE(Column(14).size(), rows - 3);
}

TEST_F(HexdraTest, ModelRefusesItsSettingsBeforeChangingTheSheet)
{
    FillSheet({Ref("hm_y"), Ref("hm_x1"), Ref("hm_x2"), Ref("hm_z"), Ref("hm_t")});
    const long rows = Store().GetNumRows();
    const std::string text = RunScript("HexdraModel\r\n1\r\n2\r\n3\r\n0\r\n0\r\n0\r\n4\r\n5\r\n3\r\n2\r\n5\r\n"
                                       "HexdraModel\r\n1\r\n2\r\n10000\r\n0\r\n0\r\n0\r\n4\r\n5\r\n1\r\n2\r\n5\r\n");
    EXPECT_EQ(text, kStart + "\r\nHexdra\r\nLine 11: HexdraModel: 2 is out of range (3..103)\r\n"
                             "\r\nHexdra\r\nLine 16: HexdraModel: 10000 is out of range (0..9999)\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 5);
    EXPECT_EQ(Store().GetNumRows(), rows);

    // Two stages over four time points need 2 x 4 + 3 free columns.
    for (long c = 6; c <= 9990; ++c)
        Store().AddColumn(Series{1}, "filler", 0);
    // With 9990 columns in use, only 9 numbers are left up to 9999, fewer than the 11 needed. The
    // unchanged row and column counts show that this is found out before anything is written.
    EXPECT_EQ(RunScript("HexdraModel\r\n1\r\n2\r\n3\r\n0\r\n0\r\n0\r\n4\r\n5\r\n1\r\n4\r\n5\r\n"),
              kStart + "\r\nHexdra\r\nToo many columns. Sorry.\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumRows(), rows);
    EXPECT_EQ(Store().GetNumColumns(), 9990);
}

// On an empty sheet (or one whose columns hold no value) no column is
// stored, so no size check of the sheet bounds the time points: their span
// does, at most 101 from the first on, at both ends of the integers.
TEST_F(HexdraTest, ModelTakesAtMost101TimePointsAlsoOnAnEmptySheet)
{
    struct Case {
        const char* first;
        const char* last;
        const char* refusal;  // null: runs over every time point
        int timePoints;
    };
    // The extreme values guard the arithmetic of the span: from -2147483648 to 10 the difference
    // is 2147483658, more than a 32-bit int holds, and 2147483647 plus 100 would overflow as well.
    // The neighbours 101 and 102 fix the exact limit, since both ends count.
    const Case cases[] = {
        {"-2147483648", "10", "Line 11: HexdraModel: 10 is out of range (-2147483648..-2147483548)\r\n", 0},
        {"1", "2147483647", "Line 11: HexdraModel: 2147483647 is out of range (1..101)\r\n", 0},
        {"1", "102", "Line 11: HexdraModel: 102 is out of range (1..101)\r\n", 0},
        {"1", "101", nullptr, 101},
        {"-2147483648", "-2147483548", nullptr, 101},
        {"2147483647", "2147483647", nullptr, 1},
    };
    for (const bool emptyColumns : {false, true}) {
        Store().Clear();
        if (emptyColumns)
            for (long c = 1; c <= 5; ++c)
                Store().AddColumn(Series(20, M), "empty", c);
        // The store is not cleared between cases. The check for 0 columns after each one also
        // confirms that the next case starts from the same state.
        for (const Case& c : cases) {
            const std::string text = RunScript(std::string("HexdraModel\r\n1\r\n2\r\n3\r\n0\r\n0\r\n0\r\n4\r\n5\r\n") +
                                               c.first + "\r\n" + c.last + "\r\n5\r\n");
            const std::string where = std::string(emptyColumns ? "empty columns, " : "empty sheet, ") + c.first +
                                      ".." + c.last;
            if (c.refusal)
                EXPECT_EQ(text, kStart + "\r\nHexdra\r\n" + c.refusal + kEnd) << where;
            EXPECT_EQ(Count(text, "Z-Transformation"), c.timePoints) << where;
            EXPECT_EQ(Store().GetNumColumns(), 0) << where;
        }
    }
}

TEST_F(HexdraTest, CorrelationTestsAgreeWithCorTestAndTheNormalComparisons)
{
    // Input comes from the data sets rather than the sheet: 1 is x, 2 is y and 3 the time codes.
    // The command takes no parameter lines and overwrites set 1 with the standardised x.
    ScriptDataSet(1) = Ref("hx");
    ScriptDataSet(2) = Ref("hy");
    ScriptDataSet(3) = Ref("hc");
    const std::string text = RunScript("Hexdra__\r\n");
    ExpectNear(ScriptDataSet(1), Ref("hx_std"), "standardised x");
    EXPECT_EQ(ScriptDataSet(6), (Series{1, 2, 3, 4, 5}));
    Series slopes, zs;
    // Element 2 is the "a" of each time point's block, so data set 7 must hold the same slopes
    // that are printed.
    for (int t = 1; t <= 5; ++t)
        slopes.push_back(Ref("hd_t" + std::to_string(t))[2]);
    ExpectNear(ScriptDataSet(7), slopes, "slopes");
    ExpectNear(ScriptDataSet(8), Ref("hd_z"), "z");

    std::string blocks = "\r\nKorrelation über alles:\r\n" + Block(Ref("hd_all"));
    for (int t = 1; t <= 5; ++t)
        blocks += "\r\nKorrelation über " + std::to_string(t) + ":\r\n" + Block(Ref("hd_t" + std::to_string(t)), true);
    const Series par = Ref("hd_par");
    char compute[200];
    std::snprintf(compute, sizeof compute,
                  "\r\n***************************\r\ncompute m? = skala?z * (%lf + t * %lf) .\r\nexecute.\r\n\r\n",
                  par[3], par[2]);
    blocks += "\r\nKorrelation über Parameter:\r\n" + Block(par) + compute;
    blocks += "\r\nKorrelation über die Veränderung der Korrelation:\r\n" + Block(Ref("hd_change"));
    const Series chi = Ref("hd_chi");
    char chiLine[200];
    std::snprintf(chiLine, sizeof chiLine, "\r\nChi-Test auf gleiche Korrelationen:\r\nchi = %lf, FG = %.0lf (p = %.5lf)\r\n\r\n",
                  chi[0], chi[1], chi[2]);
    blocks += chiLine;
    blocks += "\r\nKorrelation Neu über alles:\r\n" + Block(Ref("hd_new"));
    // All blocks are searched for as one string, which also fixes their order and that nothing is
    // printed between them.
    EXPECT_NE(text.find(blocks), std::string::npos) << text;

    // Fisher z comparisons (the kernel's t with 90,000 df stands for the normal).
    const Series cmp = Ref("hd_cmp");
    // The order of the labels must follow the order of the values in hd_cmp, because both are read
    // with the same index.
    const char* labels[] = {"ro vs. rm p1-seitig", "ro vs. r1 p1-seitig", "ro vs. r5 p1-seitig", "r1 vs. r5 p1-seitig"};
    for (int i = 0; i < 4; ++i) {
        const std::vector<double> v = Values(text, labels[i]);
        ASSERT_EQ(v.size(), 1u) << labels[i];
        EXPECT_NEAR(v[0], cmp[i], 2e-6) << labels[i];
    }
    const std::vector<double> dependent = Values(text, "r1 vs. r5 UNABHÄNGIG p1-seitig");
    ASSERT_EQ(dependent.size(), 1u);
    EXPECT_NEAR(dependent[0], Ref("hd_dependent")[2], 2e-6);
}

TEST_F(HexdraTest, CorrelationTestsWithoutACorrelationOrTooWideATimeSpan)
{
    // Time 2 has no case; three cases at times 1 and 3.
    ScriptDataSet(1) = {1, 2, 3, 4, 5, 6};
    ScriptDataSet(2) = {2, 1, 4, 3, 6, 5};
    ScriptDataSet(3) = {1, 1, 1, 3, 3, 3};
    const std::string text = RunScript("Hexdra__\r\n");
    EXPECT_NE(text.find("\r\nKorrelation über 2:\r\nr = not computable (p = not computable) (Z = not computable)\r\n"
                        "a = not computable\r\nb = not computable\r\nn = 0\r\n"),
              std::string::npos)
        << text;
    // The list runs through the whole span from 1 to 3, so time 2 keeps its place although it has
    // no case. Index 1 in sets 7 and 8 is that time point and must be missing, not left out.
    EXPECT_EQ(ScriptDataSet(6), (Series{1, 2, 3}));
    EXPECT_EQ(ScriptDataSet(7)[1], M);
    EXPECT_EQ(ScriptDataSet(8)[1], M);
    // Three cases per time point: T - 3k = 0, and no comparison with N <= 3.
    EXPECT_NE(text.find("chi = not computable, FG = 1 (p = not computable)\r\n"), std::string::npos) << text;
    // The label keeps "r5" although the last time code here is 3.
    EXPECT_NE(text.find("r1 vs. r5 p1-seitig: not computable\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("r1 vs. r5 UNABHÄNGIG p1-seitig: not computable\r\n"), std::string::npos) << text;

    // Codes 0 and 150: the run ends; the next line does not run.
    ScriptDataSet(3) = {0, 150};
    // The span counts both ends: 150 - 0 + 1 = 151. The expected text has no kEnd, unlike the
    // refusals of HexdraModel, after which the script carries on.
    EXPECT_EQ(RunScript("Hexdra__\r\nTime Lag\r\n6\r\n1\r\n"),
              kStart + "\r\nHexdra\r\nLine 1: Hexdra__: time codes span 151 values (at most 101)\r\n");
}

}  // namespace
}  // namespace shelltest
