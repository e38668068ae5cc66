#pragma once
// The store's journal of what the commands under way changed, and its way
// back (internal to the store).
//
// While a command's scope is open, every change of the store first notes
// what it takes to undo it: a name's or mark's old record, a column whose
// cells change for the first time in the scope (and whether it held any
// before), a column inserted or deleted (the deleted cells moved here, not
// copied), rows that left (their cells moved to the end of the column's own
// array) or came in, the title, the case filter, the file name, a cleared
// sheet (its arrays moved here). A note is made before its change, and
// only where the change then cannot fail, so a note that cannot be had
// leaves the store unchanged and no note stays without its change; undoing
// one moves, swaps and gives back memory, never allocates, and reads no
// array past the cells it holds.
//
// Columns are known by a stamp that the column's cells carry along as the
// column moves; every column whose cells change in a scope takes a stamp
// never given before, so no other array can pass for it. The cost of a
// scope is that of what its command changes, whatever the sheet's width.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "sheet/column_record.h"
#include "sheet/sheet_limits.h"

namespace column_store_journal {

// What a column's cells carry as it moves: the stamp of their last change
// in a scope, of the last rows that came in or left it (its array is then
// the rows' way back and is kept, whatever it holds), and of the last rows
// that left it (their cells wait past the array's end).
struct ColumnStamp {
    std::uint64_t cells = 0;
    std::uint64_t rows = 0;
    std::uint64_t left = 0;
};

// Record `column` (1-based) held `before`.
struct RecordChanged {
    long column;
    ColumnRecord before;
};

// The mark of record `column` (1-based) was `before`.
struct MarkChanged {
    long column;
    std::int32_t before;
};

// The cells of `column` (0-based) changed for the first time in the scope;
// wasEmpty: it held no value before, so undoing empties it; keepArray: its
// array is the way back of rows that came in or left, so undoing sets its
// cells missing and keeps the array.
struct CellsChanged {
    long column;
    std::uint64_t stampBefore;
    bool wasEmpty;
    bool keepArray;
};

// The rows that leave the columns: ascending 0-based rows (numbered as
// before), or where there are none first .. first + count - 1.
struct LeavingRows {
    const long* rows;  // with n of them
    std::size_t n;
    long first;
    long count;

    // The cells a column of `size` keeps.
    long Kept(long size) const;
};

// Moves the cells of the leaving rows to the end of a column's cells, those
// that stay up in their order; gives the count that stay. Allocates nothing
// and copies no cell elsewhere: the cells past the count are the rows' way
// back, which MoveLeftRowsBack undoes.
long MoveLeavingRowsToEnd(double* cells, long size, const LeavingRows& leaving);
void MoveLeftRowsBack(double* cells, long sizeBefore, const LeavingRows& leaving);

// Rows left the columns: for each column its size before and where its
// cells lie. The cells that left wait past the end of the column's own
// array (rows leaving never shrink its room) until the scope ends.
struct RowsRemoved {
    struct Column {
        long column;
        long sizeBefore;
        const double* cells;  // the array the cells wait in
    };
    std::vector<long> rows;  // empty: the range
    long first = 0;
    long count = 0;
    std::vector<Column> columns;

    LeavingRows Leaving() const { return LeavingRows{rows.data(), rows.size(), first, count}; }
};

// A column's array that holds the way back of rows that left it, set aside
// whole as the column took a copy of its cells to grow or to be handed out.
struct ArraySetAside {
    long column;
    Series cells;
    ColumnStamp stamp;
};

// Blocks of missing rows (row before the insert, count; ascending) came
// into the columns: each column's size before, and the cell a column at
// the last row of the sheet lost.
struct RowsInserted {
    struct Column {
        long column;
        long sizeBefore;
        double lost;
    };
    std::vector<std::pair<long, long>> blocks;
    std::vector<Column> columns;
};

// A column came in at `at` (0-based) before `last` columns; the name the
// last record lost and the free array it took the place of (which may be
// the way back of rows that left it).
struct ColumnInserted {
    long at;
    long last;
    ColumnStamp freeStamp;
    std::string lastName;
    Series freeCells;
};

// Column `index` (0-based) left a sheet of `last` columns; its cells (when
// it lay among them), stamp and name.
struct ColumnDeleted {
    long index;
    long last;
    bool held;
    Series cells;
    ColumnStamp stamp;
    std::string name;
};

struct TitleChanged {
    std::string before;
    int showsModified;
};

struct FilterChanged {
    Series before;
    int active;
};

struct FileChanged {
    std::string before;
    bool workSheet;
};

// Everything Clear emptied, moved here.
struct SheetCleared {
    std::vector<Series> columns;
    std::vector<ColumnStamp> stamps;
    std::vector<ColumnRecord> records;
    long touchedColumns, touchedRecords, numColumns, rowCount;
    Series filter;
    int selectionActive;
    std::uint64_t booked;
};

using Change = std::variant<RecordChanged, MarkChanged, CellsChanged, RowsRemoved, ArraySetAside, RowsInserted,
                            ColumnInserted, ColumnDeleted, TitleChanged, FilterChanged, FileChanged,
                            std::unique_ptr<SheetCleared>>;

// The store as a scope found it: where its notes begin and the counters
// and flags, which cost nothing to keep.
struct Mark {
    std::size_t changes;
    std::uint64_t stamp;
    long rowCount;
    int untitled, modified, titleShowsModified, selectionActive;
};

struct Journal {
    // Scopes nest no deeper than a command's dialogs and a script's lines
    // go; a scope beyond these keeps nothing of its own.
    static constexpr int kDepth = 64;
    std::array<Mark, kDepth> marks{};
    int depth = 0;
    int unkept = 0;  // scopes opened beyond kDepth
    std::vector<Change> changes;
    std::vector<ColumnStamp> stamps = std::vector<ColumnStamp>(kStoreColumns);
    std::uint64_t lastStamp = 0;
};

}  // namespace column_store_journal
