// Case selection through the test dialog and "Clear Selection", the
// computed-variable dialog with its syntax boxes, and the ROC dialog.

#include "tests/stats/dialog_fixture.h"

#include "numeric/missing_value.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "app/inference_commands.h"
#include "platform/list_box.h"
#include "stats/Compute.h"
#include "stats/ROCDialog.h"

namespace {

using T = Testverfahren;
constexpr double M = kMissingValue;

// Fixture for the three tests. It adds two ways to read a column back, one through the active case
// filter and one past it, and a t-test whose N values show how many rows a test really used.
class SelectionAndCompute : public StatsDialogTest {
protected:
    // Reads through GetColumn, which honours an active selection: once rows 2 and 3 are the
    // selected ones, Column(2) gives {12, 9} out of six cells. Use SheetColumn to see a cell for
    // every sheet row.
    Series Column(long c)
    {
        Series s;
        Store().GetColumn(s, c, 1, 1, -1, 0);
        return s;
    }
    Series SheetColumn(long c) { return Store().ColumnArray(c); }

    // N of both groups of a t-test on columns 2 and 3.
    std::pair<std::string, std::string> TTestSizes()
    {
        Open(11288);
        Pick(T::kList1, 2);
        Pick(T::kList2, 3);
        const Rows rows = Calculate();
        // The report has one "N" row per group, so occurrence 0 is the N of column 2 and
        // occurrence 1 that of column 3; cell 0 holds the key and cell 1 the number.
        return {Row(rows, "N", 0)[1], Row(rows, "N", 1)[1]};
    }
};

TEST_F(SelectionAndCompute, SelectionLimitsTheTestsAndClearSelectionEndsIt)
{
    Put(1, {1, 2, 3, 4, M, 6}, "c");
    Put(2, {10, 12, 9, 15, 11, 13}, "d");
    // Columns 2 and 3 hold no missing cell, so any N below 6 in the later t-tests comes from the
    // case filter alone.
    Put(3, {5, 5, 6, 7, 8, 9.5}, "e");

    Open(11474);
    Pick(T::kList1, 1);
    Click(T::kGroup1Greater);
    Type(T::kGroup1Value, "1.5");
    Calculate();
    // The missing cell meets no condition.
    EXPECT_NE(NewReportText().find("<h1>Selection is set! N = 4 selected cases.</h1>"), std::string::npos);
    EXPECT_STREQ(Store().GetColumnName(4), "*select*");
    // The condition is "greater than 1.5", so 1 gives 0, the values 2, 3, 4 and 6 give 1, and the
    // missing cell in row 5 gives 0. The flags add up to the N = 4 of the heading.
    EXPECT_EQ(SheetColumn(4), (Series{0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(TTestSizes(), (std::pair<std::string, std::string>{"4", "4"}));

    // A second selection keeps to the rows of the first: of 2, 3, 4, 6 the
    // values below 4; the filter still covers every sheet row.
    Open(11474);
    Pick(T::kList1, 1);
    Click(T::kGroup1Less);
    Type(T::kGroup1Value, "4");
    Calculate();
    EXPECT_NE(NewReportText().find("N = 2 selected cases."), std::string::npos);
    // Row 1 holds 1, which is below 4, yet its flag stays 0 because the first selection had
    // already dropped it. Only rows 2 and 3 pass both conditions.
    EXPECT_EQ(Store().CaseFilter(), (Series{0, 1, 1, 0, 0, 0}));
    EXPECT_STREQ(Store().GetColumnName(5), "*select*");
    EXPECT_EQ(SheetColumn(5), (Series{0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(Column(2), (Series{12, 9}));

    ASSERT_TRUE(frame->ChooseMenuItem(11473));
    EXPECT_EQ(Store().SelectionActive(), 0);
    EXPECT_EQ(TTestSizes(), (std::pair<std::string, std::string>{"6", "6"}));
    // Clearing ends the filter but leaves the flag columns in the sheet, so the N of 6 above is
    // reached with "*select*" still there.
    EXPECT_STREQ(Store().GetColumnName(5), "*select*");
}

TEST_F(SelectionAndCompute, ComputeRefusesUnreadableFormulasAndAddsTheColumn)
{
    Put(1, {1, 2, 3, 4}, "a");
    Put(2, {2, 0, 4}, "b");
    platform::harness::ScriptedAsker asker;
    ASSERT_TRUE(frame->SendCommand(kCmCompute));
    platform::harness::ProcessEvents();
    Compute* compute = Newest<Compute>();
    ASSERT_NE(compute, nullptr);
    auto* list = dynamic_cast<platform::ListBox*>(compute->ChildWithId(Compute::kColumnList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetString(0), "#0 - a");
    EXPECT_EQ(list->GetString(1), "#1 - b");

    // ">>" writes the picked references at the caret.
    ASSERT_TRUE(platform::harness::PickListItem(*compute, Compute::kColumnList, 0, platform::kControl));
    ASSERT_TRUE(platform::harness::PickListItem(*compute, Compute::kColumnList, 1, platform::kControl));
    ASSERT_TRUE(platform::harness::ClickControl(*compute, Compute::kInsert));
    EXPECT_EQ(platform::harness::ControlText(*compute, Compute::kFormula), "#0 #1 ");
    // The insertion also clears the picks, so a second press would not write the same references
    // again.
    EXPECT_EQ(list->GetSelCount(), 0);

    auto* formula = dynamic_cast<platform::Edit*>(compute->ChildWithId(Compute::kFormula));
    // Taken before the refusals, so that the loop can show that a refused formula adds no column
    // and the later run can show that an accepted one adds exactly one.
    const long columns = Store().GetNumColumns();
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"#0 #1 ", "Operator after variable missing."},
        {"(#0+#1)*2", "Parentheses are not possible in a formula."},
        {"#0+", "Why is there an operator at the end."},
    };
    for (const auto& r : refused) {
        formula->SetText(r.text);
        // The answer is queued before the click, because the message box is asked while the click
        // is being handled.
        asker.AnswerButton(platform::IDOK);
        ASSERT_TRUE(platform::harness::ClickControl(*compute, platform::IDOK));
        platform::harness::ProcessEvents();
        ASSERT_FALSE(asker.Asked().empty());
        EXPECT_EQ(asker.Asked().back().text, r.message);
        EXPECT_EQ(asker.Asked().back().caption, "Equation Syntax Error");
        EXPECT_EQ(asker.Owners().back(), compute);
        EXPECT_EQ(Newest<Compute>(), compute);  // still open
        EXPECT_EQ(Store().GetNumColumns(), columns);
    }

    formula->SetText("");
    ASSERT_TRUE(platform::harness::TypeText(*compute, Compute::kFormula, "#0*#1+#0/#1"));
    ASSERT_TRUE(platform::harness::TypeText(*compute, Compute::kName, "mixed"));
    // The asker still holds the three refusals, so the accepted formula is checked by the count
    // not growing rather than by an empty list.
    const std::size_t asked = asker.Asked().size();
    ASSERT_TRUE(platform::harness::ClickControl(*compute, platform::IDOK));
    platform::harness::ProcessEvents();
    EXPECT_EQ(asker.Asked().size(), asked);
    EXPECT_EQ(Newest<Compute>(), nullptr);
    ASSERT_EQ(Store().GetNumColumns(), columns + 1);
    EXPECT_STREQ(Store().GetColumnName(columns + 1), "mixed");
    // Division by 0 and rows beyond the shorter column: missing.
    const Series result = Store().ColumnArray(columns + 1);
    ASSERT_EQ(result.size(), 4u);
    // Row 1 has a = 1 and b = 2: 1*2 + 1/2 = 2.5. Row 3 has 3 and 4: 12 + 0.75 = 12.75. Row 2
    // divides by 0, and row 4 has no b, so both are missing.
    EXPECT_DOUBLE_EQ(result[0], 2.5);
    EXPECT_TRUE(IsMissing(result[1]));
    EXPECT_DOUBLE_EQ(result[2], 12.75);
    EXPECT_TRUE(IsMissing(result[3]));
}

TEST_F(SelectionAndCompute, RocDialogWantsAllThreeColumns)
{
    for (long c = 1; c <= 5; ++c)
        Put(c, {0, 1, 0, 1}, "v" + std::to_string(c));
    platform::harness::ScriptedAsker asker;
    ROCSelection chosen;
    {
        // The script has to be in place before Execute, which returns only once the dialog has
        // closed. List positions count from 0 while ROCSelection counts columns from 1, so the
        // picks 2, 0 and 4 come back as 3, 1 and 5.
        platform::harness::DialogScript script([&asker](platform::Dialog& d) {
            using platform::harness::PickListItem;
            PickListItem(d, ROCDialog::kEventList, 2);
            PickListItem(d, ROCDialog::kFirstPredictorList, 0);
            asker.AnswerButton(platform::IDOK);
            platform::harness::ClickControl(d, platform::IDOK);  // refused: no second predictor
            PickListItem(d, ROCDialog::kSecondPredictorList, 4);
            platform::harness::ClickControl(d, platform::IDOK);
        });
        ROCDialog dialog(main->Sheet(), &chosen);
        EXPECT_EQ(dialog.Execute(), platform::IDOK);
    }
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: 2nd predictor. Sorry.");
    EXPECT_EQ(chosen.event, 3);
    EXPECT_EQ(chosen.firstPredictor, 1);
    EXPECT_EQ(chosen.secondPredictor, 5);

    ROCSelection cancelled;
    {
        platform::harness::DialogScript script([](platform::Dialog& d) {
            platform::harness::PickListItem(d, ROCDialog::kEventList, 1);
            platform::harness::ClickControl(d, platform::IDCANCEL);
        });
        ROCDialog dialog(main->Sheet(), &cancelled);
        EXPECT_EQ(dialog.Execute(), platform::IDCANCEL);
    }
    // The event pick made before Cancel must not reach the caller's struct, which keeps the zeros
    // it started with.
    EXPECT_EQ(cancelled.event, 0);
    EXPECT_EQ(cancelled.firstPredictor, 0);
    EXPECT_EQ(cancelled.secondPredictor, 0);
}

}  // namespace
