#pragma once
// The store's journal of what the commands under way changed, and its way
// back (internal to the store).
//
// While a command's scope is open, every change of the store first notes
// what it takes to undo it: a name's or mark's old record, a column whose
// cells change for the first time in the scope (and whether it held any
// before), a column inserted or deleted (the deleted cells moved here, not
// copied), the title, the case filter, the file name, a cleared sheet (its
// arrays moved here). A note is made before its change, so a note that
// cannot be had leaves the store unchanged; undoing one moves, swaps and
// gives back memory, and never allocates.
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
// in a scope, and of the last rows that came in or left it (so that its
// cells are never counted empty that rows left).
struct ColumnStamp {
    std::uint64_t cells = 0;
    std::uint64_t rows = 0;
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
// wasEmpty: it held no value before, so undoing empties it.
struct CellsChanged {
    long column;
    std::uint64_t stampBefore;
    bool wasEmpty;
};

// Rows (0-based, ascending, numbered as before) left the columns: each
// column's size before and the cells that left it, in their order. Undone
// in the room the column's array kept.
struct RowsRemoved {
    struct Column {
        long column;
        long sizeBefore;
        Series cells;
    };
    std::vector<long> rows;
    std::vector<Column> columns;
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
// last record lost.
struct ColumnInserted {
    long at;
    long last;
    ColumnStamp freeStamp;
    std::string lastName;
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

using Change = std::variant<RecordChanged, MarkChanged, CellsChanged, RowsRemoved, RowsInserted, ColumnInserted,
                            ColumnDeleted, TitleChanged, FilterChanged, FileChanged, std::unique_ptr<SheetCleared>>;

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
