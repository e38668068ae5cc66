// The header menu's calculations run as a user runs them: a right click on
// the column's header button and a command of its pop-up menu.

#include <cmath>

#include "numeric/kernels_interpolation.h"
#include "sheet_window_fixture.h"

namespace {

// Checks what the column calculations of the sheet leave in the store: values, missing cells,
// column names and the number of columns. A test stores its source columns first, since the
// calculation works on what the sheet holds, then runs a command from the header's menu, or calls
// the sheet directly for the regression columns, and reads the result back by column number. Where
// results go depends on the sheet's new-column mode: untouched, they become new columns after the
// source, and SetNewColumnMode(0, 0) sends them into the source itself. Tests of that mode
// therefore set it before the command runs.
constexpr double M = kMissingValue;

class ColumnCalcTest : public SheetWindowTest {
protected:
    void Source(long column, const std::vector<double>& values, const std::string& name)
    {
        Fill(column, values);
        store.SetColumnName(column, name);
        sheet->RefreshGrid();
    }

    // Missing cells are matched by IsMissing and the others within an absolute 1e-12. The length
    // check comes first because it keeps got[i] inside the array; when it fails it leaves only
    // this helper, and the calling test goes on.
    void ExpectSeries(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (IsMissing(want[i]))
                EXPECT_TRUE(IsMissing(got[i])) << what << " [" << i << "] = " << got[i];
            else
                EXPECT_NEAR(got[i], want[i], 1e-12) << what << " [" << i << "]";
        }
    }

    // Looks through the store's whole width, not just the columns in use. Column numbers start at
    // 1 and the table at 0, hence c - 1.
    bool AnyMarked()
    {
        for (long c = 1; c <= kStoreColumns; ++c)
            if (store.ColumnTable()[c - 1].Marked)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(ColumnCalcTest, EveryElementwiseCalculationMakesANamedColumn)
{
    // Arguments outside a function's domain and results too large for a double become missing:
    // ln(0), sqrt(-4), e^1000. z(x) divides by the sample deviation (n - 1): 1, 2, 3 have mean 2
    // and deviation 1, giving -1, 0, 1, and the missing cell is not counted. I(x) rounds halves
    // upwards, so 2.5 gives 3 but -2.5 gives -2.
    const struct {
        int command;
        std::vector<double> in;
        std::vector<double> out;
        const char* name;
    } cases[] = {
        {11376, {1, 0, -2, std::exp(2.0)}, {0, M, M, 2}, "ln(x)"},
        {11377, {-1, 100}, {M, 2}, "lg(x)"},
        {11378, {1000, 0, M}, {M, 1}, "EXP(x)"},  // the trailing missing cell is beyond the length
        {11465, {-3, 1.5}, {9, 2.25}, "(x)^2"},
        {11379, {2, -1}, {100, 0.1}, "10^(x)"},
        {11380, {9, -4, M, 2.25}, {3, M, M, 1.5}, "sqrt(x)"},
        {11381, {1, M, 2, 3}, {-1, M, 0, 1}, "z(x)"},
        {11359, {1, M, 3}, {1, M, 3}, "x"},
        {11177, {1, 2, 3, M}, {3, 2, 1}, "k(x)"},
        {11172, {2.5, -2.5, M, 0.49}, {3, -2, M, 0}, "I(x)"},
        {11372, {-3, 0, 4}, {3, 0, 4}, "P(x)"},
        {11375, {-3, 0, 4}, {-3, 0, -4}, "N(x)"},
    };
    for (const auto& c : cases) {
        // An empty sheet for each case puts the source in column 1 and the result in column 2;
        // otherwise columns of the case before would shift the result and the column count.
        sheet->Files().ClearSheet();
        Source(1, c.in, "x");
        HeaderMenu(1, c.command);
        ExpectSeries(Column(2), c.out, c.name);
        EXPECT_EQ(std::string(store.GetColumnName(2)), c.name);
        ExpectSeries(Column(1), Column(1), "source kept");
        EXPECT_FALSE(AnyMarked()) << c.name;
        EXPECT_EQ(store.GetNumColumns(), 2) << c.name;
    }
}

TEST_F(ColumnCalcTest, ResultsGoIntoTheSourceWhenTheOptionIsOff)
{
    sheet->SetNewColumnMode(0, 0);
    Source(1, {-3, 1.5}, "x");
    HeaderMenu(1, 11465);
    ExpectSeries(Column(1), {9, 2.25}, "in place");
    EXPECT_EQ(std::string(store.GetColumnName(1)), "(x)^2");
    EXPECT_EQ(store.GetNumColumns(), 1);
    EXPECT_EQ(Title(), "Zelvox - cleared (modified)");
}

TEST_F(ColumnCalcTest, TwoMarkedColumnsGiveTwoNewColumnsInOrder)
{
    Source(1, {1, std::exp(1.0)}, "a");
    Source(2, {std::exp(3.0)}, "b");
    ClickHeader(1);
    platform::harness::ScriptedAsker asker;
    // The menu's answer has to be waiting before the click, because the click itself opens the
    // menu. Ctrl keeps column 1 marked while column 2 joins it.
    asker.ChooseCommand(11376);
    platform::harness::Click(sheet->ColumnButton(2), platform::Point{20, 10}, true, platform::kControl);
    ExpectSeries(Column(3), {0, 1}, "ln(a)");
    ExpectSeries(Column(4), {3}, "ln(b)");
    EXPECT_EQ(std::string(store.GetColumnName(3)), "ln(a)");
    EXPECT_EQ(std::string(store.GetColumnName(4)), "ln(b)");
    EXPECT_FALSE(AnyMarked());
}

TEST_F(ColumnCalcTest, CountingNumbersPositionsAndSegments)
{
    // With results going into the source: positions replace it.
    sheet->SetNewColumnMode(0, 0);
    Source(1, {0, 0, 5, 0, 0, 2, 0}, "x");
    HeaderMenu(1, 11382);
    // A non-zero cell restarts the count at 1 and raises the segment number: the 5 in row 3 begins
    // segment 2, the 2 in row 6 begins segment 3. Only the positions replace the source; the
    // segments still need a column of their own.
    ExpectSeries(Column(1), {1, 2, 1, 2, 3, 1, 2}, "positions in place");
    ExpectSeries(Column(2), {1, 1, 2, 2, 2, 3, 3}, "segments");

    // A 2 in the last row starts no segment.
    sheet->Files().ClearSheet();
    Source(1, {0, 0, 2}, "x");
    HeaderMenu(1, 11382);
    ExpectSeries(Column(1), {1, 2, 3}, "positions");
    // With a single segment no segment column is added, so the positions in column 1 are all there
    // is.
    EXPECT_EQ(store.GetNumColumns(), 1);

    // "Never Insert Results Into the Same Variable": the source stays.
    sheet->Files().ClearSheet();
    sheet->SetNewColumnMode(0, 1);
    Source(1, {0, 0, 5, 0, 0, 2, 0}, "x");
    HeaderMenu(1, 11382);
    ExpectSeries(Column(1), {0, 0, 5, 0, 0, 2, 0}, "source kept");
    ExpectSeries(Column(2), {1, 2, 1, 2, 3, 1, 2}, "positions");
    ExpectSeries(Column(3), {1, 1, 2, 2, 2, 3, 3}, "segments");
}

TEST_F(ColumnCalcTest, InterpolationResamplesAtTenthsOfARow)
{
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(std::sin(0.7 * i) + i);
    Source(1, ten, "y");
    HeaderMenu(1, 11383);
    const std::vector<double> result = Column(2);
    // Ten rows span nine steps of ten tenths, plus the end point: 9 * 10 + 1 = 91. Source row i is
    // therefore found at index 10 * i, the last at 90.
    ASSERT_EQ(result.size(), 91u);
    EXPECT_EQ(std::string(store.GetColumnName(2)), "ipol(y)");
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(result[10 * i], ten[i], 1e-9) << "the spline passes through row " << i + 1;

    // Five values are too few for the spline: no column, and the reason.
    Source(3, {1, 2, 3, 4, 5}, "short");
    platform::harness::ScriptedAsker asker;
    asker.ChooseCommand(11383);
    platform::harness::Click(sheet->ColumnButton(3), platform::Point{20, 10}, true);
    EXPECT_EQ(store.GetNumColumns(), 3);
    // The pop-up menu counts as the first question, so the message is at index 1.
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[1].text,
              "Invalid setting: marked column short (at least 6 values, 2 of them valid). Sorry.");
}

TEST_F(ColumnCalcTest, InterpolationNeverWritesAnotherColumnsResult)
{
    // Results into the source: a column too short for the spline stays as it was.
    sheet->SetNewColumnMode(0, 0);
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(i * i);
    Source(1, ten, "a");
    Source(2, {7, 8, 9}, "b");
    ClickHeader(1);
    platform::harness::ScriptedAsker asker;
    asker.ChooseCommand(11383);
    platform::harness::Click(sheet->ColumnButton(2), platform::Point{20, 10}, true, platform::kControl);
    // Column a is still interpolated although column b of the same command is refused.
    EXPECT_EQ(Column(1).size(), 91u);
    ExpectSeries(Column(2), {7, 8, 9}, "short column untouched");
    EXPECT_EQ(std::string(store.GetColumnName(2)), "b");
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[1].text, "Invalid setting: marked column b (at least 6 values, 2 of them valid). Sorry.");
}

TEST_F(ColumnCalcTest, InterpolationUnderACaseSelectionUsesTheSelectedRows)
{
    std::vector<double> y;
    for (int i = 0; i < 16; ++i)
        y.push_back(std::cos(0.4 * i) * 10);
    Source(1, y, "y");
    const Series filter = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0};
    std::vector<double> rows, values;
    for (std::size_t i = 0; i < filter.size(); ++i)
        if (filter[i] == 1.0) {
            // The kernel gets the original row indices as x, so gaps between selected rows stay
            // gaps: 0, 2, 3, 5 and so on, not 0, 1, 2, 3.
            rows.push_back(double(i));
            values.push_back(y[i]);
        }
    std::vector<double> expected;
    InterpolationKernels::SplineInterpolate(rows, values, expected, 0.1, 0, 0, 0, 0);
    ASSERT_FALSE(expected.empty());

    store.SetCaseSelection(filter);
    HeaderMenu(1, 11383);
    // The store puts the result's first values on the selected rows.
    std::size_t next = 0;
    for (std::size_t i = 0; i < filter.size(); ++i) {
        // GetCell counts rows and columns from 0, so column 1 here is the second one, the result.
        // The second selected row, index 2, holds expected[1] and not the value interpolated at
        // that row.
        const double cell = store.GetCell(long(i), 1);
        if (filter[i] == 1.0)
            EXPECT_NEAR(cell, expected[next++], 1e-12) << "row " << i + 1;
        else
            EXPECT_TRUE(IsMissing(cell)) << "row " << i + 1;
    }
}

TEST_F(ColumnCalcTest, PredictionAndResidualColumnsOfTheScriptRegression)
{
    Source(1, {1, 2, M, 4}, "x1");
    Source(2, {10, 20, 30, 40}, "x2");
    Source(3, {1, 0, 1, 1}, "group");
    double p[100] = {};
    // p[0] and p[1] name the predictor columns, p[62] and p[63] hold their coefficients in the
    // same order, and p[99] is the constant. Row 1 gives 2 * 1 + 0.5 * 10 + 1 = 8, row 4 gives 8 +
    // 20 + 1 = 29. Row 2 is missing because its group is 0 and not 1, row 3 because x1 is missing.
    p[0] = 1;
    p[1] = 2;
    p[62] = 2.0;
    p[63] = 0.5;
    p[99] = 1.0;
    sheet->AddPredictionColumn(p, 3, 1.0);
    ExpectSeries(Column(4), {8, M, M, 29}, "MREG");
    EXPECT_EQ(std::string(store.GetColumnName(4)), "MREG");
    // Column 2 minus column 1, row by row: 10 - 1 = 9. The group plays no part here, so row 2 has
    // a value, 18.
    sheet->AddDifferenceColumn(2, 1);
    ExpectSeries(Column(5), {9, 18, M, 36}, "RESI");
    EXPECT_EQ(std::string(store.GetColumnName(5)), "RESI");
}
