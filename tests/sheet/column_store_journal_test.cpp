// A command whose memory ran out is taken back to the sheet as it began:
// every kind of change a command makes, alone and after others, then the
// way back, which must give the sheet whole (names, marks, cells, rows,
// case selection, title, file and flags) or, where cells it did not keep
// changed, nothing at all.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "scripted_questions.h"
#include "sheet/column_store.h"
#include "support/sheet_digest.h"

namespace {

constexpr double M = kMissingValue;

Series Ramp(long n, double from)
{
    Series s(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = from + static_cast<double>(i);
    return s;
}

class ColumnStoreJournal : public ::testing::Test {
protected:
    ColumnStoreJournal()
    {
        store.SetQuestions(&script.questions);
        Fill();
    }

    // Four columns, the second and third marked, a file and a title.
    void Fill()
    {
        store.Clear();
        for (long c = 1; c <= 4; ++c)
            store.AddColumn(Ramp(5 + c, 10.0 * static_cast<double>(c)), ("x" + std::to_string(c)).c_str(), 0);
        store.SetMarked(2, true);
        store.SetMarked(3, true);
        store.SetCurrentFile("/data/first.dat", true);
        store.SetTitle("Zelvox - first.dat");
        store.SetFileFlags(0, 0);
    }

    ScriptedQuestions script;
    ColumnStore store;
};

struct Change {
    const char* what;
    std::function<void(ColumnStore&)> make;
};

// Every change a command may make that the way back takes back whole.
const std::vector<Change>& Changes()
{
    static const std::vector<Change> changes = {
        {"a column appended", [](ColumnStore& s) { s.AddColumn(Ramp(8, 1), "new", 0); }},
        {"a column stored beyond the last", [](ColumnStore& s) { s.AddColumn(Ramp(3, 1), "far", 9); }},
        {"a name", [](ColumnStore& s) { s.SetColumnName(2, "renamed"); }},
        {"marks set and cleared",
         [](ColumnStore& s) {
             s.SetMarked(1, true);
             s.ClearColumnMarks();
         }},
        {"a column inserted in the middle", [](ColumnStore& s) { s.InsertColumn(1); }},
        {"a column inserted after the last", [](ColumnStore& s) { s.InsertColumn(4); }},
        {"a column deleted in the middle", [](ColumnStore& s) { s.DeleteColumn(1); }},
        {"the last column deleted", [](ColumnStore& s) { s.DeleteColumn(3); }},
        {"a column beyond the last deleted", [](ColumnStore& s) { s.DeleteColumn(20); }},
        {"columns deleted where a row holds a value", [](ColumnStore& s) { s.DeleteColumnsWhere(1, 20); }},
        {"a case selection", [](ColumnStore& s) { s.SetCaseSelection({1, 0, 1, 0, 1}); }},
        {"a case selection replaced",
         [](ColumnStore& s) {
             s.SetCaseSelection({0, 1});
             s.SetCaseSelection({1, 1, 0});
         }},
        {"title, file and flags",
         [](ColumnStore& s) {
             s.SetCurrentFile("/data/second.dat", true);
             s.SetTitle("Zelvox - second.dat");
             s.SetFileFlags(1, 1);
             s.SyncModifiedMark();
         }},
        // Cleared and filled again with columns of the lengths it held: the
        // arrays may come back at the addresses the old ones had.
        {"cleared and filled again",
         [](ColumnStore& s) {
             s.Clear();
             for (long c = 1; c <= 4; ++c)
                 s.AddColumn(Ramp(5 + c, -1.0), ("y" + std::to_string(c)).c_str(), 0);
         }},
        {"a row inserted", [](ColumnStore& s) { s.InsertRow(2); }},
        {"rows inserted in blocks", [](ColumnStore& s) { s.InsertRowBlocks({{1, 2}, {4, 1}, {8, 3}}); }},
        {"a row deleted", [](ColumnStore& s) { s.DeleteRow(1); }},
        {"rows deleted where a column holds a value", [](ColumnStore& s) { s.DeleteRowsWhere(1, 12); }},
        {"rows deleted from one on past the last", [](ColumnStore& s) { s.DeleteRowRange(3, 100); }},
        {"rows deleted, a column appended, rows inserted",
         [](ColumnStore& s) {
             s.DeleteRowRange(0, 2);
             s.AddColumn(Ramp(3, 5), "new", 0);
             s.InsertRow(1);
             s.DeleteRow(0);
         }},
        {"appended, then the columns before it inserted and deleted",
         [](ColumnStore& s) {
             s.AddColumn(Ramp(4, 7), "new", 0);
             s.InsertColumn(0);
             s.DeleteColumn(2);
             s.SetColumnName(5, "moved");
         }},
    };
    return changes;
}

TEST_F(ColumnStoreJournal, EveryChangeIsTakenBackWholeAndKeptWhenTheCommandEnds)
{
    const std::uint64_t before = SheetDigest(store);
    for (const Change& change : Changes()) {
        platform::CommandKeeper& keeper = store.Keeper();
        long mark = keeper.Open();
        change.make(store);
        const std::uint64_t changed = SheetDigest(store);
        EXPECT_NE(changed, before) << change.what << ": the change changed nothing";
        keeper.Restore(mark);
        EXPECT_EQ(SheetDigest(store), before) << change.what;
        EXPECT_EQ(store.JournalLength(), 0u) << change.what;

        // Kept when the command ends, and what it keeps is what it made.
        mark = keeper.Open();
        change.make(store);
        keeper.Close(mark);
        EXPECT_EQ(SheetDigest(store), changed) << change.what;
        EXPECT_EQ(store.JournalLength(), 0u) << change.what;
        Fill();
        ASSERT_EQ(SheetDigest(store), before);
    }
}

TEST_F(ColumnStoreJournal, ACaseSelectionSwitchedOffComesBack)
{
    store.SetCaseSelection({1, 0, 1});
    const std::uint64_t before = SheetDigest(store);
    const long mark = store.Keeper().Open();
    store.SetSelectionActive(0);
    ASSERT_NE(SheetDigest(store), before);
    store.Keeper().Restore(mark);
    EXPECT_EQ(SheetDigest(store), before);
    EXPECT_TRUE(store.RowSelected(2));
}

// A column as long as the sheet may be keeps its length under a row
// inserted above it, its last (missing) cell dropped, and gets it back.
TEST_F(ColumnStoreJournal, ARowInsertedIntoAColumnAsLongAsTheSheetMayBeIsTakenBack)
{
    Series full = Ramp(kMaxRows, 0);
    full.back() = kMissingValue;
    store.AddColumn(full, "long", 0);
    ASSERT_EQ(store.ColumnArray(5).size(), static_cast<std::size_t>(kMaxRows));
    const std::uint64_t before = SheetDigest(store);
    const long mark = store.Keeper().Open();
    store.InsertRow(3);
    ASSERT_NE(SheetDigest(store), before);
    store.Keeper().Restore(mark);
    EXPECT_EQ(SheetDigest(store), before);
}

// A panel sheet: the time point of each row in column 2, and a column
// "baseline" that holds values only in the rows of time point 0, so that
// deleting those rows leaves it holding nothing. Not yet modified.
void FillPanel(ColumnStore& s)
{
    s.Clear();
    s.AddColumn(Ramp(9, 100), "id", 0);
    s.AddColumn({0, 1, 2, 0, 1, 2, 0, 1, 2}, "time", 0);
    s.AddColumn(Ramp(9, 0.5), "y", 0);
    s.AddColumn({5, M, M, 6, M, M, 7}, "baseline", 0);
    s.SetMarked(3, true);
    s.SetCurrentFile("/data/panel.dat", true);
    s.SetTitle("Zelvox - panel.dat");
    s.SetFileFlags(0, 0);
}

// Rows leave the columns, and what follows meets the cells they left: each
// taken back whole, whether the column that rows left then holds nothing
// and is stored into, grown, moved or handed out.
TEST_F(ColumnStoreJournal, WhatFollowsRowsThatLeftIsTakenBackWhole)
{
    const std::vector<Change> sequences = {
        {"rows left a column empty, a cell stored in it",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.SetCell(0, 3, 9.5);
         }},
        {"rows left a column empty, a result stored over it, longer (HexdraModel)",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.AddColumn(Ramp(6, 1), "Y2", 4);
             s.AddColumn(Ramp(6, 2), "Y3", 0);
         }},
        {"rows left a column empty, a result as long stored over it",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.AddColumn(Ramp(4, 1), "Y2", 4);
         }},
        {"rows left a column empty, a cell stored below it",
         [](ColumnStore& s) {
             s.DeleteRowRange(0, 1);
             s.DeleteRowsWhere(2, 0);
             s.SetCell(8, 3, 1.0);
         }},
        {"rows left a column empty, a column inserted before it",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.InsertColumn(0);
         }},
        {"rows left a column empty, a column inserted in its place",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.InsertColumn(3);
         }},
        {"rows left a column empty, the column deleted",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.DeleteColumn(3);
         }},
        {"rows left a column empty, its array handed out and swapped",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             Series other{1, 2, 3};
             s.ColumnArray(4).swap(other);
         }},
        {"rows left a column empty, its missing cells filled from another",
         [](ColumnStore& s) {
             s.DeleteRowsWhere(2, 0);
             s.FillMissingFrom(4, 3);
         }},
        {"rows left, rows came in, rows left again",
         [](ColumnStore& s) {
             s.DeleteRow(0);
             s.InsertRow(1);
             s.InsertRowBlocks({{0, 2}, {5, 1}});
             s.DeleteRowRange(2, 3);
             s.DeleteRowsWhere(2, 1);
         }},
        {"the first rows left, fewer than stayed after them", [](ColumnStore& s) { s.DeleteRowRange(1, 2); }},
        {"the first rows left, more than stayed after them", [](ColumnStore& s) { s.DeleteRowRange(0, 6); }},
        {"every row left", [](ColumnStore& s) { s.DeleteRowRange(0, 100); }},
        {"rows left, then the sheet cleared and filled",
         [](ColumnStore& s) {
             s.DeleteRowRange(0, 2);
             s.Clear();
             s.AddColumn(Ramp(12, 3), "new", 0);
         }},
    };
    ColumnStore panel;
    panel.SetQuestions(&script.questions);
    for (const Change& sequence : sequences) {
        FillPanel(panel);
        const std::uint64_t before = SheetDigest(panel);
        const long mark = panel.Keeper().Open();
        sequence.make(panel);
        ASSERT_NE(SheetDigest(panel), before) << sequence.what << ": changed nothing";
        panel.Keeper().Restore(mark);
        EXPECT_EQ(SheetDigest(panel), before) << sequence.what;
        EXPECT_EQ(panel.JournalLength(), 0u) << sequence.what;
    }
}

// The way back of rows that left a column meets a scope within the command
// that stored into the column it emptied: the inner scope taken back or
// kept, the command is then taken back whole.
TEST_F(ColumnStoreJournal, AnInnerScopeStoringIntoAColumnRowsEmptiedIsTakenBack)
{
    for (const bool innerTakenBack : {true, false}) {
        for (const bool grows : {false, true}) {
            ColumnStore panel;
            panel.SetQuestions(&script.questions);
            FillPanel(panel);
            const std::uint64_t before = SheetDigest(panel);
            const long outer = panel.Keeper().Open();
            panel.DeleteRowsWhere(2, 0);
            const long inner = panel.Keeper().Open();
            panel.SetCell(grows ? 7 : 1, 3, 4.25);
            panel.InsertColumn(1);
            if (innerTakenBack)
                panel.Keeper().Restore(inner);
            else
                panel.Keeper().Close(inner);
            panel.Keeper().Restore(outer);
            EXPECT_EQ(SheetDigest(panel), before) << "inner taken back " << innerTakenBack << ", grows " << grows;
        }
    }
}

// A column inserted or deleted as a command's first change on a sheet not
// yet modified: marking it modified notes the title, which moves the notes
// while the column's own note is being filled.
TEST_F(ColumnStoreJournal, AColumnMovedAsTheFirstChangeOfAFreshJournalIsTakenBack)
{
    for (const Change& change : std::vector<Change>{
             {"a column inserted", [](ColumnStore& s) { s.InsertColumn(1); }},
             {"a column deleted", [](ColumnStore& s) { s.DeleteColumn(1); }},
         }) {
        ColumnStore fresh;
        fresh.SetQuestions(&script.questions);
        for (long c = 1; c <= 4; ++c)
            fresh.AddColumn(Ramp(5 + c, 10.0 * static_cast<double>(c)), ("x" + std::to_string(c)).c_str(), 0);
        fresh.SetTitle("Zelvox - first.dat");
        fresh.SetFileFlags(0, 0);
        const std::uint64_t before = SheetDigest(fresh);
        const long mark = fresh.Keeper().Open();
        change.make(fresh);
        fresh.Keeper().Restore(mark);
        EXPECT_EQ(SheetDigest(fresh), before) << change.what;
    }
}

// A column inserted past the last one takes its cells in an array that a
// clear must reach too.
TEST_F(ColumnStoreJournal, AColumnInsertedPastTheLastIsClearedWithTheSheet)
{
    store.InsertColumn(7);
    ASSERT_EQ(std::as_const(store).ColumnArray(8).size(), 9u);
    store.Clear();
    store.SetCell(2, 7, 1.5);
    store.Clear();
    EXPECT_EQ(store.LengthOf(8), 0);
}

// A line of a script ends well inside the command that runs the script:
// the command taken back takes the line's changes back too, while a line
// taken back leaves the command's changes before it.
TEST_F(ColumnStoreJournal, ScopesNest)
{
    platform::CommandKeeper& keeper = store.Keeper();
    const std::uint64_t before = SheetDigest(store);
    const long outer = keeper.Open();
    store.AddColumn(Ramp(6, 1), "first line", 0);
    const std::uint64_t afterFirst = SheetDigest(store);
    long inner = keeper.Open();
    store.InsertColumn(0);
    store.SetColumnName(3, "second line");
    keeper.Restore(inner);
    EXPECT_EQ(SheetDigest(store), afterFirst);
    inner = keeper.Open();
    store.DeleteColumn(0);
    store.AddColumn(Ramp(2, 5), "third line", 0);
    keeper.Close(inner);
    keeper.Restore(outer);
    EXPECT_EQ(SheetDigest(store), before);
}

// Cells the sheet held, changed in place, cannot be taken back: nothing of
// the command is, no name over cells it did not keep, and the sheet counts
// as modified.
TEST_F(ColumnStoreJournal, CellsChangedInPlaceLeaveAllAsTheCommandLeftIt)
{
    platform::CommandKeeper& keeper = store.Keeper();
    const long mark = keeper.Open();
    store.AddColumn(Ramp(6, 100), "appended", 0);
    ASSERT_TRUE(store.PrepareRewrite({{1, 6}}));
    std::string name = "z(x1)";
    store.RewriteColumn(1, Ramp(6, -50), &name);
    const std::uint64_t changed = SheetDigest(store);
    keeper.Restore(mark);
    EXPECT_EQ(SheetDigest(store), changed);
    EXPECT_STREQ(store.GetColumnName(1), "z(x1)");
    EXPECT_EQ(store.GetCell(0, 0), -50);
    EXPECT_EQ(store.Modified(), 1);

    // A column the command filled from empty is no such column.
    const long again = keeper.Open();
    const std::uint64_t start = SheetDigest(store);
    store.SetCell(3, 7, 1.5);
    store.SetCell(4, 7, 2.5);
    store.SetColumnName(8, "filled");
    keeper.Restore(again);
    EXPECT_EQ(SheetDigest(store), start);
}

// What a command notes costs as much as what it changes, whatever the
// sheet's width: a command that appends one column to a sheet of 9,000
// columns notes a handful of changes.
TEST_F(ColumnStoreJournal, ACommandNotesWhatItChangesNotTheSheet)
{
    for (long c = 5; c <= 9000; ++c)
        store.AddColumn(Series{1.0, 2.0}, ("c" + std::to_string(c)).c_str(), 0);
    store.SetModified();
    store.SyncModifiedMark();
    platform::CommandKeeper& keeper = store.Keeper();
    const long mark = keeper.Open();
    EXPECT_EQ(store.JournalLength(), 0u);
    store.AddColumn(Ramp(4, 1), "abs", 0);
    EXPECT_LE(store.JournalLength(), 3u);
    keeper.Close(mark);
}

}  // namespace
