// The dialog "Fit Polynom" and the two polynomial fits: least squares of a
// chosen order (11255) and the simplex search (11253).

#include "main_window_analyses_fixture.h"

#include "stats/PolyDialog.h"

namespace {

using platform::harness::ClickControl;
using platform::harness::ControlText;
using platform::harness::IsControlEnabled;
using P = PolyDialog;

// Drives the polynomial dialog by script, through the menu commands or built directly, and checks
// what comes back in the caller's variables, the report and the sheet. The command cases share one
// path: columns are put into the sheet, the report's length is noted, the command runs with a
// script that fills in the dialog and ends it, and then only the report text added since is read.
// A fit that succeeds adds one column of fitted values after the existing ones, so the column
// count tells success from refusal. The noted length has to be taken before the command, or the
// new tables can't be told from earlier ones.
class PolynomialFitTest : public MainAnalysesTest {};

TEST_F(PolynomialFitTest, DialogShowsOrderModeOrCoefficientModeAndCancelWritesNothing)
{
    Put(1, "x", {1, 2, 3, 4, 5});
    Put(2, "y", {2, 5, 10, 17, 26});
    // Length and column count together show that Cancel left no trace: a heading alone would
    // already lengthen the report.
    const std::size_t before = report.Text().size();
    const struct {
        int command;
        bool orderMode;
    } cases[] = {{11255, true}, {11253, false}};
    for (const auto& c : cases) {
        RunWithDialog(c.command, [&](platform::Dialog& d) {
            EXPECT_EQ(d.GetResourceId(), 50014);
            EXPECT_EQ(IsControlEnabled(d, P::kOrder), c.orderMode) << c.command;
            // The two modes are exclusive: with 11255 the order edit offers 8 and the coefficient
            // edits are locked, with 11253 the order edit is empty and locked and the coefficients
            // can be typed.
            EXPECT_EQ(ControlText(d, P::kOrder), c.orderMode ? "8" : "") << c.command;
            for (int edit : P::kCoefficientEdits) {
                EXPECT_EQ(ControlText(d, edit), "1.00000") << edit;
                EXPECT_EQ(IsControlEnabled(d, edit), !c.orderMode) << edit;
            }
            // A real pick is made first, so that Cancel has something to discard.
            PickItem(d, P::kYList, 1);
            EXPECT_TRUE(ClickControl(d, platform::IDCANCEL));
        });
    }
    EXPECT_EQ(Columns(), 2);
    EXPECT_EQ(report.Text().size(), before);
}

TEST_F(PolynomialFitTest, OkWritesPicksCoefficientsAndOrderAndNumberingDropsTheXPick)
{
    Put(1, "x", {1, 2, 3});
    Put(2, "y", {1, 4, 9});
    Put(3, "z", {0, 1, 0});
    PolyCoefficients record{};
    record.fill(1.0);
    int xColumn = 0, yColumn = 0;
    {
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            PickItem(d, P::kXList, 0);
            PickItem(d, P::kYList, 2);
            // The first click turns numbering on and locks the x list, the second turns it off
            // again. The list is usable afterwards, but the pick of item 0 is gone.
            ASSERT_TRUE(ClickControl(d, P::kXNumbering));
            EXPECT_FALSE(IsControlEnabled(d, P::kXList));
            ASSERT_TRUE(ClickControl(d, P::kXNumbering));
            EXPECT_TRUE(IsControlEnabled(d, P::kXList));
            // Edits are read by their first nine characters.
            Retype(d, P::kCoefficientEdits[0], "1.23456789");  // x^5, entry 7
            // The edits run from the highest power down and the record from the lowest up, so edit
            // i lands in entry 7 - i: edit 7 in entry 0, edit 6 in entry 1.
            Retype(d, P::kCoefficientEdits[7], "-2.5");         // x^-2, entry 0
            Retype(d, P::kCoefficientEdits[6], "1e3");          // x^-1, entry 1
            EXPECT_TRUE(ClickControl(d, platform::IDOK));
        });
        PolyDialog dialog(host.get(), &record, sheet, &xColumn, &yColumn, 3);
        EXPECT_EQ(dialog.Execute(), platform::IDOK);
    }
    EXPECT_EQ(xColumn, 0);  // unchecking left the x list without a pick
    // List items count from 0 and columns from 1: item 2 is column 3.
    EXPECT_EQ(yColumn, 3);
    // Ten characters were typed; the ninth is the 8, so the final 9 is dropped.
    EXPECT_DOUBLE_EQ(record[7], 1.2345678);
    EXPECT_DOUBLE_EQ(record[0], -2.5);
    EXPECT_DOUBLE_EQ(record[1], 1000.0);
    // An edit that was not retyped hands back the 1 it was filled with.
    EXPECT_DOUBLE_EQ(record[4], 1.0);
    EXPECT_EQ(record[8], 0.0);  // coefficient mode: the order edit is empty

    // Cancel leaves the caller's record and columns as they were.
    PolyCoefficients untouched = record;
    // With three columns in the sheet no pick yields 7 or 8, so a write on Cancel would show: item
    // 0 would turn y2 into 1.
    int x2 = 7, y2 = 8;
    {
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            PickItem(d, P::kYList, 0);
            Retype(d, P::kCoefficientEdits[3], "42");
            EXPECT_TRUE(ClickControl(d, platform::IDCANCEL));
        });
        PolyDialog dialog(host.get(), &untouched, sheet, &x2, &y2, 3);
        EXPECT_EQ(dialog.Execute(), platform::IDCANCEL);
    }
    EXPECT_EQ(untouched, record);
    EXPECT_EQ(x2, 7);
    EXPECT_EQ(y2, 8);
}

TEST_F(PolynomialFitTest, LeastSquaresCubicMatchesRWithMissingCells)
{
    Put(1, "px", Ref("polyX"));
    Put(2, "py", Ref("polyY"));
    const std::size_t from = report.Text().size();
    RunWithDialog(11255, [&](platform::Dialog& d) {
        PickItem(d, P::kXList, 0);
        PickItem(d, P::kYList, 1);
        // The order counts coefficients, not the highest power: 4 fits x^0 to x^3, a cubic.
        Retype(d, P::kOrder, "4");
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    ASSERT_EQ(Columns(), 3);
    EXPECT_STREQ(store.GetColumnName(3), "y*");
    // "y*" is missing where x is.
    ExpectSeries(Column(3), Ref("polyFitted"), 1e-8);

    const std::string html = Since(from);
    EXPECT_TRUE(Has(html, "<h1>Polynom (Least-Square-Method)</h1>"));
    EXPECT_TRUE(Has(html, "Polynom for:\r\n<br>\r\n<br>x(px)\r\n<br>")) << html;
    EXPECT_TRUE(Has(html, "y(py)\r\n<br>"));
    const Rows rows = TableRows(from);
    // One heading row, four coefficients and the correlation.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], "Value");
    const Series& a = Ref("polyCoefficients");
    for (int i = 0; i < 4; ++i) {
        const auto row = Row(rows, "x^" + std::to_string(i));
        // The tolerance is relative, so a small coefficient is held to as many digits as a large
        // one.
        EXPECT_NEAR(Number(row[1]), a[i], 1e-6 * std::fabs(a[i])) << i;
    }
    ExpectCell(Row(rows, "Correlation of y with y*")[1], Ref("polyCorrelation")[0]);
}

TEST_F(PolynomialFitTest, LeastSquaresWithoutXColumnNumbersTheValues)
{
    // y = 1 + 2x - x^2 at x = 1 .. 6.
    Put(1, "q", {2, 1, -2, -7, -14, -23});
    const std::size_t from = report.Text().size();
    RunWithDialog(11255, [&](platform::Dialog& d) {
        // Only y is picked; with no x pick the row numbers serve as x.
        PickItem(d, P::kYList, 0);
        Retype(d, P::kOrder, "3");
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    const std::string html = Since(from);
    EXPECT_TRUE(Has(html, "x is numbered from 1, 2, ... n"));
    const Rows rows = TableRows(from);
    EXPECT_NEAR(Number(Row(rows, "x^0")[1]), 1.0, 1e-9);
    EXPECT_NEAR(Number(Row(rows, "x^1")[1]), 2.0, 1e-9);
    EXPECT_NEAR(Number(Row(rows, "x^2")[1]), -1.0, 1e-9);
    EXPECT_EQ(Row(rows, "Correlation of y with y*")[1], "1.000000");
    ExpectSeries(Column(2), {2, 1, -2, -7, -14, -23}, 1e-9);
}

// Above order 8 every term is fitted: y = 1 + x + ... + x^9 at x = 1 .. 12
// (whole numbers, exact) gives back its ten coefficients of 1 at order 10;
// order 13, more coefficients than points, is refused with the message
// instead of printing terms that were never fitted.
TEST_F(PolynomialFitTest, OrdersAboveEightFitEveryTermOrAreRefused)
{
    Series y;
    for (int i = 1; i <= 12; ++i) {
        double sum = 0, power = 1;
        // The power is raised after it is added, so the sum starts with x^0. At i = 2 it is 1023,
        // at i = 12 it is 5628851293, still exact in a double.
        for (int j = 0; j <= 9; ++j, power *= i)
            sum += power;
        y.push_back(sum);
    }
    Put(1, "y", y);
    std::size_t from = report.Text().size();
    RunWithDialog(11255, [&](platform::Dialog& d) {
        PickItem(d, P::kYList, 0);
        Retype(d, P::kOrder, "10");
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    const Rows rows = TableRows(from);
    for (int j = 0; j < 10; ++j)
        EXPECT_NEAR(Number(Row(rows, "x^" + std::to_string(j))[1]), 1.0, 1e-7) << j;
    EXPECT_EQ(Row(rows, "Correlation of y with y*")[1], "1.000000");
    // The values run from 10 to about 5.6e9, so the tolerance is scaled to the largest.
    ExpectSeries(Column(2), y, 1e-6 * y.back());

    // The asker must exist before the command runs, as the refusal's message is answered while the
    // command is still under way.
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    from = report.Text().size();
    RunWithDialog(11255, [&](platform::Dialog& d) {
        PickItem(d, P::kYList, 0);
        Retype(d, P::kOrder, "13");
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "An error occured. Order of polynom has to be set down.");
    EXPECT_EQ(Since(from), "");
    // These are y and the fit of order 10; the refused run added none.
    EXPECT_EQ(Columns(), 2);
}

TEST_F(PolynomialFitTest, OrdersBeyondTheLargestAreRefusedWhateverTheirSize)
{
    Put(1, "q", {2, 1, -2, -7, -14, -23});
    // 1e308 is a valid double but far outside the range of an int, and nan compares false with
    // every number, so a plain "greater than the largest" test would not catch it.
    for (const char* order : {"21", "1e9", "1e308", "-1e308", "nan", "inf"}) {
        SCOPED_TRACE(order);
        // A new asker for each order keeps the count of messages at one per run.
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        const std::size_t from = report.Text().size();
        RunWithDialog(11255, [&](platform::Dialog& d) {
            PickItem(d, P::kYList, 0);
            Retype(d, P::kOrder, order);
            EXPECT_TRUE(ClickControl(d, platform::IDOK));
        });
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "An error occured. Order of polynom has to be set down.");
        EXPECT_EQ(Since(from), "");
        EXPECT_EQ(Columns(), 1);
    }
}

TEST_F(PolynomialFitTest, SimplexFindsTheStartVertexAndKeepsRowsAligned)
{
    // y = x^2 + 1, a corner of the start simplex; row 3 lacks y and row 5
    // has x = 0, which the terms 1/x cannot take.
    Series x, y;
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i + 1.0);
    }
    // Index 2 is row 3 and index 4 is row 5.
    y[2] = kMissingValue;
    x[4] = 0;
    Put(1, "x", x);
    Put(2, "y", y);
    const std::size_t from = report.Text().size();
    RunWithDialog(11253, [&](platform::Dialog& d) {
        PickItem(d, P::kXList, 0);
        PickItem(d, P::kYList, 1);
        // The coefficients stay at their preset 1, which is what puts 1 for x^2 and 1 for the
        // constant among the corners.
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    EXPECT_TRUE(Has(Since(from), "<h1>Polynom (Simplex-Method)</h1>"));
    const Rows rows = TableRows(from);
    const std::pair<const char*, const char*> expected[] = {
        {"x^5", "0.000000"}, {"x^4", "0.000000"}, {"x^3", "0.000000"},  {"x^2", "1.000000"},
        {"x", "0.000000"},   {"Constant", "1.000000"}, {"x^-1", "0.000000"}, {"x^-2", "0.000000"},
        {"Mean Deviation", "0.000000"},
    };
    for (const auto& [label, value] : expected)
        EXPECT_EQ(Row(rows, label)[1], value) << label;
    ASSERT_EQ(Columns(), 3);
    Series fitted;
    // Rows left out of the fit keep their place as missing cells: row 4 still holds 17 and row 6
    // holds 37, rather than moving up.
    for (int i = 1; i <= 10; ++i)
        fitted.push_back(i == 3 || i == 5 ? kMissingValue : i * i + 1.0);
    ExpectSeries(store.ColumnArray(3), fitted, 0);
}

TEST_F(PolynomialFitTest, SimplexStartsFromTheTypedCoefficients)
{
    // y = 2x^2 + 3 is a corner of the simplex only when the start holds 2
    // for x^2 and 3 for the constant.
    Series y;
    for (int i = 1; i <= 8; ++i)
        y.push_back(2.0 * i * i + 3);
    Put(1, "y", y);
    const std::size_t from = report.Text().size();
    RunWithDialog(11253, [&](platform::Dialog& d) {
        PickItem(d, P::kYList, 0);
        // The other six coefficients keep their preset 1, yet the result must show 0 for them
        // where the data has no such term.
        Retype(d, 50101, "2");  // x^2
        Retype(d, 50128, "3");  // constant
        EXPECT_TRUE(ClickControl(d, platform::IDOK));
    });
    EXPECT_TRUE(Has(Since(from), "x is numbered from 1, 2, ... n"));
    const Rows rows = TableRows(from);
    EXPECT_EQ(Row(rows, "x^2")[1], "2.000000");
    EXPECT_EQ(Row(rows, "Constant")[1], "3.000000");
    EXPECT_EQ(Row(rows, "x")[1], "0.000000");
    EXPECT_EQ(Row(rows, "Mean Deviation")[1], "0.000000");
    // The tolerance is 0 because a corner reproduces whole numbers exactly.
    ExpectSeries(Column(2), y, 0);
}

TEST_F(PolynomialFitTest, SimplexRefusesNineHundredValues)
{
    Series y900, y899;
    for (int i = 1; i <= 900; ++i)
        y900.push_back(i * static_cast<double>(i) + 1);
    // The same values without the last, one below the limit the message names: 900 itself is
    // refused, 899 is fitted.
    y899.assign(y900.begin(), y900.end() - 1);
    Put(1, "y900", y900);
    Put(2, "y899", y899);
    // The refused run goes first, so the count stays at the two source columns, and the fit of 899
    // then becomes column 3.
    for (const int n : {900, 899}) {
        const std::size_t from = report.Text().size();
        RunWithDialog(11253, [&](platform::Dialog& d) {
            PickItem(d, P::kYList, n == 900 ? 0 : 1);
            EXPECT_TRUE(ClickControl(d, platform::IDOK));
        });
        const std::string html = Since(from);
        // The heading appears in both runs; only the error line and the missing column mark the
        // refusal.
        EXPECT_EQ(Has(html, "<h1>Polynom (Simplex-Method)</h1>"), true) << n;
        EXPECT_EQ(Has(html, "Error: y-data is limited to N=900. "), n == 900) << n;
        EXPECT_EQ(Columns(), n == 900 ? 2 : 3) << n;
    }
    ExpectSeries(Column(3), y899, 1e-6);
}

}  // namespace
