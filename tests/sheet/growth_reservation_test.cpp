// A reservation books all a command adds in one ask: refused, the store is
// as it was; granted, every column, insert and row of the plan is stored
// even when the budget has since become smaller, a second reservation within
// the booking asks nothing more, and the booking ends with its command.

#include <gtest/gtest.h>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"
#include "sheet/sheet_questions.h"
#include "support/budget_scope.h"

namespace {

class GrowthReservation : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.Clear();
        warnings.warn = [this](const std::string& text, const std::string&) { said += text + "\n"; };
        store.SetQuestions(&warnings);
        for (long c = 1; c <= 3; ++c)
            store.AddColumn(Series(100, static_cast<double>(c)), ("c" + std::to_string(c)).c_str(), 0);
    }
    void TearDown() override
    {
        store.SetQuestions(nullptr);
        store.Clear();
    }

    ColumnStore& store = SheetColumnStore();
    SheetQuestions warnings;
    std::string said;
};

TEST_F(GrowthReservation, RefusedPlanChangesNothingAndSaysWhyOnce)
{
    const std::uint64_t held = store.CellsHeld();
    struct Case {
        SheetGrowthPlan plan;
        std::uint64_t room;  // cells the budget takes beyond those held
        const char* why;
    };
    const Case cases[] = {
        {SheetGrowthPlan().Append(100, 3), 299, "Not enough memory. Sorry.\n"},
        {SheetGrowthPlan().InsertColumns(2).Append(50), 249, "Not enough memory. Sorry.\n"},
        {SheetGrowthPlan().InsertRows(10, 5), 14, "Not enough memory. Sorry.\n"},
        {SheetGrowthPlan().StoreAt(2, 150), 49, "Not enough memory. Sorry.\n"},
        {SheetGrowthPlan().Append(1, kMaxDataColumns - 2), 1u << 20, "Too many columns. Sorry.\n"},
        {SheetGrowthPlan().Append(kMaxRows + 1), 1u << 22, "Too many rows.\n"},
        {SheetGrowthPlan().InsertRows(0, kMaxRows), 1u << 24, "Too many rows.\n"},
    };
    for (const Case& c : cases) {
        said.clear();
        BudgetScope budget(BudgetScope::BytesFor(held + c.room));
        {
            ColumnStore::Reservation room(store);
            EXPECT_FALSE(room.Ask(c.plan)) << c.why;
        }
        EXPECT_EQ(said, c.why);
        EXPECT_EQ(store.CellsHeld(), held) << c.why;
        EXPECT_EQ(store.GetNumColumns(), 3) << c.why;
    }
}

TEST_F(GrowthReservation, GrantedPlanIsStoredWholeThoughTheBudgetShrinks)
{
    const std::uint64_t held = store.CellsHeld();
    // Two inserted columns of 105 rows, five rows in each of three columns
    // and two new columns of 80 values.
    const std::uint64_t needed = 2 * 105 + 3 * 5 + 2 * 80;
    {
        BudgetScope budget(BudgetScope::BytesFor(held + needed));
        ColumnStore::Reservation room(store);
        ASSERT_TRUE(room.Ask(SheetGrowthPlan().InsertRows(10, 5).InsertColumns(2).Append(80, 2)));
        EXPECT_EQ(store.CellsHeld(), held + needed);  // the booking counts as held
        // The budget now takes nothing beside what the sheet holds.
        BudgetScope smaller(BudgetScope::BytesFor(held));
        store.InsertRow(10);
        for (int i = 0; i < 4; ++i)
            store.InsertRow(10);
        store.InsertColumn(0);
        store.InsertColumn(0);
        // A column stored through a reservation of its own draws on the booking.
        ColumnStore::Reservation inner(store);
        EXPECT_TRUE(inner.Ask(SheetGrowthPlan().Append(80)));
        EXPECT_NE(store.AddColumn(Series(80, 7.0), "n1", 0), 0);
        EXPECT_NE(store.AddColumn(Series(80, 8.0), "n2", 0), 0);
    }
    EXPECT_EQ(said, "");
    EXPECT_EQ(store.GetNumColumns(), 7);
    EXPECT_EQ(store.GetColumnLength(3), 105);  // c1 after the two inserted columns
    EXPECT_EQ(store.GetValue(11, 3), kMissingValue);
    EXPECT_EQ(store.GetValue(16, 3), 1.0);
    EXPECT_STREQ(store.GetColumnName(7), "n2");
    EXPECT_EQ(store.GetValue(80, 7), 8.0);
    // The booking ended with the reservation: what is held is what the arrays hold.
    EXPECT_EQ(store.CellsHeld(), held + needed);
}

TEST_F(GrowthReservation, BookingEndsWithItsCommand)
{
    const std::uint64_t held = store.CellsHeld();
    {
        ColumnStore::Reservation room(store);
        ASSERT_TRUE(room.Ask(SheetGrowthPlan().Append(1000, 4)));
        EXPECT_EQ(store.CellsHeld(), held + 4000);
        store.AddColumn(Series(1000, 1.0), "only one", 0);
    }
    EXPECT_EQ(store.CellsHeld(), held + 1000);
}

}  // namespace
