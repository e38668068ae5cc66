// The store's operations that change columns and rows.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numeric/kernels_descriptive.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "sheet/memory_budget.h"
#include "sheet/column_store.h"
#include "sheet/column_store_journal.h"
#include "sheet/utf8_text.h"

namespace {

// The bytes of a name AddColumn stores: one of the longest length is cut
// by a character.
std::size_t AddedNameBytes(const std::string& name)
{
    return Utf8Length(name) >= kMaxColumnNameLength ? Utf8PrefixBytes(name, kMaxColumnNameLength - 1) : name.size();
}

}  // namespace

void ColumnStore::AfterColumnChange()
{
    UpdateNumColumns();
    Notify(SheetChangeKind::Data);
    SyncModifiedMark();
}

long ColumnStore::AddColumn(const Series& values, const char* name, long column)
{
    BusyScope busy(*this);
    const long n = static_cast<long>(values.size());
    if (n > kMaxRows) {
        Warn("Too many rows.");
        return 0;
    }
    if (n == 0 || column < 0)
        return 0;
    UpdateNumColumns();
    const long target = column == 0 ? numColumns_ + 1 : column;
    if (target >= kStoreColumns) {
        // Say so instead of dropping the result.
        Warn("Too many columns. Sorry.");
        return 0;
    }
    // Everything the store needs is had before the first cell changes, so
    // that a column stored over holds either its old cells or the new ones.
    Touch(target);
    Series& col = columns_[target - 1];
    const Series copy = (&values == &col) ? values : Series();
    const Series& in = (&values == &col) ? copy : values;
    if (!Extend(target - 1, AddedLength(n))) {
        Warn(kNotEnoughMemory);
        return 0;
    }
    std::string stored;
    if (name) {
        stored = name;
        stored.resize(AddedNameBytes(stored));
    }
    MarkModified();
    ReserveNotes(2);
    NoteCells(target - 1);
    WriteColumn(target - 1, in);
    if (name) {
        TouchRecord(target);
        TakeName(target, stored);
    }
    if (column == 0)
        ++numColumns_;
    Notify(SheetChange{SheetChangeKind::ColumnAdded, target, {}});
    return target;
}

void ColumnStore::WriteColumn(long column, const Series& in)
{
    Series& col = columns_[column];
    const long n = static_cast<long>(in.size());
    if (!selectionActive_) {
        // Blocks of 4096 cells between two pumps, so the copy vectorises.
        for (long from = 0; from < n; from += 4096) {
            const long to = std::min(n, from + 4096);
            std::transform(in.begin() + from, in.begin() + to, col.begin() + from, StorableValue);
            PumpMessages();
        }
    } else {
        // Values go to the selected rows in order; the other rows of the
        // filter become missing.
        long next = 0;
        for (long i = 0; i < static_cast<long>(caseFilter_.size()); ++i) {
            const double v = RowSelected(i) ? (next < n ? in[next++] : kMissingValue) : kMissingValue;
            col[i] = StorableValue(v);
            PumpEvery(i);
        }
    }
    if (n > rowCount_ || rowCount_ == kMaxRows)
        rowCount_ = n;
}

void ColumnStore::TakeName(long column, std::string& name)
{
    if (Journaling()) {
        ReserveNotes(1);
        ColumnRecord& record = records_[column];
        journal_->changes.emplace_back(
            column_store_journal::RecordChanged{column, ColumnRecord{record.Marked, std::move(record.Name)}});
    }
    records_[column].Name.swap(name);
}

bool ColumnStore::PrepareRewrite(const std::vector<std::pair<long, long>>& columnsAndCells)
{
    // A cell edit under way is stored now, not by the rewrite's first read.
    Commit();
    for (const auto& [column, cells] : columnsAndCells)
        if (column < 1 || column > kStoreColumns || cells > kMaxRows || !Extend(column - 1, cells)) {
            Warn(kNotEnoughMemory);
            return false;
        }
    // A rewrite ends with the marks cleared: their notes are had too.
    MarkModified();
    ReserveNotes(2 * columnsAndCells.size() + static_cast<std::size_t>(CountMarkedColumns()));
    for (const auto& [column, cells] : columnsAndCells)
        NoteCells(column - 1);
    return true;
}

bool ColumnStore::HoldRewrite(const std::vector<std::pair<long, long>>& columnsAndCells, std::size_t notes)
{
    for (const auto& [column, cells] : columnsAndCells)
        if (column < 1 || column > kStoreColumns || cells > kMaxRows || !Extend(column - 1, cells)) {
            Warn(kNotEnoughMemory);
            return false;
        }
    ReserveNotes(notes + 1);
    return true;
}

void ColumnStore::RewriteColumn(long column, const Series& values, std::string* name)
{
    NoteCells(column - 1);
    WriteColumn(column - 1, values);
    if (name) {
        name->resize(AddedNameBytes(*name));
        TouchRecord(column);
        TakeName(column, *name);
    }
    Notify(SheetChange{SheetChangeKind::ColumnAdded, column, {}});
}

void ColumnStore::RewriteCells(long column, const Series& values)
{
    NoteCells(column - 1);
    Series& col = columns_[column - 1];
    std::transform(values.begin(), values.end(), col.begin(), StorableValue);
    Notify(SheetChangeKind::Data);
}

std::span<double> ColumnStore::PreparedCells(long column)
{
    NoteCells(column - 1);
    Series& col = columns_[column - 1];
    return {col.data(), col.size()};
}

void ColumnStore::InsertColumn(long n)
{
    if (n < 0 || n > kMaxDataColumns - 1)
        return;
    BusyScope busy(*this);
    Commit();
    UpdateNumColumns();
    if (numColumns_ >= kMaxDataColumns && n < numColumns_) {
        // The last column would have to leave the sheet.
        Warn("Too many columns. Sorry.");
        return;
    }
    const long rows = GetNumRows();
    // The free column after the last comes round to n+1 and is filled with
    // missing cells down to the last row.
    if (!Grant(CellsToGrow(numColumns_ + 1, rows))) {
        Warn(kNotEnoughMemory);
        return;
    }
    // Its cells and name are made, and the note of the way back had,
    // before anything moves.
    Series filled;
    std::string name = rows > 0 ? std::string(1, 'I') : records_[n + 1].Name;
    if (rows > 0)
        filled.assign(rows, kMissingValue);
    const long last = numColumns_;
    // Marked first: marking notes the title, which may move the notes and
    // would leave a pointer to this one dangling.
    MarkModified();
    column_store_journal::ColumnInserted* note = nullptr;
    if (Journaling()) {
        ReserveNotes(1);
        note = &std::get<column_store_journal::ColumnInserted>(journal_->changes.emplace_back(
            column_store_journal::ColumnInserted{n, last, journal_->stamps[std::max(n, last)], {}, {}}));
    }
    std::vector<column_store_journal::ColumnStamp>& stamps = journal_->stamps;
    // Columns n+1 .. numColumns move one place right; the free column after
    // them comes round to n+1. Past the last column the array at n+1 takes
    // the cells, so that is the column touched.
    Touch(std::max(n, numColumns_) + 1);
    if (n < numColumns_) {
        std::rotate(columns_.begin() + n, columns_.begin() + numColumns_, columns_.begin() + numColumns_ + 1);
        std::rotate(stamps.begin() + n, stamps.begin() + numColumns_, stamps.begin() + numColumns_ + 1);
    }
    touchedRecords_ = kStoreColumns;  // every name above n moves
    if (note)
        note->lastName = std::move(records_[kStoreColumns].Name);
    for (long c = kStoreColumns; c >= n + 2; --c)
        records_[c].Name = std::move(records_[c - 1].Name);
    columns_[n].swap(filled);
    // The free array it replaces waits in the note: it may be the way back
    // of rows that left it.
    if (note)
        note->freeCells.swap(filled);
    Series().swap(filled);
    records_[n + 1].Name.swap(name);
    if (note)
        stamps[n] = {FreshStamp(), 0};
    AfterColumnChange();
}

namespace {

// Room for one more cell in every column that reaches row, had before any
// cell moves; false when the budget refused a column.
template <class Extend>
bool GrowReachedColumns(std::vector<Series>& columns, long numColumns, long row, Extend extend)
{
    for (long c = 1; c <= numColumns; ++c) {
        const long size = static_cast<long>(columns[c - 1].size());
        if (size > row && size < kMaxRows && !extend(c - 1, size + 1))
            return false;
    }
    return true;
}

}  // namespace

void ColumnStore::InsertRow(long row)
{
    if (row < 0)
        return;
    BusyScope busy(*this);
    Commit();
    if (GetNumRows() >= kMaxRows) {
        // The last row would have to leave the sheet.
        Warn("Too many rows.");
        return;
    }
    // Every column that reaches the row grows by one cell; one at the last
    // row of the store loses its last cell instead, which is missing.
    std::uint64_t exact = 0, doubling = 0;
    for (long c = 1; c <= numColumns_; ++c) {
        const long size = static_cast<long>(columns_[c - 1].size());
        if (size > row) {
            exact += CellsToGrow(c, std::min(size + 1, kMaxRows));
            doubling += CellsToGrow(c, std::min(size + 1, kMaxRows), true);
        }
    }
    const Growth growth = AskGrowth(exact, doubling);
    if (growth == Growth::Refused)
        return;
    // The room of every column first, then the note of the way back, then
    // the cells move: no column shifts unless all of them do.
    std::vector<long> sizes(static_cast<std::size_t>(numColumns_));
    for (long c = 1; c <= numColumns_; ++c)
        sizes[c - 1] = static_cast<long>(columns_[c - 1].size());
    const bool grown = GrowReachedColumns(columns_, numColumns_, row, [&](long c, long length) {
        return Extend(c, length, growth == Growth::Doubling);
    });
    if (!grown) {
        // A smaller budget meanwhile: the cells added below are missing ones.
        Warn(kNotEnoughMemory);
        return;
    }
    // Marked before the rows' note: marking may fail, and a note stays only
    // for rows that then come in.
    MarkModified();
    NoteRowsInserted({{row, 1}}, sizes);
    for (long c = 1; c <= numColumns_; ++c) {
        const long size = sizes[c - 1];
        if (size <= row)
            continue;
        Series& col = columns_[c - 1];
        const long end = std::min(size + 1, kMaxRows);
        std::copy_backward(col.begin() + row, col.begin() + end - 1, col.begin() + end);
        col[row] = kMissingValue;
    }
    AfterColumnChange();
}

void ColumnStore::InsertRowBlocks(const std::vector<std::pair<long, long>>& blocks)
{
    // Blocks before the sheet or of no rows insert nothing.
    std::vector<std::pair<long, long>> valid;
    valid.reserve(blocks.size());
    for (const auto& block : blocks)
        if (block.first >= 0 && block.second > 0)
            valid.push_back(block);
    if (valid.empty())
        return;
    BusyScope busy(*this);
    Commit();
    // The rows a column gains: those of the blocks it reaches, which ascend,
    // so those come first.
    const auto reachedBlocks = [&valid](long length, long& added) {
        std::size_t reached = 0;
        added = 0;
        for (; reached < valid.size() && valid[reached].first < length; ++reached)
            added += valid[reached].second;
        return reached;
    };
    std::uint64_t cells = 0;
    std::vector<long> lengths(static_cast<std::size_t>(numColumns_));
    for (long c = 1; c <= numColumns_; ++c) {
        const long length = static_cast<long>(columns_[c - 1].size());
        lengths[c - 1] = length;
        long added;
        reachedBlocks(length, added);
        cells += CellsToGrow(c, length + added);
    }
    if (!Covered(cells)) {
        Warn(kNotEnoughMemory);
        return;
    }
    // Every column's room, then the notes, before any cell moves.
    for (long c = 1; c <= numColumns_; ++c) {
        long added;
        reachedBlocks(lengths[c - 1], added);
        if (added > 0 && !Extend(c - 1, lengths[c - 1] + added, false)) {
            Warn(kNotEnoughMemory);  // a smaller budget meanwhile; the cells added are missing ones
            return;
        }
    }
    MarkModified();
    NoteRowsInserted(valid, lengths);
    for (long c = 1; c <= numColumns_; ++c) {
        Series& col = columns_[c - 1];
        const long length = lengths[c - 1];
        long added;
        const std::size_t reached = reachedBlocks(length, added);
        if (added == 0)
            continue;
        const long grown = length + added;
        // The cells move down within the grown column from the last block
        // up, each once. Runs between blocks are mostly a few cells, which a
        // plain loop copies faster than a library call.
        double* const cells = col.data();
        const double* from = cells + length;  // cells before from are still in their old places
        double* to = cells + grown;
        for (std::size_t b = reached; b-- > 0;) {
            const double* const row = cells + valid[b].first;
            if (from - row > 32) {
                to = std::copy_backward(row, from, to);
                from = row;
            } else {
                // Four cells at a time, each group read whole before it is
                // written: the cells still to move lie below what it writes.
                for (; from - row >= 4; from -= 4, to -= 4) {
                    double group[4];
                    std::memcpy(group, from - 4, sizeof group);
                    std::memcpy(to - 4, group, sizeof group);
                }
                while (from != row)
                    *--to = *--from;
            }
            for (long k = valid[b].second; k > 0; --k)
                *--to = kMissingValue;
        }
        PumpEvery(c);
    }
    AfterColumnChange();
}

void ColumnStore::DeleteColumn(long index)
{
    if (index < 0 || index >= kStoreColumns)
        return;
    BusyScope busy(*this);
    Commit();
    UpdateNumColumns();
    const long c = index + 1;
    const long last = numColumns_;
    const bool held = c <= last;
    // The last record keeps its name when the columns do not reach it, and
    // the one below takes it too: its copy, and the note, are had first.
    std::string lastName = held ? std::string("leer") : records_[kStoreColumns].Name;
    // Marked first, as InsertColumn: the note's pointer must stay valid.
    MarkModified();
    column_store_journal::ColumnDeleted* note = nullptr;
    if (Journaling()) {
        ReserveNotes(1);
        note = &std::get<column_store_journal::ColumnDeleted>(journal_->changes.emplace_back(
            column_store_journal::ColumnDeleted{index, last, held, {}, journal_->stamps[index], {}}));
    }
    touchedRecords_ = kStoreColumns;  // every name above index moves
    if (note)
        note->name = std::move(records_[c].Name);
    for (long k = c; k <= kMaxDataColumns; ++k)
        records_[k].Name = std::move(records_[k + 1].Name);
    records_[kStoreColumns].Name.swap(lastName);
    if (held) {
        std::vector<column_store_journal::ColumnStamp>& stamps = journal_->stamps;
        std::rotate(columns_.begin() + (c - 1), columns_.begin() + c, columns_.begin() + last);
        std::rotate(stamps.begin() + (c - 1), stamps.begin() + c, stamps.begin() + last);
        // Its cells wait in the note for the way back, else they are given back.
        if (note)
            note->cells.swap(columns_[last - 1]);
        else
            Series().swap(columns_[last - 1]);
    }
    AfterColumnChange();
}

void ColumnStore::DeleteColumnsWhere(long row, double value)
{
    BusyScope busy(*this);
    Notify(SheetChangeKind::Data);
    UpdateNumColumns();
    // A deleted column's place holds the next column, so it is looked at again.
    for (long c = 0; c < numColumns_;) {
        PumpEvery(c);
        if (GetCell(row - 1, c) == value)
            DeleteColumn(c);
        else
            ++c;
    }
}

void ColumnStore::RemoveRows(std::vector<long>& rows, long first, long count)
{
    const column_store_journal::LeavingRows leaving{rows.data(), rows.size(), first, count};
    // Marked before the rows' note: marking may fail, and a note stays only
    // for rows that then leave. The list's cells stay where they are as it
    // moves into the note.
    MarkModified();
    NoteRowsRemoved(rows, first, count);
    // The cells that leave go to the end of each column's array, kept there
    // for the way back; the array keeps its room.
    for (long c = 1; c <= numColumns_; ++c) {
        Series& col = columns_[c - 1];
        const long size = static_cast<long>(col.size());
        const long kept = column_store_journal::MoveLeavingRowsToEnd(col.data(), size, leaving);
        if (kept == size)
            continue;
        col.resize(static_cast<std::size_t>(kept));
        PumpMessages();
    }
}

void ColumnStore::DeleteRow(long row)
{
    BusyScope busy(*this);
    Commit();
    rowCount_ = GetNumRows();
    if (row < 0 || row >= rowCount_)
        return;
    std::vector<long> none;
    RemoveRows(none, row, 1);
    AfterColumnChange();
}

void ColumnStore::DeleteRowRange(long first, long count)
{
    BusyScope busy(*this);
    Commit();
    rowCount_ = GetNumRows();
    if (first < 0 || count < 1 || first >= rowCount_)
        return;
    // Deleting row first again and again removes, from every column long
    // enough, the cells first .. first + count - 1.
    std::vector<long> none;
    RemoveRows(none, first, count);
    AfterColumnChange();
}

void ColumnStore::DeleteRowsWhere(long column, double value)
{
    BusyScope busy(*this);
    Notify(SheetChangeKind::Data);
    const long rows = GetNumRows();
    std::vector<long> leaving;
    for (long i = 0; i < rows; ++i)
        if (GetCell(i, column - 1) == value)
            leaving.push_back(i);
    if (!leaving.empty())
        RemoveRows(leaving, 0, 0);
    rowCount_ = LastValidRow(column);
    AfterColumnChange();
}

void ColumnStore::FillMissingFrom(long target, long source)
{
    if (target < 1 || target > kStoreColumns)
        return;
    BusyScope busy(*this);
    const long rows = GetNumRows();
    // Every missing cell of the target down to the last row is set.
    if (!Extend(target - 1, rows)) {
        Warn(kNotEnoughMemory);
        return;
    }
    MarkModified();
    NoteCells(target - 1);
    Series& col = columns_[target - 1];
    for (long i = 0; i < rows; ++i) {
        if (IsMissing(col[i]))
            col[i] = StorableValue(GetCell(i, source - 1));
        PumpEvery(i);
    }
    AfterColumnChange();
}

int ColumnStore::CopyRow(long sourceRow, long targetRow, long firstColumn, int overwrite, long endColumn)
{
    UpdateNumColumns();
    long end = (endColumn == -1 || endColumn > numColumns_) ? numColumns_ : endColumn;
    long first = firstColumn > numColumns_ ? 0 : std::max(0L, firstColumn);
    return CopyRowCells(sourceRow, targetRow, first, overwrite, end);
}

int ColumnStore::CopyRowCells(long sourceRow, long targetRow, long first, int overwrite, long end)
{
    if (!overwrite)
        for (long c = first; c < end; ++c)
            if (!IsMissing(GetCell(targetRow, c)))
                return 0;
    // SetCell(targetRow, c, GetCell(sourceRow, c)) for each column, with
    // the bounds tested once: loops copy many rows this way.
    if (targetRow < 0 || targetRow >= kMaxRows)
        return 1;
    const long from = std::max(first, 0L);
    const long to = std::min(end, kStoreColumns);
    // Columns that end above the target row grow down to it; the copy is
    // refused whole (0) when neither the command's booking nor the budget
    // takes that. Within a booking the columns grow by what they need.
    std::uint64_t exact = 0, doubling = 0;
    for (long c = from; c < to; ++c) {
        exact += CellsToGrow(c + 1, targetRow + 1);
        doubling += CellsToGrow(c + 1, targetRow + 1, true);
    }
    const bool booked = exact > 0 && exact <= booked_;
    const bool doubles = !booked && (exact == 0 || RoomFor(doubling));
    if (!doubles && !Covered(exact))
        return 0;
    // Every column's room and note before the first cell is copied: the
    // row is copied whole or not at all.
    for (long c = from; c < to; ++c)
        if (!Extend(c, targetRow + 1, doubles))
            return 0;
    if (Journaling()) {
        ReserveNotes(static_cast<std::size_t>(std::max(0L, to - from)));
        for (long c = from; c < to; ++c)
            NoteCells(c);
    }
    for (long c = from; c < to; ++c) {
        Series& col = columns_[c];
        const double value =
            sourceRow >= 0 && sourceRow < static_cast<long>(col.size()) ? col[sourceRow] : kMissingValue;
        col[targetRow] = StorableValue(value);
    }
    return 1;
}

namespace {

long ColumnNumber(double x)
{
    return (x > 0 && x <= kStoreColumns) ? static_cast<long>(x) : 0;
}

// The distance between two points whose coordinates alternate in ab (a0, b0,
// a1, b1, ...). The differences are squared scaled by a power of two, since
// differences near the ends of the doubles would take their squares beyond
// them; differences that themselves leave the doubles are taken of the
// halves. kMissingValue where the distance lies beyond the doubles.
double Distance(const Series& ab)
{
    bool halves = false;
    double largest = 0;
    for (std::size_t i = 0; i + 1 < ab.size(); i += 2) {
        const double d = ab[i] - ab[i + 1];
        halves = halves || !std::isfinite(d);
        largest = std::max(largest, std::fabs(d));
    }
    const auto difference = [&](std::size_t i) { return halves ? ab[i] / 2 - ab[i + 1] / 2 : ab[i] - ab[i + 1]; };
    if (halves) {
        largest = 0;
        for (std::size_t i = 0; i + 1 < ab.size(); i += 2)
            largest = std::max(largest, std::fabs(difference(i)));
    }
    const int e = MagnitudeScale(largest);
    const double toScaled = std::ldexp(1.0, -e);
    double squares = 0;
    for (std::size_t i = 0; i + 1 < ab.size(); i += 2) {
        const double d = difference(i) * toScaled;
        squares += d * d;
    }
    return StorableValue(ScaledBack(std::sqrt(squares), e + (halves ? 1 : 0)));
}

}  // namespace

void ColumnStore::RowStatistics(const Series& columns, Series& out, int type, long referenceRow)
{
    if (type < 0 || type > 6)
        return;
    BusyScope busy(*this);
    const long rows = GetNumRows();
    if (type == 5)
        out.clear();
    out.reserve(out.size() + rows);
    const long half = static_cast<long>(columns.size()) / 2;
    Series pair;
    for (long r = 0; r < rows; ++r) {
        PumpEvery(r);
        if (type <= 4) {
            // Point by point, as the descriptive statistics of the series workspace add them.
            StatRecord d;
            for (double c : columns) {
                const double x = GetCell(r, ColumnNumber(c) - 1);
                if (!IsMissing(x))
                    d = DescriptiveStatisticsKernels::Accumulate(d, 0, x, 0.0);
            }
            const double results[] = {d.meanX, d.sdX, d.maxX, d.minX, d.n};
            // An SD beyond the doubles is missing.
            out.push_back(d.n == 0 && type < 4 ? kMissingValue : StorableValue(results[type]));
        } else if (type == 5) {
            bool missing = false;
            pair.clear();
            for (double c : columns) {
                const double a = GetCell(r, ColumnNumber(c) - 1);
                const double b = GetCell(referenceRow, ColumnNumber(c) - 1);
                if (IsMissing(a) || IsMissing(b)) {
                    missing = true;
                    break;
                }
                pair.push_back(a);
                pair.push_back(b);
            }
            out.push_back(missing ? kMissingValue : Distance(pair));
        } else {
            double sum = 0;
            for (long k = 0; k < half; ++k) {
                const double x = GetCell(r, ColumnNumber(columns[k]) - 1);
                const double w = columns[half + k];
                if (!IsMissing(x) && !IsMissing(w))
                    sum += w * x;
            }
            out.push_back(sum);
        }
    }
}
