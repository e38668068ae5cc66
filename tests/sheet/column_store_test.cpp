/*
 * Puts small sets of numbers into a column store and checks what comes back after reads, row and
 * column moves, case selections, statistics and clearing. Cells enter through AddColumn, SetCell
 * or the raw arrays; reads through GetColumn obey the case selection, while ColumnArray shows the
 * stored cells as they are. Two ways of counting meet here: SetCell, GetCell, InsertColumn,
 * DeleteColumn, InsertRow and DeleteRow count from 0, while AddColumn, GetValue, ColumnArray,
 * names and marks count from 1. Warnings the store raises collect in the script's list, so a
 * refusal is checked by its return value or unchanged cells and by its message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "platform/busy_guard.h"
#include "scripted_questions.h"
#include "sheet/column_store.h"

namespace {

// The tests compare cells with this by plain equality, so it has to be an ordinary number: a NaN
// would never equal itself.
constexpr double M = kMissingValue;

// GoogleTest builds a new fixture for each test, so cells, names, marks and collected warnings
// never carry over from one test to the next.
class ColumnStoreTest : public ::testing::Test {
protected:
    ColumnStoreTest() { store.SetQuestions(&script.questions); }

    // Needs a column number from 1 and at least one value: 0 would ask AddColumn to append, and
    // the returned number would then differ from the one passed. A failed ASSERT_EQ leaves just
    // this helper, and the calling test runs on.
    void Fill(long column, const Series& values, const char* name = nullptr)
    {
        ASSERT_EQ(store.AddColumn(values, name, column), column);
    }

    // Reads the whole column through GetColumn: 1 replaces what the output held, 0 and -1 set no
    // row limits, and the last 0 asks for all values, not just missing ones. Missing cells after
    // the last value are left out and a case selection applies, so use ColumnArray to see the
    // stored cells themselves.
    Series Column(long column)
    {
        Series out;
        store.GetColumn(out, column, 1, 0, -1, 0);
        return out;
    }

    // Declared before the store, which is given a pointer into it: members are destroyed in
    // reverse order, so the script outlives the store.
    ScriptedQuestions script;
    ColumnStore store;
};

TEST_F(ColumnStoreTest, LengthIsLastValidRowAndCellsOutsideReadMissing)
{
    Fill(1, {5, M, M});
    Fill(2, {M, M});
    // Row index 3 and column index 2 mean the fourth row of column 3, so that column grows to
    // length 4 with three missing cells above the 7.
    store.SetCell(3, 2, 7);
    EXPECT_EQ(store.GetColumnLength(1), 1);
    EXPECT_EQ(store.GetColumnLength(2), 0);
    EXPECT_EQ(store.GetColumnLength(3), 4);
    EXPECT_EQ(store.GetColumnLength(0), 1);  // 0 counts as column 1
    EXPECT_EQ(store.GetColumnLength(10001), 0);
    EXPECT_EQ(store.GetNumRows(), 4);

    EXPECT_EQ(store.GetCell(0, 2), M);  // grown with missing cells
    EXPECT_EQ(store.GetCell(50, 0), M);
    EXPECT_EQ(store.GetCell(0, -1), M);
    EXPECT_EQ(store.GetCell(0, 10000), M);
    // GetValue counts rows from 1, so row 0 lies before the sheet and reads as missing, while row
    // 1 is the 5.
    EXPECT_EQ(store.GetValue(0, 1), M);
    EXPECT_EQ(store.GetValue(1, 1), 5);

    // A value that is not finite is accepted, hence the return of 1, but the cell then reads as
    // missing.
    EXPECT_EQ(store.SetCell(0, 4, std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(store.GetCell(0, 4), M);
    store.SetCell(1, 4, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.GetCell(1, 4), M);
    EXPECT_EQ(store.SetCell(0, 10000, 1), 0);  // the store never grows past 10,000 columns
}

TEST_F(ColumnStoreTest, GetColumnRowRanges)
{
    Fill(1, {1, M, 3, 4, M, M});  // length 4
    struct Case {
        long first, last;
        int onlyMissing;
        Series expected;
    };
    // Limits count rows from 1. A first row below 1 or past the length (9 of 4) means the start; a
    // last row of -1, before the first (3 to 1) or past the length (99) means the end. With
    // onlyMissing set, just row 2 is found, since the missing cells in rows 5 and 6 lie beyond the
    // length.
    const Case cases[] = {
        {0, -1, 0, {1, M, 3, 4}},  {-1, -1, 0, {1, M, 3, 4}}, {9, -1, 0, {1, M, 3, 4}},
        {2, 3, 0, {M, 3}},         {3, 1, 0, {3, 4}},         {2, 99, 0, {M, 3, 4}},
        {0, -1, 1, {M}},           {3, -1, 1, {}},
    };
    for (const auto& c : cases) {
        Series out{42};
        store.GetColumn(out, 1, 1, c.first, c.last, c.onlyMissing);
        EXPECT_EQ(out, c.expected) << "first " << c.first << " last " << c.last;
    }
    // With 0 as third argument the values are added behind those already there: row 4 holds 4,
    // which follows the 42.
    Series appended{42};
    store.GetColumn(appended, 1, 0, 4, 4, 0);
    EXPECT_EQ(appended, (Series{42, 4}));
    // An empty column still clears the output when replacing was asked for, so no old values
    // remain.
    Series none{42};
    store.GetColumn(none, 7, 1, 0, -1, 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(ColumnStoreTest, CaseSelectionFiltersGettersAndScattersAddColumn)
{
    Fill(1, {10, 20, 30, 40, 50});
    Fill(2, {0, 1, 0, 1, 0}, "*select*");
    // The filter has to be read before it is set, because GetColumn would afterwards return its
    // selected rows alone. The values 0, 1, 0, 1, 0 select rows 2 and 4.
    Series filter;
    store.GetColumn(filter, 2, 1, 0, -1, 0);
    store.SetCaseSelection(filter);

    EXPECT_EQ(Column(1), (Series{20, 40}));
    Series grouped;
    // The 40 from row 4 comes back although the range ends at 3, so under a selection these limits
    // do not cut by sheet row.
    store.GetColumnByGroup(grouped, 1, 1, 1, 3, 0, 0);  // no group column: GetColumn
    EXPECT_EQ(grouped, (Series{20, 40}));
    Series atRows;
    // Rows count from 0 here. Index 3 gives 40 and 1 gives 20, in the order asked; index 0 is not
    // selected and 9 lies outside, and both are dropped rather than returned as missing.
    store.GetColumnAtRows(atRows, {3, 0, 1, 9}, 1);
    EXPECT_EQ(atRows, (Series{40, 20}));

    // Values go to the selected rows in turn, 7 to row 2 and 8 to row 4, and the rows between are
    // stored as missing so the new column stays aligned with the others.
    EXPECT_EQ(store.AddColumn({7, 8}, "r", 0), 3);
    EXPECT_EQ(store.ColumnArray(3), (Series{M, 7, M, 8, M}));
    EXPECT_EQ(store.AddColumn({1, 2, 3}, nullptr, 0), 4);  // a third value has no selected row
    EXPECT_EQ(store.ColumnArray(4), (Series{M, 1, M, 2, M}));

    // Switching the selection off empties the filter but leaves the column it came from, name
    // included, and reads return all five rows again.
    store.SetSelectionActive(0);
    EXPECT_TRUE(store.CaseFilter().empty());
    EXPECT_STREQ(store.GetColumnName(2), "*select*");
    EXPECT_EQ(Column(1).size(), 5u);
}

TEST_F(ColumnStoreTest, AddColumnLimitsAndNames)
{
    // An empty series is refused without a word, one row too many with a warning; the list below
    // therefore holds exactly one entry. Neither leaves a column behind.
    EXPECT_EQ(store.AddColumn({}, "x", 0), 0);
    EXPECT_EQ(store.AddColumn(Series(kMaxRows + 1, 1.0), "x", 0), 0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: Too many rows."}));
    EXPECT_EQ(store.GetNumColumns(), 0);

    // Both limits are met from the allowed side too: exactly kMaxRows rows are stored, and a name
    // of 58 characters stays whole where one of 59 loses its last.
    EXPECT_EQ(store.AddColumn(Series(kMaxRows, 2.0), std::string(59, 'n').c_str(), 0), 1);
    EXPECT_EQ(store.GetColumnLength(1), kMaxRows);
    EXPECT_EQ(std::string(store.GetColumnName(1)), std::string(58, 'n'));
    EXPECT_EQ(store.AddColumn({1}, std::string(58, 'm').c_str(), 0), 2);
    EXPECT_EQ(std::string(store.GetColumnName(2)), std::string(58, 'm'));
    // Characters, not bytes: 60 umlauts keep 58.
    std::string umlauts;
    for (int i = 0; i < 60; ++i)
        umlauts += "\xC3\xBC";
    EXPECT_EQ(store.AddColumn({1}, umlauts.c_str(), 0), 3);
    // Each umlaut takes two bytes in UTF-8, so 58 characters are 116 bytes; a cut by bytes could
    // split a character.
    EXPECT_EQ(std::string(store.GetColumnName(3)), umlauts.substr(0, 116));
    EXPECT_EQ(store.AddColumn({3}, nullptr, 0), 4);
    EXPECT_STREQ(store.GetColumnName(4), "Item 4");
    // Into an existing column: later cells stay.
    Fill(4, {9, 9, 9});
    EXPECT_EQ(store.AddColumn({1}, nullptr, 4), 4);
    EXPECT_EQ(store.ColumnArray(4), (Series{1, 9, 9}));
}

TEST_F(ColumnStoreTest, FullSheetRefusesNewColumnsWithAMessageAndKeepsData)
{
    Fill(1, {1, 2});
    // One cell is enough to make the sheet as wide as data may be, because the width runs to the
    // last column holding cells, not to the number of filled ones.
    store.SetCell(0, kMaxDataColumns - 1, 5);  // column 9,999
    EXPECT_EQ(store.GetNumColumns(), kMaxDataColumns);
    script.asked.clear();
    // Three ways to need one more column: appending, naming the column past the last data column,
    // and inserting, which would push column 9,999 out of its place. Each must warn once and move
    // nothing.
    EXPECT_EQ(store.AddColumn({3}, "lost?", 0), 0);
    EXPECT_EQ(store.AddColumn({3}, "lost?", kStoreColumns), 0);
    store.InsertColumn(0);
    EXPECT_EQ(script.asked, std::vector<std::string>(3, "Warning: Too many columns. Sorry."));
    EXPECT_EQ(store.GetValue(1, 1), 1);
    EXPECT_EQ(store.GetValue(1, kMaxDataColumns), 5);
    EXPECT_EQ(store.GetValue(1, kStoreColumns), M);
}

TEST_F(ColumnStoreTest, ColumnsRightOfAnEmptyRunStayPartOfTheSheet)
{
    for (long c = 1; c <= 3; ++c)
        Fill(c, {double(c)});
    store.SetCell(0, 23, 24);  // column 24, after 20 empty columns
    EXPECT_EQ(store.GetNumColumns(), 24);
    // A new column goes after the last one in use and not into the gap of columns 4 to 23.
    EXPECT_EQ(store.AddColumn({25}, nullptr, 0), 25);
    store.SetCell(1, 23, 7);
    store.DeleteRow(0);  // moves column 24 with the others
    EXPECT_EQ(store.GetValue(1, 24), 7);
    EXPECT_EQ(store.GetValue(1, 1), M);
}

TEST_F(ColumnStoreTest, InsertAndDeleteColumnsMoveValuesAndNames)
{
    Fill(1, {1, 2, 3}, "a");
    Fill(2, {4}, "b");
    Fill(3, {5, 6}, "c");
    // Index 1 puts the new column before column 2. It gets three missing cells, as many as the
    // longest column has rows, and b and c move up to columns 3 and 4.
    store.InsertColumn(1);
    EXPECT_EQ(store.GetNumColumns(), 4);
    EXPECT_STREQ(store.GetColumnName(2), "I");
    EXPECT_EQ(store.ColumnArray(2), Series(3, M));
    EXPECT_EQ(Column(3), (Series{4}));
    EXPECT_STREQ(store.GetColumnName(3), "b");
    EXPECT_STREQ(store.GetColumnName(4), "c");
    // Names move along with the columns, default names included: the name column 4 had by default
    // is now at 5 and is not renumbered.
    EXPECT_STREQ(store.GetColumnName(5), "Item 4");

    // A negative index must change nothing; taking it for the first column would lose data.
    store.DeleteColumn(-1);
    EXPECT_EQ(store.GetNumColumns(), 4);
    store.DeleteColumn(0);  // removes column 1
    EXPECT_STREQ(store.GetColumnName(1), "I");
    EXPECT_STREQ(store.GetColumnName(2), "b");
    EXPECT_EQ(Column(3), (Series{5, 6}));
    // Deleting moves the names down by one, which leaves the last place of the store without a
    // name to take over; it gets this fixed one.
    EXPECT_STREQ(store.GetColumnName(kStoreColumns), "leer");
    EXPECT_EQ(store.GetNumColumns(), 3);
    EXPECT_EQ(store.Modified(), 1);
}

TEST_F(ColumnStoreTest, InsertIntoAnEmptySheetAddsNoCells)
{
    store.SetColumnName(1, "kept");
    // There are no rows yet, so the inserted column gets no cells. Names still move up by one,
    // while column 1 keeps its own instead of becoming I.
    store.InsertColumn(0);
    EXPECT_TRUE(store.ColumnArray(1).empty());
    EXPECT_STREQ(store.GetColumnName(1), "kept");
    EXPECT_STREQ(store.GetColumnName(2), "kept");
    EXPECT_STREQ(store.GetColumnName(3), "Item 2");
}

TEST_F(ColumnStoreTest, InsertRowIntoAFullColumnIsRefused)
{
    // The last allowed row holds a value that an inserted row would push out of the sheet, so the
    // insert is refused before any cell moves.
    store.SetCell(kMaxRows - 1, 0, 4);
    store.InsertRow(0);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: Too many rows."}));
    EXPECT_EQ(store.GetCell(kMaxRows - 1, 0), 4);
    EXPECT_EQ(store.ColumnArray(1).size(), static_cast<std::size_t>(kMaxRows));
}

TEST_F(ColumnStoreTest, DeleteColumnsWhereKeepsNeighbours)
{
    Fill(1, {1, 9}, "a");
    Fill(2, {2, 8}, "b");
    Fill(3, {3, 8}, "c");
    Fill(4, {4, 7}, "d");
    // Row 2, counted from 1, holds 8 in two adjacent columns. Once b is gone, c takes its place,
    // so a forward walk that always steps on would miss it.
    store.DeleteColumnsWhere(2, 8);
    EXPECT_EQ(store.GetNumColumns(), 2);
    EXPECT_STREQ(store.GetColumnName(1), "a");
    EXPECT_STREQ(store.GetColumnName(2), "d");
    EXPECT_EQ(Column(2), (Series{4, 7}));
}

TEST_F(ColumnStoreTest, DeleteRowsWhereCompactsEveryColumnInOnePass)
{
    Fill(1, {0, 0, 1, 0, 2, 0});
    Fill(2, {10, 11, 12, 13, 14, 15, 16, 17});
    Fill(3, {20, 21, M, 23});
    // Column 1 is 0 in rows 1, 2, 4 and 6. Rows 7 and 8 lie beyond its end, count as missing and
    // not as 0, and so keep their 16 and 17 in column 2.
    store.DeleteRowsWhere(1, 0);
    EXPECT_EQ(Column(1), (Series{1, 2}));
    EXPECT_EQ(Column(2), (Series{12, 14, 16, 17}));
    // Column 2 still holds four values: RowCount agrees with the length of column 1 here, not with
    // the longest column.
    EXPECT_EQ(store.RowCount(), 2);
    EXPECT_EQ(store.ColumnArray(3), (Series{M}));  // 20, 21 and 23 sat in deleted rows

    // A key column that is missing beyond its end removes those rows too.
    store.DeleteRowsWhere(1, M);
    EXPECT_EQ(Column(2), (Series{12, 14}));
}

TEST_F(ColumnStoreTest, InsertAndDeleteSingleRows)
{
    Fill(1, {1, 2, 3});
    Fill(2, {4});
    store.InsertRow(1);
    EXPECT_EQ(store.ColumnArray(1), (Series{1, M, 2, 3}));
    EXPECT_EQ(store.ColumnArray(2), (Series{4}));  // its array ends before the row
    store.DeleteRow(0);
    EXPECT_EQ(Column(1), (Series{M, 2, 3}));
    // The 4 was the sole cell of column 2 and sat in the deleted row, so the column is left empty.
    EXPECT_EQ(store.GetColumnLength(2), 0);
    store.DeleteRow(5);  // beyond the rows: nothing
    EXPECT_EQ(Column(1), (Series{M, 2, 3}));
}

// Row blocks inserted at once give what InsertRow gives, block by block
// from the last one up, whether a column grows within its own memory, into
// exactly as much, or into a new array.
TEST(ColumnStoreRowBlocks, EqualRepeatedInsertRow)
{
    // Each block is a row index from 0 and a number of rows to insert before it. The indexes refer
    // to the sheet before anything is inserted: block (2, 3) turns 1, 2, 3, 4 into 1, 2, three
    // missing cells, 3, 4.
    struct Case {
        const char* what;
        std::vector<Series> columns;
        std::vector<std::pair<long, long>> blocks;
    };
    const std::vector<Case> cases = {
        {"one block inside", {{1, 2, 3, 4}, {5, 6, 7, 8}}, {{2, 3}}},
        {"blocks at the top, inside and before the last row",
         {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}},
         {{0, 1}, {2, 2}, {3, 1}, {5, 4}}},
        {"ragged columns: short, empty, missing at the end",
         {{1, 2, 3, 4, 5, 6, 7}, {1, 2}, {}, {M, 2, 3, M, M}, {4}},
         {{1, 1}, {2, 2}, {4, 1}, {6, 3}}},
        {"a block at a column's length or beyond leaves it", {{1, 2, 3}, {1, 2, 3, 4, 5}}, {{3, 2}, {9, 1}}},
        {"the same row twice", {{1, 2, 3}}, {{1, 1}, {1, 2}}},
        {"rows before the sheet and empty blocks are skipped", {{1, 2, 3, 4}, {5, 6}}, {{-1, 2}, {1, 0}, {1, 1}, {3, -2}}},
    };
    for (const Case& c : cases) {
        // Counts the rows that can really come in, leaving out blocks with a negative row or no
        // rows, so the reserved room fits exactly when spare is 0.
        long added = 0;
        for (const auto& [row, count] : c.blocks)
            added += (row >= 0 && count > 0) ? count : 0;
        for (long spare : {-1L, 0L, 7L}) {  // no room, room for exactly the rows, more room
            ColumnStore expected, actual;
            for (std::size_t k = 0; k < c.columns.size(); ++k) {
                const long column = static_cast<long>(k) + 1;
                for (ColumnStore* s : {&expected, &actual}) {
                    Series& cells = s->ColumnArray(column);
                    // Cells are written straight into the arrays, which lets the test set their
                    // capacity; both stores get the same.
                    cells = c.columns[k];
                    if (spare >= 0)
                        cells.reserve(cells.size() + static_cast<std::size_t>(added + spare));
                }
            }
            expected.UpdateNumColumns();
            actual.UpdateNumColumns();
            // Going from the last block up keeps the earlier indexes valid: with blocks at 0 and
            // 2, a row inserted at 0 first would shift what index 2 refers to.
            for (auto b = c.blocks.rbegin(); b != c.blocks.rend(); ++b)
                for (long n = 0; n < b->second; ++n)
                    expected.InsertRow(b->first);
            actual.InsertRowBlocks(c.blocks);
            for (long column = 1; column <= static_cast<long>(c.columns.size()); ++column)
                EXPECT_EQ(actual.ColumnArray(column), expected.ColumnArray(column))
                    << c.what << ", spare " << spare << ", column " << column;
            EXPECT_EQ(actual.GetNumRows(), expected.GetNumRows()) << c.what;
            EXPECT_EQ(actual.Modified(), 1) << c.what;
        }
    }
}

// Counting and Clear look only at the columns and names in use; whatever
// gave a column cells or a record a name or mark must still be seen.
TEST_F(ColumnStoreTest, CountsAndClearSeeEveryColumnAndNameThatWasChanged)
{
    store.SetCell(0, 8999, 1);  // column 9,000
    EXPECT_EQ(store.GetNumColumns(), 9000);
    store.Clear();
    EXPECT_EQ(store.GetNumColumns(), 0);
    EXPECT_EQ(store.CellsHeld(), 0u);

    // Writing through the array tells the store nothing about the new cells, yet the counts must
    // include them.
    store.ColumnArray(7000).assign(3, 2.0);  // a reader filling a column directly
    EXPECT_EQ(store.GetNumColumns(), 7000);
    EXPECT_EQ(store.GetNumRows(), 3);
    Fill(1, {1, 2}, "a");
    store.InsertColumn(0);  // column 7,000 moves to 7,001, every name above moves
    EXPECT_EQ(store.GetNumColumns(), 7001);
    // A name and a mark far to the right of the last cell: a Clear that stopped at the sheet's
    // width would leave both behind.
    store.SetColumnName(9500, "far");
    store.SetMarked(9600, true);
    store.DeleteColumn(4);
    store.Clear();
    for (long c : {1L, 2L, 5L, 7001L, 9500L, 9600L, kStoreColumns - 1, kStoreColumns})
        EXPECT_EQ(store.GetColumnName(c), "Item " + std::to_string(c));
    EXPECT_EQ(store.CountMarkedColumns(), 0);
    EXPECT_EQ(store.GetNumColumns(), 0);
    EXPECT_EQ(store.CellsHeld(), 0u);
}

TEST_F(ColumnStoreTest, MarkedColumnsJoinWithSeparators)
{
    Fill(1, {1, M, 2});
    Fill(2, {M});
    Fill(3, {3});
    for (long c : {1, 2, 3})
        store.SetMarked(c, true);
    EXPECT_EQ(store.CountMarkedColumns(), 3);
    Series out{99};
    store.GetMarkedColumns(out);
    // Column 2 has length 0 and adds no values, but its separator stays, so the position of each
    // marked column can still be told. None follows the last column.
    EXPECT_EQ(out, (Series{1, M, 2, kSeriesSeparator, kSeriesSeparator, 3}));
    store.ClearColumnMarks();
    store.GetMarkedColumns(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ColumnStoreTest, KeyedAndIndexedGetters)
{
    Fill(1, {1, 2, 3, 4, 5});
    Fill(2, {7, 8, 7, 8, 7});
    Series out{99};
    // Takes the rows where the given key series equals 1. The key has three entries, so rows 4 and
    // 5 have no match and are left out.
    store.GetColumnWhere(out, 1, {1, 0, 1}, 1.0);
    EXPECT_EQ(out, (Series{1, 3}));
    // The limits are sheet rows from 1, not positions among the matches: from row 2 on, group 7 is
    // in rows 3 and 5. The next call looks at rows 1 to 2 for group 8 and appends the single 2.
    store.GetColumnByGroup(out, 1, 1, 2, -1, 2, 7);
    EXPECT_EQ(out, (Series{3, 5}));
    store.GetColumnByGroup(out, 1, 0, 1, 2, 2, 8);
    EXPECT_EQ(out, (Series{3, 5, 2}));
    // Row indexes count from 0 and lose their fraction, so 4.9 reads the fifth value. Without a
    // selection, rows outside the column give a missing value; a column without cells gives
    // nothing at all.
    store.GetColumnAtRows(out, {4.9, 0, 7, -1}, 1);
    EXPECT_EQ(out, (Series{5, 1, M, M}));
    store.GetColumnAtRows(out, {0}, 3);  // empty column
    EXPECT_TRUE(out.empty());

    Series flags(7, 0.0);
    store.SetCell(1, 0, M);
    // The flags reach past the column's five rows, and rows 6 and 7 count as missing just like the
    // emptied row 2.
    store.FlagMissingRows(flags, 1);
    EXPECT_EQ(flags, (Series{0, 1, 0, 0, 0, 1, 1}));
}

TEST_F(ColumnStoreTest, FillMissingAndCopyRow)
{
    Fill(1, {1, M, 3, M});
    Fill(2, {5, 6, 7, 8});
    store.FillMissingFrom(1, 2);
    EXPECT_EQ(Column(1), (Series{1, 6, 3, 8}));

    Fill(3, {M, M, 2});
    // After the two rows come the first column (from 0), whether to overwrite, and the last
    // column, with -1 for no limit. Row 2 is occupied and overwriting is off, so nothing is
    // copied. The next call starts at index 1, which is why column 1 stays missing in row 6; the
    // last one may overwrite row 1.
    EXPECT_EQ(store.CopyRow(0, 1, 0, 0, -1), 0);  // row 2 holds values
    EXPECT_EQ(store.CopyRow(0, 5, 1, 0, -1), 1);
    EXPECT_EQ(store.GetValue(6, 1), M);
    EXPECT_EQ(store.GetValue(6, 2), 5);
    EXPECT_EQ(store.GetValue(6, 3), M);
    EXPECT_EQ(store.CopyRow(3, 0, 0, 1, 2), 1);
    EXPECT_EQ(store.GetValue(1, 1), 8);
    EXPECT_EQ(store.GetValue(1, 2), 8);
    EXPECT_EQ(store.GetValue(1, 3), M);
}

TEST_F(ColumnStoreTest, RowStatistics)
{
    Fill(1, {1, M, 4, M});
    Fill(2, {3, M, 4, 2});
    Fill(3, {8, M, 4, M});
    const Series cols{1, 2, 3};
    struct Case {
        int type;
        Series expected;
    };
    // Row 1 holds 1, 3, 8: variance with divisor N - 1 = 13; row 4 holds
    // only 2, whose SD with divisor N is 0.
    const Case cases[] = {
        {0, {4, M, 4, 2}},
        {1, {std::sqrt(13.0), M, 0, 0}},
        {2, {8, M, 4, 2}},
        {3, {1, M, 4, 2}},
        {4, {3, 0, 3, 1}},
    };
    for (const auto& c : cases) {
        // The -5 must survive: results are appended behind it, so row i is found at i + 1.
        Series out{-5};
        store.RowStatistics(cols, out, c.type, 0);
        ASSERT_EQ(out.size(), 5u) << "type " << c.type;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(out[i + 1], c.expected[i]) << "type " << c.type << " row " << i;
    }
    Series distance{-5};
    store.RowStatistics(cols, distance, 5, 2);
    EXPECT_EQ(distance.size(), 4u);
    // The squared deviations of 1, 3 and 8 from their mean 4, summed but not divided. Here the -5
    // is replaced, so the rows start at 0.
    EXPECT_DOUBLE_EQ(distance[0], std::sqrt(9 + 1 + 16));
    EXPECT_EQ(distance[1], M);
    EXPECT_EQ(distance[2], 0);
    Series weighted;
    // The first half of the list names columns, the second half gives their weights: row 1 is 1 *
    // 2 + 8 * 0.5 = 6. Missing cells add nothing, so rows 2 and 4 give 0.
    store.RowStatistics({1, 3, 2, 0.5}, weighted, 6, 0);
    EXPECT_EQ(weighted, (Series{6, 0, 10, 0}));
    Series other{1};
    store.RowStatistics(cols, other, 7, 0);
    EXPECT_EQ(other, (Series{1}));

    // Far from 0 the spread is still that of 1, 3, 8.
    Fill(4, {1e9 + 1});
    Fill(5, {1e9 + 3});
    Fill(6, {1e9 + 8});
    Series far;
    store.RowStatistics({4, 5, 6}, far, 1, 0);
    EXPECT_NEAR(far.at(0), std::sqrt(13.0), 1e-9);
}

TEST_F(ColumnStoreTest, RowExtremesOfValuesBeyondABillion)
{
    // A search starting from a fixed bound of plus or minus 1e9 would return the bound itself: the
    // smallest value of row 1 is 2e9 and the largest of row 2 is -2e9.
    Fill(1, {2e9, -3e9});
    Fill(2, {3e9, -2e9});
    Series largest, smallest;
    store.RowStatistics({1, 2}, largest, 2, 0);
    store.RowStatistics({1, 2}, smallest, 3, 0);
    EXPECT_EQ(largest, (Series{3e9, -2e9}));
    EXPECT_EQ(smallest, (Series{2e9, -3e9}));
}

TEST_F(ColumnStoreTest, ObserversHearChangesAndTitleGetsModifiedMarkOnce)
{
    std::vector<SheetChangeKind> heard;
    std::vector<long> added;
    const int token = store.Subscribe([&](const SheetChange& c) {
        heard.push_back(c.kind);
        if (c.kind == SheetChangeKind::ColumnAdded)
            added.push_back(c.column);
    });
    store.Clear();
    EXPECT_EQ(store.Title(), "Zelvox - cleared");
    store.AddColumn({1}, "x", 0);
    store.AddColumn({2}, "y", 0);
    // The second column changes an already modified sheet, and the mark must not be added to the
    // title again.
    EXPECT_EQ(store.Title(), "Zelvox - cleared (modified)");
    EXPECT_EQ(added, (std::vector<long>{1, 2}));
    EXPECT_EQ(heard.front(), SheetChangeKind::Cleared);
    store.Unsubscribe(token);
    heard.clear();
    store.AddColumn({3}, "z", 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ColumnStoreTest, ReadsCommitThePendingEditFirst)
{
    // The window's editor holds a typed value that is not yet in the store.
    bool pending = true;
    // pending is still true while SetCell runs, so the hook would recurse without end if that call
    // entered it again. The value goes to row 3, and the column grows with a missing cell in row
    // 2.
    store.SetCommitHook([&] {
        if (pending)
            store.SetCell(2, 0, 3.5);
        pending = false;
    });
    Fill(1, {1});
    EXPECT_EQ(Column(1), (Series{1, M, 3.5}));
}

TEST_F(ColumnStoreTest, BusyHookWrapsLongOperations)
{
    std::vector<bool> calls;
    // Both calls must find IsBusy already at the new value, and the guard must still be held
    // during the closing call with false; it is released only after that.
    store.SetBusyHook([&](bool busy) {
        calls.push_back(busy);
        EXPECT_EQ(store.IsBusy(), busy);
        EXPECT_TRUE(platform::BusyGuard::Active());  // the toolkit refuses store commands meanwhile
    });
    store.AddColumn({1, 2}, nullptr, 0);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(store.IsBusy());
    EXPECT_FALSE(platform::BusyGuard::Active());
}

TEST_F(ColumnStoreTest, ClearResetsNamesMarksSelectionAndFlags)
{
    Fill(1, {1}, "named");
    store.SetMarked(1, true);
    store.SetCaseSelection({1});
    store.SetCurrentFile("/data/run.dat");
    store.Clear();
    EXPECT_STREQ(store.GetColumnName(1), "Item 1");
    EXPECT_EQ(store.CountMarkedColumns(), 0);
    EXPECT_EQ(store.SelectionActive(), 0);
    EXPECT_TRUE(store.CaseFilter().empty());
    EXPECT_EQ(store.GetNumColumns(), 0);
    // The sheet counts as untitled although the file path is kept, so the two have to be asked for
    // separately. Clearing also ends as an unmodified sheet.
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(store.Modified(), 0);
    EXPECT_EQ(store.CurrentFile(), "/data/run.dat");  // Reload reads it again
}

}  // namespace
