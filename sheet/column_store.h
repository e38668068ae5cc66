#pragma once
// The work sheet's data: up to 10,000 columns of doubles with a name and a
// mark each, the case filter, and the counters and flags that the sheet
// window shows. Every analysis reads its input through the getters here and
// stores its results with AddColumn. Column numbers are 1-based unless a
// method says otherwise; cells outside the store read as kMissingValue.
//
// The sheet window binds three hooks: a commit hook that stores a pending
// cell edit before every read that commits, a busy hook for the wait
// cursor, and observers that hear about every change that needs a redraw
// or a new frame title.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "sheet/column_record.h"
#include "sheet/sheet_growth_plan.h"
#include "sheet/sheet_change.h"
#include "sheet/sheet_limits.h"

class SheetQuestions;
namespace column_store_journal {
struct Journal;
}

class ColumnStore {
public:
    ColumnStore();
    ~ColumnStore();
    ColumnStore(const ColumnStore&) = delete;
    ColumnStore& operator=(const ColumnStore&) = delete;

    // --- hooks of the sheet window ---
    void SetCommitHook(std::function<void()> hook) { commitHook_ = std::move(hook); }
    void SetBusyHook(std::function<void(bool busy)> hook) { busyHook_ = std::move(hook); }
    void SetQuestions(const SheetQuestions* questions) { questions_ = questions; }
    const SheetQuestions* Questions() const { return questions_; }
    int Subscribe(std::function<void(const SheetChange&)> observer);
    void Unsubscribe(int token);
    // True while a load, save or long store operation runs and pumps
    // messages; commands that change the store stay disabled meanwhile.
    bool IsBusy() const { return busyDepth_ > 0; }

    // --- column access ---
    void GetColumn(Series& out, long column, int clear, long first, long last, int onlyMissing);
    void GetMarkedColumns(Series& out);
    void GetColumnWhere(Series& out, long column, const Series& key, double keyValue);
    void GetColumnByGroup(Series& out, long column, int clear, long first, long last, long groupColumn,
                          double groupValue);
    void GetColumnAtRows(Series& out, const Series& rows, long column);
    double GetCell(long row, long column) const;  // both 0-based
    double GetValue(long row, long column) const;  // both 1-based
    // Both 0-based; 0, nothing stored, outside the store or when the
    // budget refuses the cells the column would grow by.
    int SetCell(long row, long column, double value);

    // --- names and marks ---
    const char* GetColumnName(long column) const;  // null outside 1..10,000
    void CopyColumnName(long column, std::string& name) const;
    // Stores a name of at most 59 characters (longer ones are cut).
    void SetColumnName(long column, const std::string& name);
    const ColumnRecord* ColumnTable() const { return &records_[1]; }
    void SetMarked(long column, bool marked);
    void ClearColumnMarks();
    long CountMarkedColumns() const;

    // --- counts ---
    void UpdateNumColumns();
    long GetNumColumns();
    long GetColumnLength(long column);
    long GetNumRows();
    long NumColumns() const { return numColumns_; }  // the last count, no recount
    // GetColumnLength without committing or setting the row count.
    long LengthOf(long column) const { return LastValidRow(column); }
    // The values GetColumn reads of the column: its length, or under a case
    // selection the selected rows within it.
    long ValuesRead(long column) const;
    long RowCount() const { return rowCount_; }
    void SetRowCount(long rows) { rowCount_ = rows; }

    // --- changes ---
    long AddColumn(const Series& values, const char* name, long column);
    // The cells AddColumn of n values gives its column: n, or with a case
    // selection the filter's rows.
    long AddedLength(long n) const { return selectionActive_ ? static_cast<long>(caseFilter_.size()) : n; }
    void InsertColumn(long n);
    void InsertRow(long row);
    // For every block (row, count), count missing cells before that row
    // (0-based, numbered as before any insertion) in every column that
    // reaches the row: what InsertRow does count times per block, in one
    // rebuild per column. Blocks in ascending row order; the caller keeps
    // the sheet within kMaxRows.
    void InsertRowBlocks(const std::vector<std::pair<long, long>>& blocks);
    void DeleteColumn(long index);
    void DeleteColumnsWhere(long row, double value);
    void DeleteRow(long row);
    // Deletes count rows from row first (0-based) on in every column at
    // once: the same as count deletions of row first, in one pass.
    void DeleteRowRange(long first, long count);
    void DeleteRowsWhere(long column, double value);
    void FillMissingFrom(long target, long source);
    int CopyRow(long sourceRow, long targetRow, long firstColumn, int overwrite, long endColumn);
    // CopyRow over columns first .. end - 1 (0-based) that the caller has
    // already bounded by the column count, so loops of many copies need not
    // recount the columns for each one. 0, nothing copied, also when the
    // budget refuses the cells the columns would grow by.
    int CopyRowCells(long sourceRow, long targetRow, long first, int overwrite, long end);
    void FlagMissingRows(Series& flags, long column);
    void RowStatistics(const Series& columns, Series& out, int type, long referenceRow);

    // --- case selection ---
    void SetCaseSelection(const Series& filter);
    void SetSelectionActive(int flag);
    int SelectionActive() const { return selectionActive_; }
    const Series& CaseFilter() const { return caseFilter_; }
    bool RowSelected(long row) const  // 0-based
    {
        return row >= 0 && row < static_cast<long>(caseFilter_.size()) && caseFilter_[row] == 1.0;
    }

    // --- sheet state ---
    void SetNewColumnMode(int moveCursorToNewColumn, int resultsToNewColumn);
    int MoveCursorToNewColumn() const { return moveCursorToNewColumn_; }
    int ResultsToNewColumn() const { return resultsToNewColumn_; }
    int Untitled() const { return untitled_; }
    int Modified() const { return modified_; }
    int TitleShowsModified() const { return titleShowsModified_; }
    void SetFileFlags(int untitled, int modified);
    void SetModified() { modified_ = 1; }
    const std::string& CurrentFile() const { return currentFile_; }
    // workSheet: the file was read or written as a work sheet, so Reload
    // may read it; an imported file (SPSS, QLT) is not one.
    void SetCurrentFile(const std::string& path, bool workSheet = false)
    {
        std::string next = path;
        NoteFile();
        currentFile_.swap(next);
        currentFileIsWorkSheet_ = workSheet;
    }
    bool CurrentFileIsWorkSheet() const { return currentFileIsWorkSheet_; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    // Brings the title's " (modified)" mark in line with the modified flag.
    void SyncModifiedMark();

    // Empties every column, resets names and marks, turns the selection
    // off, sets the counters to 1 and the title to "Zelvox - cleared".
    void Clear();

    // Cells the column arrays have room for, and those booked for the
    // command that runs; a reader weighs them with its own against the
    // memory budget, since both are held while it reads.
    std::uint64_t CellsHeld() const;
    // True when the memory budget takes `cells` more beside CellsHeld. An
    // operation that grows several columns asks once for all of them,
    // padding included, before it changes any.
    bool RoomFor(std::uint64_t cells) const;
    // RoomFor that says "Not enough memory. Sorry." when the budget refuses.
    bool AskRoomFor(std::uint64_t cells) const;
    // The cells column (1-based) gains when it grows to `length` cells;
    // doubling: with the room for twice its cells that a column growing
    // cell by cell takes when the budget allows.
    std::uint64_t CellsToGrow(long column, long length, bool doubling = false) const;

    // Checks the plan against the column and row limits and the memory
    // budget, once for all it adds, and books the cells it needs, so that
    // AddColumn, InsertColumn and InsertRow within the plan are never
    // refused afterwards: every array that grows draws on the booking
    // first. Refused, nothing changes and nothing is said. A booking already
    // held counts towards the plan; it lasts until ReleaseReservation (a
    // Reservation's end).
    GrowthRefusal Reserve(const SheetGrowthPlan& growth);
    // Gives back what is left of the booked cells.
    void ReleaseReservation() { booked_ = 0; }
    // A booking for one command, given back when it ends.
    // Reservations nest: the booking lasts until the outermost one ends.
    class Reservation {
    public:
        explicit Reservation(ColumnStore& store);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        // Reserve that says why it refused through the sheet's questions, once.
        bool Ask(const SheetGrowthPlan& growth);
        // Ask for one new column of each of these columns' values as read.
        bool AskColumnsAsLongAs(const std::vector<long>& columns);

    private:
        ColumnStore& store_;
    };

    // --- taking a command back ---
    // Marks the sheet as each command starts and takes a command whose
    // memory ran out back to its mark: the columns it added, inserted,
    // deleted or filled from empty, the names, marks, row count, case
    // selection, title, file name and flags. Where the command changed cells
    // the sheet held before in place, it is not taken back at all (never a
    // name over cells it did not keep), and the sheet counts as modified.
    // Nothing here allocates; the cost of a command's mark is that of what
    // the command changes.
    platform::CommandKeeper& Keeper() { return *keeper_; }
    // A part of a command that may take itself back (a store the budget
    // refused half way): TakeBack returns the sheet to where the part began;
    // otherwise what it did stays with the command as it ends.
    class PartMark {
    public:
        explicit PartMark(ColumnStore& store) noexcept : keeper_(store.Keeper()), mark_(keeper_.Open()) {}
        ~PartMark()
        {
            if (open_)
                keeper_.Close(mark_);
        }
        PartMark(const PartMark&) = delete;
        PartMark& operator=(const PartMark&) = delete;
        void TakeBack() noexcept
        {
            if (open_)
                keeper_.Restore(mark_);
            open_ = false;
        }

    private:
        platform::CommandKeeper& keeper_;
        long mark_;
        bool open_ = true;
    };
    // The notes the open scopes hold (for the checks of their cost).
    std::size_t JournalLength() const;

    // --- rewriting columns in place, all of it or none ---
    // A command that rewrites columns the sheet holds (not into new ones)
    // prepares all of them first, each with the cells it will hold (for
    // values stored as AddColumn stores them: AddedLength of their count):
    // the columns grow to them (missing cells: no change yet), and the notes
    // of their cells and names, of the marks cleared after, and the title's
    // mark are had. The rewrites of those columns (and clearing the marks)
    // then allocate nothing, so a rewrite that has begun also ends. False,
    // nothing changed, where a column cannot grow (said).
    bool PrepareRewrite(const std::vector<std::pair<long, long>>& columnsAndCells);
    // For a rewrite that follows another change that cannot be taken back
    // (rows inserted, copied or deleted), had before that change: the
    // columns grown to their cells as PrepareRewrite grows them, and room
    // in the journal for `notes` notes more and the title's mark, nothing
    // noted or marked yet. The change and PrepareRewrite of the same
    // columns after it then take nothing, so long as the two note no more
    // than that (the change a note a column it changes; the rewrite two a
    // column and one a marked column). False, nothing changed, where a
    // column cannot grow (said).
    bool HoldRewrite(const std::vector<std::pair<long, long>>& columnsAndCells, std::size_t notes);
    // Stores values over the column as AddColumn does (under a case
    // selection: the selected rows in order, the others missing) and, with
    // a name, takes it (cut as AddColumn cuts names). values is not the
    // column's own array.
    void RewriteColumn(long column, const Series& values, std::string* name);
    // Sets the column's first cells to values, whatever rows are selected.
    void RewriteCells(long column, const Series& values);
    // The cells of a column PrepareRewrite had (1-based), to be rewritten
    // in place cell by cell: their note and room are had, so this and the
    // writes allocate nothing. The rows below it are missing.
    std::span<double> PreparedCells(long column);

    // A column a command has computed, to be stored after the last one.
    struct NewColumn {
        const Series* values;
        std::string name;
    };
    // Stores the columns one after the other after the last column, all of
    // them or none: one reservation for all; refused, it says why once and
    // stores nothing (false). Empty ones are left out, as AddColumn does.
    bool AddColumns(const std::vector<NewColumn>& columns);

    // Direct access for the readers: the column array (1-based number),
    // whose cells the caller may change or swap; read through the const one.
    Series& ColumnArray(long column)
    {
        // An array that holds the cells rows left is not handed out.
        if (HoldsLeftRows(column - 1))
            SetArrayAside(column - 1, 0);
        NoteCells(column - 1);
        Touch(column);  // the caller may give it cells
        return columns_[column - 1];
    }
    const Series& ColumnArray(long column) const { return columns_[column - 1]; }

    // Runs the commit hook; the window stores its editor's pending text.
    void Commit();
    // Tells every observer. A change is whole before it is told, so what an
    // observer fails at (memory for a redraw) does not fail the change; it
    // is shown at the next one.
    void Notify(const SheetChange& change) noexcept;
    void Notify(SheetChangeKind kind) noexcept { Notify(SheetChange{kind, 0, {}}); }

    // Wait cursor and busy flag for the lifetime of one operation.
    class BusyScope {
    public:
        explicit BusyScope(ColumnStore& store);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ColumnStore& store_;
        platform::BusyGuard toolkitBusy_;  // the toolkit refuses store-changing commands meanwhile
    };

private:
    // Appends the cells of rows first..last (the range rule of GetColumn)
    // for which take(row, value) holds.
    template <class Take>
    void CopyRange(Series& out, long column, int clear, long first, long last, Take take);
    long LastValidRow(long column) const;  // GetColumnLength without side effects
    // Every column grows here: to `length` cells (0-based column), the new
    // ones missing, after the budget took the room its array gains. False,
    // the column unchanged, when the budget refuses it. With doubling the
    // array takes room for twice its cells when the budget allows, so that
    // cells set one below the other grow it a logarithmic number of times.
    bool Extend(long column, long length, bool doubling = true);
    // For an operation that grows several columns, asked once before any
    // grows: Doubling when the budget takes all of them with doubling, Exact
    // when only without; Refused, "Not enough memory. Sorry." said, when not
    // even that fits.
    enum class Growth { Refused, Exact, Doubling };
    Growth AskGrowth(std::uint64_t exactCells, std::uint64_t doublingCells) const;
    // True when the booking or the budget takes `cells` more; Grant also
    // draws them from the booking (or, past it, counts on the budget).
    bool Covered(std::uint64_t cells) const { return cells <= booked_ || RoomFor(cells - booked_); }
    bool Grant(std::uint64_t cells);
    void Touch(long column)
    {
        if (column > touchedColumns_)
            touchedColumns_ = column;
    }
    void TouchRecord(long column)
    {
        if (column > touchedRecords_)
            touchedRecords_ = column;
    }
    void Warn(const std::string& text) const;
    static const std::string& DefaultName(long column);  // "Item 1" .. "Item 10000"
    // The cells of values into the column (0-based) that has room for them,
    // as AddColumn stores them; allocates nothing.
    void WriteColumn(long column, const Series& values);
    // Takes name for the column (1-based), noted; allocates nothing once
    // the note's room is had.
    void TakeName(long column, std::string& name);
    void ShiftColumnsRight(long from);
    // Rows leave every column: those of the ascending list, or where it is
    // empty first .. first + count - 1 (0-based). The list moves into the
    // journal.
    void RemoveRows(std::vector<long>& rows, long first, long count);
    void AfterColumnChange();

    // --- the journal of the commands under way (column_store_journal.cpp) ---
    // Each notes, while a command's scope is open, what undoes a change about
    // to be made. A note that cannot be had throws with the store unchanged.
    bool Journaling() const;
    // Room for `count` notes, so that the notes of an operation over many
    // columns are all had before the first of its changes.
    void ReserveNotes(std::size_t count);
    void NoteCells(long column);  // 0-based; the first change of its cells in the scope
    void NoteRecord(long column);  // 1-based, name and mark
    void NoteMark(long column);    // 1-based, the mark alone
    void NoteTitle();
    void NoteFilter();  // moves the filter into the note: it is empty after
    // Rows about to leave every column (0-based column count numColumns_):
    // those of the ascending list (moved into the note, its cells staying
    // where they are), or where it is empty first .. first + count - 1.
    void NoteRowsRemoved(std::vector<long>& rows, long first, long count);
    // Whether the column's (0-based) array holds, past its end, the cells
    // of rows that left it under an open scope: growing it or handing it
    // out would lose them.
    bool HoldsLeftRows(long column) const;
    // Moves such an array into the journal whole and gives the column a
    // copy of its cells, with room for `room`.
    void SetArrayAside(long column, std::size_t room);
    // Blocks of missing rows about to come into the columns of these sizes.
    void NoteRowsInserted(const std::vector<std::pair<long, long>>& blocks, const std::vector<long>& sizesBefore);
    void NoteFile();
    // A stamp for a column whose cells are new to the scope (inserted).
    std::uint64_t FreshStamp();
    // Sets modified_ and the title's mark, noted, before a change: so that
    // what follows the first change of an operation cannot fail.
    void MarkModified();
    // Told observers and the title's mark, where a failure is no failure of
    // the data: what they show is brought up to date at the next change.
    void NotifyTitle() noexcept;
    class JournalKeeper;
    friend class JournalKeeper;
    std::unique_ptr<platform::CommandKeeper> MakeKeeper();
    std::unique_ptr<column_store_journal::Journal> journal_;
    std::unique_ptr<platform::CommandKeeper> keeper_;

    std::vector<Series> columns_;
    std::vector<ColumnRecord> records_;  // record 0 is scratch, 1..10,000 belong to columns
    // Columns above this number have had neither cells nor memory since the
    // last Clear, so counting and clearing stop there instead of looking at
    // all 10,000. Whatever can give a column cells raises it first.
    long touchedColumns_ = 0;
    // Likewise records above this number keep their default name "Item N"
    // and no mark since the last Clear.
    long touchedRecords_ = 0;
    Series caseFilter_;
    int selectionActive_ = 0;
    long numColumns_ = kStoreColumns;
    long rowCount_ = kMaxRows;
    int untitled_ = 1;
    int modified_ = 0;
    int titleShowsModified_ = 0;
    int moveCursorToNewColumn_ = 0;
    int resultsToNewColumn_ = 1;
    std::string currentFile_;
    bool currentFileIsWorkSheet_ = false;
    std::string title_;

    std::function<void()> commitHook_;
    std::function<void(bool)> busyHook_;
    // Shared, so that telling one needs no copy of it: an observer may
    // subscribe or unsubscribe while it is told (a slot it leaves is null
    // until the outermost telling ends).
    std::vector<std::pair<int, std::shared_ptr<std::function<void(const SheetChange&)>>>> observers_;
    int notifying_ = 0;
    int nextToken_ = 1;
    int busyDepth_ = 0;
    const SheetQuestions* questions_ = nullptr;
    std::uint64_t booked_ = 0;  // cells reserved and not yet drawn
    int reservations_ = 0;      // Reservation objects alive
};

// The program's one column store; the sheet window shows it and every
// analysis reads and adds columns through it.
ColumnStore& SheetColumnStore();

// Calls PumpMessages every 4096 steps of a loop over cells; the pump
// itself runs at most every 50 ms, so reading the clock per cell is waste.
inline void PumpEvery(long step)
{
    if ((step & 4095) == 0)
        PumpMessages();
}
