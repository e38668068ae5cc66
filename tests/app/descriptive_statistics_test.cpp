// Descriptive statistics and frequencies from the menu and from the
// selection dialog, against R (mean, sd, median, quantile type 6, table, qt).

#include "builtin_fixture.h"

namespace {

// Loads the reference columns A, B and C into sheet columns 1 to 3 before each test, so a test can
// reach its expected figures in ref under the same letter, as in "describeA" or "tintervalC".
// Tests that need special values add a column 4 of their own.
class DescriptiveTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Put(1, "A", ref["columnA"]);
        Put(2, "B", ref["columnB"]);
        Put(3, "C", ref["columnC"]);
    }
};

TEST_F(DescriptiveTest, OneMarkedColumnGivesTheShortTable)
{
    // With a column marked, the command computes straight away; with nothing marked, as in the
    // later tests, it opens the dialog instead.
    Mark({1});
    ASSERT_TRUE(commands->Run(11167));
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Variable", "N", "valide N", "valide %", "AM", "SD", "MD", "min", "max"}));
    const Series& r = ref["describeA"];  // N, valid N, mean, sd, median, q25, q50, q75, min, max
    const auto& row = rows[1];
    ASSERT_EQ(row.size(), 10u);  // the row ends in a tab
    EXPECT_EQ(row[0], "A");
    EXPECT_EQ(row[1], "24");
    EXPECT_EQ(row[2], "23");
    // One of the 24 entries is missing, so the valid share is 23 / 24 * 100 = 95.833.
    EXPECT_EQ(row[3], "95.833");
    ExpectCell(row[4], r[2]);
    ExpectCell(row[5], r[3]);
    ExpectCell(row[6], r[4]);
    // Indexes 5 to 7 of the reference hold the quartiles, which the short table leaves out, so min
    // and max come from 8 and 9.
    ExpectCell(row[7], r[8]);
    ExpectCell(row[8], r[9]);
    EXPECT_EQ(row[9], "");
    EXPECT_TRUE(work.gMainInput.empty());
}

TEST_F(DescriptiveTest, ThreeMarkedColumnsGiveOneRowEach)
{
    // Marked out of order on purpose: the rows are still expected in sheet order, A, B, C.
    Mark({3, 1, 2});
    ASSERT_TRUE(commands->Run(11167));
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 9u);
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('A' + i));
        const Series& r = ref["describe" + name];
        EXPECT_EQ(rows[i + 1][0], name);
        ExpectCell(rows[i + 1][4], r[2]);
        ExpectCell(rows[i + 1][5], r[3]);
    }
    // A run from the menu adds no confidence interval table.
    EXPECT_EQ(report.Text().find("CI95"), std::string::npos);
}

TEST_F(DescriptiveTest, DialogWithEveryOptionMatchesR)
{
    Open(11167);  // nothing marked: the dialog with code 1
    EXPECT_EQ(dialog->GetWindowText(), "Descriptive Statistics");
    Pick(Auswahl::kRightList, {1, 3});
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 14, 15})
        ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kOptionIds[i]));
    Start();
    const Rows rows = TableRows();
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Variable", "N", "valide N", "valide %", "AM", "SD", "VAR", "MD",
                                                 "Q25", "Q50", "Q75", "Modus", "Range", "Q25-Q75", "min", "max"}));
    for (const char* name : {"A", "C"}) {
        const Series& r = ref[std::string("describe") + name];
        const auto row = Row(rows, name);
        ASSERT_EQ(row.size(), 16u);
        ExpectCell(row[4], r[2]);
        ExpectCell(row[5], r[3]);
        // The reference holds no variance, so it is derived as the square of the standard
        // deviation.
        ExpectCell(row[6], r[3] * r[3]);
        ExpectCell(row[7], r[4]);
        ExpectCell(row[8], r[5]);
        ExpectCell(row[9], r[6]);
        ExpectCell(row[10], r[7]);
        EXPECT_EQ(row[11], "ni");
        ExpectCell(row[12], r[9] - r[8]);
        // This cell is text rather than one number: lower quartile, upper quartile and, in
        // brackets, the distance between them.
        EXPECT_EQ(row[13], Printf("%lf-%lf (%lf)", r[5], r[7], r[7] - r[5]));
        ExpectCell(row[14], r[8]);
        ExpectCell(row[15], r[9]);

        // The t interval of N values uses N - 1 degrees of freedom.
        const Series& t = ref[std::string("tinterval") + name];
        // These flags make the test fail when an interval row is absent; without them the loop
        // would simply compare nothing and pass.
        bool twoTailed = false, oneTailed = false;
        bool inColumn = false;
        for (const auto& cells : rows) {
            // The interval rows don't name their column. A four-cell row with a single space in
            // its second cell, other than the "Variable" heading, starts a column's block, and the
            // rows after it belong to that column until the next such row.
            if (cells.size() == 4 && cells[1] == " " && cells[0] != "Variable")
                inColumn = cells[0] == name;
            if (!inColumn || cells.size() != 4)
                continue;
            if (cells[0] == "T-Distribution intervall (2-tailed)") {
                ExpectCell(cells[1], t[0]);
                ExpectCell(cells[2], t[1]);
                twoTailed = true;
            }
            if (cells[0] == "T-Distribution intervall (1-tailed)") {
                ExpectCell(cells[1], t[2]);
                ExpectCell(cells[2], t[3]);
                oneTailed = true;
            }
        }
        EXPECT_TRUE(twoTailed && oneTailed) << name;
    }
    EXPECT_EQ(store.CountMarkedColumns(), 0);
}

// P-Kolmogorov leaves out values of -1 (the missing code of questionnaire
// items); the report says how many, column by column.
TEST_F(DescriptiveTest, Ci95TableSaysHowManyValuesOfMinusOneKolmogorovLeftOut)
{
    // Three of the ten values are -1, which gives the 3 in the expected warning. Column A is
    // picked beside it to show that a column without such values gets no warning.
    Put(4, "items", {2, -1, 3, 4, -1, 5, 3, -1, 2, 4});
    Open(11167);
    Pick(Auswahl::kRightList, {1, 4});
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kOptionIds[kOptionCi95]));
    const std::size_t from = report.Text().size();
    Start();
    const std::string text = report.Text().substr(from);
    EXPECT_NE(text.find("Warning: values of items left out of P-Kolmogorov because they are -1: 3<br>"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("values of A left out"), std::string::npos);
    // The warning has to follow a finished table, not stand inside the first one.
    EXPECT_LT(text.find("</table>"), text.find("values of items left out"));
}

TEST_F(DescriptiveTest, StandardOptionsAndUserMissingValue)
{
    Put(4, "W", {-1, 2, 4, -1, 6});
    Open(11167);
    Pick(Auswahl::kRightList, {4});
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStandard));
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
    ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kMissingEdit, "-1"));
    Start();
    Rows rows = TableRows();
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Variable", "N", "valide N", "valide %", "AM", "SD", "MD"}));
    // With -1 as missing, 2, 4 and 6 remain: 3 of 5 is 60 %, the mean and median are 4, and the SD
    // is sqrt((4 + 0 + 4) / 2) = 2.
    EXPECT_EQ(Row(rows, "W"), (std::vector<std::string>{"W", "5", "3", "60.000", "4.000000", "2.000000", "4.000000"}));

    // "Missing" ticked with an empty or unreadable field is refused and
    // said: nothing runs, no missing value is taken for 0.
    const std::size_t before = report.Text().size();
    platform::harness::ProcessEvents();
    for (const char* text : {"", "abc"}) {
        SCOPED_TRACE(text);
        // A fresh asker for each text starts with no questions recorded, so exactly one message
        // must come from this run.
        platform::harness::ScriptedAsker asker;
        dialog->SetDlgItemText(Auswahl::kMissingEdit, text);
        Start();
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: missing value. Sorry.");
        EXPECT_EQ(report.Text().size(), before);
    }
    // Cleared, it defines no missing value: -1 counts again (mean 2).
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
    Start();  // the list keeps its selection
    // Reading from the earlier report length skips the first table, which also has a row W.
    rows = TableRows(before);
    EXPECT_EQ(Row(rows, "W")[2], "5");
    EXPECT_EQ(selection.MissingDefined, 0);
}

TEST_F(DescriptiveTest, FrequenciesFromTheMenuMatchTable)
{
    Mark({1});
    ASSERT_TRUE(commands->Run(11168));
    const Rows rows = TableRows();
    const Series& values = ref["frequencyValuesA"];
    const Series& counts = ref["frequencyCountsA"];
    // The four extra rows are the heading, Sum, Missing and Total.
    ASSERT_EQ(rows.size(), values.size() + 4);
    EXPECT_EQ(rows[0][0], "A");
    double cumulative = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[0], Printf("%.3lf", values[i]));
        EXPECT_EQ(row[1], Printf("%.0lf", counts[i]));
        // Shares of the values are taken of the 23 valid entries, while the Missing row below is
        // taken of all 24: 1 / 24 = 4.167 %.
        cumulative += counts[i] / 23 * 100;
        EXPECT_NEAR(Number(row[2]), counts[i] / 23 * 100, 5e-4);
        EXPECT_NEAR(Number(row[3]), cumulative, 1e-3);
    }
    EXPECT_EQ(Row(rows, "Sum")[1], "23");
    EXPECT_EQ(Row(rows, "Missing")[1], "1");
    EXPECT_EQ(Row(rows, "Missing")[2], "4.167");
    EXPECT_EQ(Row(rows, "Total")[1], "24");
}

TEST_F(DescriptiveTest, FrequencyClassesFromTheDialog)
{
    // The entry 9999.991111 counts as missing. That leaves three valid values, so the value 1 has
    // 1 / 3 = 33.333 %, and Missing has 1 / 4 = 25.000 %.
    Put(4, "K", {1, 2, 9999.991111, 4});
    Mark({});
    Open(11168);
    EXPECT_EQ(selection.NumericOption, -1);
    Pick(Auswahl::kRightList, {4});
    Start();
    Rows rows = TableRows();
    EXPECT_EQ(Row(rows, "1.000")[2], "33.333");
    EXPECT_EQ(Row(rows, "Missing")[2], "25.000");
    EXPECT_EQ(Row(rows, "Total")[1], "4");

    const std::size_t before = report.Text().size();
    Pick(Auswahl::kRightList, {4, 2});  // column 4 off, column 2 on
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kCategorizeBox));
    ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kCategorizeEdit, "4"));
    Start();
    rows = TableRows(before);
    ASSERT_GE(rows.size(), 4u);
    // Classes start at the minimum, follow each other, only the last includes its bound.
    const std::string first = rows[1][0];
    // rfind with position 0 only matches at the start of the text, so the first class must open
    // with 11.8, the minimum of B.
    EXPECT_EQ(first.rfind("11.8>= x <", 0), 0u) << first;
    double total = 0;
    std::size_t i = 1;
    for (; rows[i][0] != "Sum"; ++i) {
        total += Number(rows[i][1]);
        // The last class is recognised by looking one row ahead for Sum.
        const bool last = rows[i + 1][0] == "Sum";
        // Classes before the last must not contain "<="; the next check then requires "<=" in the
        // last one and "<" in the others.
        EXPECT_EQ(rows[i][0].find("<="), last ? rows[i][0].find("<=") : std::string::npos);
        EXPECT_NE(rows[i][0].find(last ? "<=" : "<"), std::string::npos);
    }
    // A value that fell between two classes, or was counted in both, would move the sum away from
    // the 24 entries of B.
    EXPECT_EQ(total, 24);
}

}  // namespace
