/*
 * Holds the sheet's cells, column names, marks, case filter and title in memory and tells
 * observers when parts of that state change. Cells are addressed from 0 in GetCell, SetCell and
 * Extend, while names, marks, counts and the column getters number columns from 1. A change that
 * may be taken back is noted in the journal before the old state is lost. Growth goes through
 * Extend, which draws first on the cells booked for a command and then on the memory budget. The
 * column getters commit pending input before they read, and pump messages while they copy.
 */
#include "sheet/column_store.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "numeric/missing_value.h"
#include "sheet/column_store_journal.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_questions.h"
#include "sheet/sheet_title.h"
#include "sheet/utf8_text.h"

ColumnStore& SheetColumnStore()
{
    // Made at the first call, so no other static object can meet it unconstructed.
    static ColumnStore store;
    return store;
}

namespace {

// "Item 1" .. "Item 10000", made once.
const std::vector<std::string>& DefaultColumnNames()
{
    static const std::vector<std::string> names = [] {
        // One entry more than there are columns: the index is the column number and entry 0 stays
        // empty.
        std::vector<std::string> n(kStoreColumns + 1);
        for (long c = 1; c <= kStoreColumns; ++c)
            n[c] = "Item " + std::to_string(c);
        return n;
    }();
    return names;
}

}  // namespace

// The column is not checked here: it has to lie in 0 to kStoreColumns, and 0 gives an empty name.
const std::string& ColumnStore::DefaultName(long column) { return DefaultColumnNames()[column]; }

// columns_ is indexed from 0 but records_ from 1, hence its extra entry: the cells of column 5 are
// columns_[4], its name is in records_[5].
ColumnStore::ColumnStore()
    : journal_(std::make_unique<column_store_journal::Journal>()), keeper_(MakeKeeper()), columns_(kStoreColumns),
      records_(kStoreColumns + 1)
{
    for (long c = 1; c <= kStoreColumns; ++c)
        records_[c].Name = DefaultColumnNames()[c];
}

// Defaulted here, where Journal is a complete type, as the unique_ptr needs to delete it.
ColumnStore::~ColumnStore() = default;

int ColumnStore::Subscribe(std::function<void(const SheetChange&)> observer)
{
    // The function is held by a shared_ptr so that Notify can keep it alive through a call in
    // which it is unsubscribed.
    observers_.emplace_back(nextToken_,
                            std::make_shared<std::function<void(const SheetChange&)>>(std::move(observer)));
    return nextToken_++;
}

void ColumnStore::Unsubscribe(int token)
{
    // Erasing now would shift the entries Notify is walking by index, so the observer is only
    // emptied. It is not called again, and the outermost Notify sweeps the entry out.
    if (notifying_ > 0) {
        for (auto& o : observers_)
            if (o.first == token)
                o.second.reset();
        return;
    }
    std::erase_if(observers_, [token](const auto& o) { return o.first == token; });
}

void ColumnStore::Notify(const SheetChange& change) noexcept
{
    // A depth and not a flag, since an observer may change the store and so start another
    // notification inside this one.
    ++notifying_;
    // By index, those subscribed as the change came: an observer may
    // subscribe another while it is told.
    const std::size_t count = observers_.size();
    for (std::size_t i = 0; i < count && i < observers_.size(); ++i) {
        // A copy of the pointer, not a reference: the observer may unsubscribe itself, or a new
        // subscription may move the list, while the call runs.
        const std::shared_ptr<std::function<void(const SheetChange&)>> observer = observers_[i].second;
        if (!observer)
            continue;
        try {
            (*observer)(change);
        } catch (...) {
            // What it shows is brought up to date at the next change.
        }
    }
    // Only the outermost notification removes emptied entries; an inner one would shift the
    // indexes of the loops around it.
    if (--notifying_ == 0)
        std::erase_if(observers_, [](const auto& o) { return !o.second; });
}

void ColumnStore::NotifyTitle() noexcept
{
    // Notify lets nothing escape, so the try is for the making of its argument, which must not
    // throw out of a noexcept function.
    try {
        Notify(SheetChange{SheetChangeKind::Title, 0, title_});
    } catch (...) {
    }
}

void ColumnStore::Commit()
{
    // The hook may read the store, which commits again; one level is enough.
    static thread_local bool committing = false;
    if (!commitHook_ || committing)
        return;
    // Resets the flag also when the hook throws; otherwise no later Commit on this thread would
    // reach the hook.
    struct Reset {
        ~Reset() { committing = false; }
    } reset;
    committing = true;
    commitHook_();
}

ColumnStore::BusyScope::BusyScope(ColumnStore& store) : store_(store)
{
    // Scopes nest, as when GetColumnByGroup calls GetColumn: the hook hears true from the
    // outermost scope only, and false when that one ends.
    if (store_.busyDepth_++ == 0 && store_.busyHook_)
        store_.busyHook_(true);
}

ColumnStore::BusyScope::~BusyScope()
{
    if (--store_.busyDepth_ == 0 && store_.busyHook_)
        store_.busyHook_(false);
}

void ColumnStore::Warn(const std::string& text) const
{
    if (questions_)
        questions_->Warn(text);
}

// --- cells -----------------------------------------------------------------

double ColumnStore::GetCell(long row, long column) const
{
    // Positions outside the store and rows past a column's end both read as missing, so callers
    // need not check the length first.
    if (column < 0 || column >= kStoreColumns || row < 0)
        return kMissingValue;
    const Series& col = columns_[column];
    return row < static_cast<long>(col.size()) ? col[row] : kMissingValue;
}

double ColumnStore::GetValue(long row, long column) const
{
    // The same cell counted from 1. Row or column 0 is missing by itself, and negative numbers
    // fall to the checks of GetCell.
    if (row == 0 || column == 0)
        return kMissingValue;
    return GetCell(row - 1, column - 1);
}

int ColumnStore::SetCell(long row, long column, double value)
{
    // The store never grows past its 10,000 columns and 1,000,000 rows.
    if (column < 0 || column >= kStoreColumns || row < 0 || row >= kMaxRows)
        return 0;
    // Missing cells below a column are no change of it.
    if (!Extend(column, row + 1))
        return 0;
    // Noted after the column is long enough but before the write, while the old value is still in
    // place.
    NoteCells(column);
    columns_[column][row] = StorableValue(value);
    return 1;
}

// Makes the column, counted from 0, at least length cells long, filling with missing values. It
// never shortens one. False means the budget refused; when memory itself has run out it throws.
bool ColumnStore::Extend(long column, long length, bool doubling)
{
    Series& col = columns_[column];
    const std::size_t want = static_cast<std::size_t>(length);
    if (want <= col.size())
        return true;
    // The cells rows left wait past the array's end: it is set aside whole
    // and the column grows in a copy, which the budget takes whole.
    const bool aside = HoldsLeftRows(column);
    if (aside || want > col.capacity()) {
        // Memory has run out once the program could not hold its reserve
        // again: no column grows then, so that the command ends and is
        // taken back before the windows' own allocations fail too.
        if (!platform::MemoryReserveHeld()) {
            // One attempt to get the reserve back; only if that fails too is the growth given up.
            platform::HoldMemoryReserve();
            if (!platform::MemoryReserveHeld())
                throw std::bad_alloc();
        }
        // Within a booking a column grows by what it needs: its doubling
        // room would draw on the cells booked for the others. Past the
        // booking it doubles where the budget allows.
        const std::uint64_t exact = aside ? want : CellsToGrow(column + 1, length);
        std::uint64_t more = exact;
        // exact is above booked_ here and doubled is never below exact, so the subtraction cannot
        // wrap. The booking is already counted as held, so only the part beyond it must fit.
        if (!aside && doubling && exact > booked_) {
            const std::uint64_t doubled = CellsToGrow(column + 1, length, true);
            if (RoomFor(doubled - booked_))
                more = doubled;
        }
        // Granted before anything is allocated or touched, so a refusal leaves the column as it
        // was.
        if (!Grant(more))
            return false;
        if (aside)
            SetArrayAside(column, want);
        else
            col.reserve(col.capacity() + more);
    }
    Touch(column + 1);
    // The room was taken above, so this only fills in missing cells and does not move the array.
    col.resize(want, kMissingValue);
    return true;
}

// Takes cells from the booking first. With 500 booked, a request for 200 leaves 300; a request for
// 800 needs room for 300 more and uses the booking up. On refusal the booking is unchanged.
bool ColumnStore::Grant(std::uint64_t cells)
{
    if (cells <= booked_) {
        booked_ -= cells;
        return true;
    }
    // The whole booking and the rest from the budget.
    if (!RoomFor(cells - booked_))
        return false;
    booked_ = 0;
    return true;
}

// Only asks, and takes nothing from the booking. The doubling size is tried silently; the user is
// warned only when the exact size does not fit either.
ColumnStore::Growth ColumnStore::AskGrowth(std::uint64_t exactCells, std::uint64_t doublingCells) const
{
    if (booked_ > 0 && exactCells <= booked_)
        return Growth::Exact;
    if (RoomFor(doublingCells))
        return Growth::Doubling;
    if (AskRoomFor(exactCells))
        return Growth::Exact;
    return Growth::Refused;
}

// --- names and marks ---------------------------------------------------------

const char* ColumnStore::GetColumnName(long column) const
{
    // Null for a column outside the sheet. Otherwise the pointer leads into the stored name and
    // holds only until that name is changed.
    if (column < 1 || column > kStoreColumns)
        return nullptr;
    return records_[column].Name.c_str();
}

void ColumnStore::CopyColumnName(long column, std::string& name) const
{
    const char* n = GetColumnName(column);
    name = n ? n : "";
}

void ColumnStore::SetColumnName(long column, const std::string& name)
{
    if (column < 1 || column > kStoreColumns)
        return;
    // The shortened copy is made first and swapped in last, so an allocation that fails leaves the
    // old name whole.
    std::string stored = Utf8Prefix(name, kMaxColumnNameLength);
    NoteRecord(column);
    TouchRecord(column);
    records_[column].Name.swap(stored);
}

void ColumnStore::SetMarked(long column, bool marked)
{
    // A mark that already has the wanted state makes no note.
    if (column >= 1 && column <= kStoreColumns && records_[column].Marked != (marked ? 1 : 0)) {
        NoteMark(column);
        TouchRecord(column);
        records_[column].Marked = marked ? 1 : 0;
    }
}

void ColumnStore::ClearColumnMarks()
{
    // The marks are counted first so that room for all the notes is asked for at once, and none is
    // cleared before every one is noted.
    if (Journaling()) {
        std::size_t marked = 0;
        for (long c = 1; c <= kStoreColumns; ++c)
            marked += records_[c].Marked != 0;
        ReserveNotes(marked);
        for (long c = 1; c <= kStoreColumns; ++c)
            if (records_[c].Marked)
                NoteMark(c);
    }
    for (auto& r : records_)
        r.Marked = 0;
}

long ColumnStore::CountMarkedColumns() const
{
    // Counts data columns only, the same range that GetMarkedColumns copies, while
    // ClearColumnMarks goes over the whole store.
    long n = 0;
    for (long c = 1; c <= kMaxDataColumns; ++c)
        n += records_[c].Marked != 0;
    return n;
}

// --- counts ------------------------------------------------------------------

long ColumnStore::LastValidRow(long column) const
{
    // Column 0 is read as column 1, so callers to whom 0 means no column must test for it
    // themselves.
    if (column == 0)
        column = 1;
    if (column < 1 || column > kStoreColumns)
        return 0;
    // Searches from the end: missing cells at the bottom do not count, those above a value do. The
    // cells 5, missing, 7, missing give 3.
    const Series& col = columns_[column - 1];
    for (long i = static_cast<long>(col.size()) - 1; i >= 0; --i)
        if (!IsMissing(col[i]))
            return i + 1;
    return 0;
}

long ColumnStore::GetColumnLength(long column)
{
    // The commit comes first, since the hook may still bring in a value that changes the length.
    Commit();
    rowCount_ = LastValidRow(column);
    return rowCount_;
}

void ColumnStore::UpdateNumColumns()
{
    // The sheet ends at its last column that holds data; empty columns in
    // between count, so data right of a gap is shown, moved and saved.
    long last = std::min(touchedColumns_, kStoreColumns);
    // touchedColumns_ is only an upper bound, as touched columns may hold nothing but missing
    // cells. With data in columns 1 and 4 and six touched, the result is 4.
    while (last > 0 && LastValidRow(last) == 0)
        --last;
    numColumns_ = last;
}

long ColumnStore::GetNumColumns()
{
    // Counted afresh at each call from the cells as stored; unlike GetNumRows this does not commit
    // first.
    UpdateNumColumns();
    return numColumns_;
}

long ColumnStore::GetNumRows()
{
    Commit();
    UpdateNumColumns();
    // The row count is that of the longest column, 0 when no column holds a value.
    long rows = 0;
    for (long c = 1; c <= numColumns_; ++c)
        rows = std::max(rows, LastValidRow(c));
    return rows;
}

// --- column getters ------------------------------------------------------------

namespace {

// CopyRange's test that takes every cell of the range.
struct TakeEveryCell {
    bool operator()(long, double) const { return true; }
};

// The 0-based row range that GetColumn and GetColumnByGroup copy.
void ReadRange(long first, long last, long length, long& from, long& to)
{
    // first and last count from 1, and a bound that makes no sense opens the range on its side.
    // For length 10, first 3 and last 5 give rows 2 to 4; first 3 and last 2 give 2 to 9; first 12
    // starts at 0.
    from = (first <= 0 || first > length) ? 0 : first - 1;
    to = (last == -1 || last < first || last >= length) ? length - 1 : last - 1;
}

}  // namespace

// Copies the cells of a row range for which take(row, value) holds, with row counted from 0. With
// clear zero they are appended to what out holds.
template <class Take>
void ColumnStore::CopyRange(Series& out, long column, int clear, long first, long last, Take take)
{
    const long length = column >= 1 ? LastValidRow(column) : 0;
    // Done before the length is tested, so an empty or invalid column still leaves out empty when
    // clear is set.
    if (clear)
        out.clear();
    if (length <= 0)
        return;
    long from, to;
    ReadRange(first, last, length, from, to);
    const Series& col = columns_[column - 1];
    if (to >= from)
        out.reserve(out.size() + (to - from + 1));
    if constexpr (std::is_same_v<Take, TakeEveryCell>) {
        // Blocks of 4096 cells between two pumps, so the copy vectorises.
        for (long i = from; i <= to; i += 4096) {
            const long end = std::min(to + 1, i + 4096);
            const std::size_t at = out.size();
            out.insert(out.end(), col.begin() + i, col.begin() + end);
            std::transform(out.begin() + static_cast<long>(at), out.end(), out.begin() + static_cast<long>(at),
                           StorableValue);
            PumpMessages();
        }
        return;
    }
    for (long i = from; i <= to; ++i) {
        // The test sees the value as it will be handed out, after StorableValue, not the raw cell.
        const double v = StorableValue(col[i]);
        if (take(i, v))
            out.push_back(v);
        PumpEvery(i);
    }
}

void ColumnStore::GetColumn(Series& out, long column, int clear, long first, long last, int onlyMissing)
{
    BusyScope busy(*this);
    Commit();
    // Under a case selection clear, first, last and onlyMissing play no part: out is emptied and
    // receives, from the whole column, the rows whose filter value is 1 and that RowSelected
    // accepts.
    if (selectionActive_) {
        GetColumnWhere(out, column, caseFilter_, 1.0);
        return;
    }
    if (onlyMissing)
        CopyRange(out, column, clear, first, last, [](long, double v) { return IsMissing(v); });
    else
        CopyRange(out, column, clear, first, last, TakeEveryCell());
}

void ColumnStore::GetColumnWhere(Series& out, long column, const Series& key, double keyValue)
{
    BusyScope busy(*this);
    Commit();
    // Callers may pass the same series as key and out. Clearing out would then empty the key, so
    // it is copied, and only in that case.
    const Series keyCopy = (&out == &key) ? key : Series();
    const Series& k = (&out == &key) ? keyCopy : key;
    out.clear();
    const long length = column >= 1 ? LastValidRow(column) : 0;
    const long keySize = static_cast<long>(k.size());
    // Rows past the end of the key are not taken. The comparison is exact: a key of 1, 2, 1 with
    // keyValue 1 takes the first and third rows.
    for (long i = 0; i < length && i < keySize; ++i) {
        if (k[i] == keyValue && (!selectionActive_ || RowSelected(i)))
            out.push_back(StorableValue(columns_[column - 1][i]));
        PumpEvery(i);
    }
}

void ColumnStore::GetColumnByGroup(Series& out, long column, int clear, long first, long last, long groupColumn,
                                   double groupValue)
{
    // Without a group column this is a plain GetColumn, including its handling of a case
    // selection.
    if (groupColumn <= 0) {
        GetColumn(out, column, clear, first, last, 0);
        return;
    }
    BusyScope busy(*this);
    Commit();
    CopyRange(out, column, clear, first, last, [&](long row, double) {
        // Group and data are matched by row; rows below the end of the group column compare as
        // missing.
        return GetCell(row, groupColumn - 1) == groupValue && (!selectionActive_ || RowSelected(row));
    });
}

// Row numbers in the list count from 0 and may repeat or come in any order; out follows the order
// of the list.
void ColumnStore::GetColumnAtRows(Series& out, const Series& rows, long column)
{
    BusyScope busy(*this);
    Commit();
    const Series rowsCopy = (&out == &rows) ? rows : Series();
    const Series& list = (&out == &rows) ? rowsCopy : rows;
    out.clear();
    if (column < 1 || LastValidRow(column) <= 0)
        return;
    long step = 0;
    for (double r : list) {
        // Indexes that do not fit a row number read as outside the store.
        const long row = (r > -2.0 && r < static_cast<double>(kMaxRows) * 2) ? static_cast<long>(r) : -1;
        // Without a selection each index gives one value, missing where the row lies outside the
        // column, so out stays aligned with the list.
        if (selectionActive_ && !RowSelected(row))
            continue;
        out.push_back(StorableValue(GetCell(row, column - 1)));
        PumpEvery(++step);
    }
}

void ColumnStore::GetMarkedColumns(Series& out)
{
    BusyScope busy(*this);
    out.clear();
    // Room for all the values at once: growing a vector of hundreds of
    // megabytes copies it whole, a second of work between two pumps.
    std::size_t room = 0;
    for (long c = 1; c <= kMaxDataColumns; ++c)
        if (records_[c].Marked) {
            Commit();
            // The extra cell is for the separator. Marked columns of 3 and 2 values reserve 7
            // cells and fill 6.
            room += static_cast<std::size_t>(LastValidRow(c)) + 1;
        }
    out.reserve(room);
    bool first = true;
    for (long c = 1; c <= kMaxDataColumns; ++c) {
        if (!records_[c].Marked)
            continue;
        Commit();
        // Decided by marked columns, not by values: a marked column without data still gets its
        // separator, so the number of parts equals the number of marked columns.
        if (!first)
            out.push_back(kSeriesSeparator);
        first = false;
        const long length = LastValidRow(c);
        const Series& col = columns_[c - 1];
        for (long i = 0; i < length; ++i) {
            if (!selectionActive_ || RowSelected(i))
                out.push_back(StorableValue(col[i]));
            PumpEvery(i);
        }
    }
}

// Only sets flags and never clears one, so calls for several columns add up to the rows missing in
// at least one of them.
void ColumnStore::FlagMissingRows(Series& flags, long column)
{
    BusyScope busy(*this);
    Commit();
    // A column without data flags nothing. The test for columns below 1 is needed because
    // LastValidRow reads 0 as column 1.
    if (LastValidRow(column) <= 0 || column < 1)
        return;
    for (long i = 0; i < static_cast<long>(flags.size()); ++i) {
        // Flags beyond the column's last cell are set too, as GetCell reads those rows as missing.
        if (IsMissing(GetCell(i, column - 1)))
            flags[i] = 1.0;
        PumpEvery(i);
    }
}

// --- case selection and state --------------------------------------------------

void ColumnStore::SetCaseSelection(const Series& filter)
{
    // A longer filter draws on the command's booking.
    if (filter.size() > caseFilter_.capacity())
        Grant(filter.size() - caseFilter_.capacity());
    if (Journaling()) {
        // The filter it replaces is kept for the way back.
        Series next = filter;
        // The copy above is made before this note, and the swap after it cannot fail, so a failed
        // allocation leaves the old filter in force.
        NoteFilter();
        caseFilter_.swap(next);
    } else {
        caseFilter_ = filter;
    }
    selectionActive_ = 1;
    // Observers are told last, so that they read the new filter and flag.
    Notify(SheetChangeKind::Selection);
}

void ColumnStore::SetSelectionActive(int flag)
{
    // Switching the selection off loses the filter, so it is noted first; switching it on keeps
    // whatever filter is there.
    if (!flag && !caseFilter_.empty())
        NoteFilter();
    selectionActive_ = flag ? 1 : 0;
    // clear() keeps the filter's memory, which CellsHeld therefore still counts; Clear gives it
    // back.
    if (!selectionActive_)
        caseFilter_.clear();
    Notify(SheetChangeKind::Selection);
}

void ColumnStore::SetNewColumnMode(int moveCursorToNewColumn, int resultsToNewColumn)
{
    moveCursorToNewColumn_ = moveCursorToNewColumn;
    resultsToNewColumn_ = resultsToNewColumn;
}

void ColumnStore::SetFileFlags(int untitled, int modified)
{
    // Sets the flags only; the title takes up the modified mark when SyncModifiedMark runs.
    untitled_ = untitled;
    modified_ = modified;
}

void ColumnStore::SetTitle(const std::string& title)
{
    // Copied before the note is made, so an allocation that fails here leaves the title as it was.
    std::string next = title;
    NoteTitle();
    title_.swap(next);
    titleShowsModified_ = 0;  // the new text carries no mark yet
    NotifyTitle();
}

void ColumnStore::SyncModifiedMark()
{
    // Once the title shows the mark, further edits end here, so MarkModified can be called at each
    // change without new notes or notifications.
    if (modified_ == titleShowsModified_)
        return;
    if (!modified_) {
        titleShowsModified_ = 0;
        return;
    }
    std::string marked = TitleWithModifiedMark(title_);
    NoteTitle();
    title_.swap(marked);
    titleShowsModified_ = 1;
    NotifyTitle();
}

void ColumnStore::MarkModified()
{
    modified_ = 1;
    SyncModifiedMark();
}

void ColumnStore::Clear()
{
    // Columns above touchedColumns_ were never extended, so they need no visit.
    const long touched = std::min(touchedColumns_, kStoreColumns);
    std::unique_ptr<column_store_journal::SheetCleared> kept;
    if (Journaling()) {
        // Everything emptied is moved aside, not copied, for the way back.
        kept = std::make_unique<column_store_journal::SheetCleared>();
        kept->columns.resize(static_cast<std::size_t>(touched));
        kept->stamps.assign(journal_->stamps.begin(), journal_->stamps.begin() + touched);
        kept->records.resize(static_cast<std::size_t>(touchedRecords_));
        // Room for the journal entry is asked for before the first column is moved: from here on
        // the sheet is taken apart, and a failure halfway would leave it split between store and
        // journal.
        ReserveNotes(1);
    }
    for (long c = 0; c < touched; ++c) {
        // The kept columns are empty, so the swap hands over the array and empties the sheet's
        // column in one step, without copying cells.
        if (kept)
            kept->columns[c].swap(columns_[c]);
        else
            Series().swap(columns_[c]);  // give the memory back; the column stays
        journal_->stamps[c] = {};
    }
    if (kept) {
        // Records count from 1, the kept ones from 0. The moved names are left unspecified and are
        // set again from the defaults below.
        for (long c = 1; c <= touchedRecords_; ++c)
            kept->records[c - 1] = std::move(records_[c]);
        kept->touchedColumns = touchedColumns_;
        kept->touchedRecords = touchedRecords_;
        kept->numColumns = numColumns_;
        kept->rowCount = rowCount_;
        kept->filter.swap(caseFilter_);
        kept->selectionActive = selectionActive_;
        // The booking is kept with the rest, since it is dropped below.
        kept->booked = booked_;
        journal_->changes.emplace_back(std::move(kept));
    }
    // Reset only after the old bound has been used above and stored in the kept entry.
    touchedColumns_ = 0;
    const std::vector<std::string>& names = DefaultColumnNames();
    for (long c = 1; c <= touchedRecords_; ++c) {
        records_[c].Name = names[c];
        records_[c].Marked = 0;
    }
    touchedRecords_ = 0;
    // A cleared sheet starts with counts of 1, although counting an empty sheet gives 0; the next
    // count replaces them.
    rowCount_ = 1;
    numColumns_ = 1;
    selectionActive_ = 0;
    Series().swap(caseFilter_);
    booked_ = 0;
    untitled_ = 1;
    modified_ = 0;
    Notify(SheetChangeKind::Cleared);
    // Comes last because SetTitle makes its own note and sends its own notification, after
    // observers have heard that the sheet is empty.
    SetTitle(SheetTitleText(SheetTitleState::Cleared));
}

std::uint64_t ColumnStore::CellsHeld() const
{
    // Capacities and not sizes, since reserved cells take memory too. Booked cells count as held
    // so that nothing else is granted their room.
    std::uint64_t cells = caseFilter_.capacity() + booked_;
    for (long c = 0; c < std::min(touchedColumns_, kStoreColumns); ++c)
        cells += columns_[c].capacity();
    return cells;
}

bool ColumnStore::RoomFor(std::uint64_t cells) const { return CellAllowance(CellsHeld()).Fits(cells); }

bool ColumnStore::AskRoomFor(std::uint64_t cells) const
{
    // RoomFor alone is silent, for callers with a smaller size to fall back on; this one tells the
    // user of the refusal.
    if (RoomFor(cells))
        return true;
    Warn(kNotEnoughMemory);
    return false;
}

std::uint64_t ColumnStore::CellsToGrow(long column, long length, bool doubling) const
{
    // Counts only the cells beyond the present capacity, 0 when the column already has room or
    // lies outside the store.
    if (column < 1 || column > kStoreColumns || length <= 0)
        return 0;
    const std::size_t room = columns_[column - 1].capacity();
    const std::size_t want = static_cast<std::size_t>(length);
    if (want <= room)
        return 0;
    // With room for 1000 cells and 1001 wanted, the exact growth is 1 and the doubling growth
    // 1000. Doubling stops at kMaxRows, so a column with room for 600,000 grows by 400,000.
    const std::size_t grown = doubling ? std::max(want, std::min(2 * room, static_cast<std::size_t>(kMaxRows))) : want;
    return grown - room;
}
