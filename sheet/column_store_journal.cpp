// The store's journal of the commands under way, and the way back.

#include "sheet/column_store_journal.h"

#include <algorithm>
#include <type_traits>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"

using namespace column_store_journal;

class ColumnStore::JournalKeeper final : public platform::CommandKeeper {
public:
    explicit JournalKeeper(ColumnStore& store) : store_(store) {}

    long Open() noexcept override
    {
        Journal& j = *store_.journal_;
        if (j.depth >= Journal::kDepth) {
            ++j.unkept;
            return -1;
        }
        j.marks[j.depth] = Mark{j.changes.size(),     j.lastStamp,      store_.rowCount_,
                                store_.untitled_,     store_.modified_, store_.titleShowsModified_,
                                store_.selectionActive_};
        return j.depth++;
    }

    void Close(long mark) noexcept override
    {
        Journal& j = *store_.journal_;
        if (mark < 0) {
            --j.unkept;
            return;
        }
        j.depth = static_cast<int>(mark);
        if (j.depth == 0)
            Release();
    }

    void Restore(long at) noexcept override
    {
        Journal& j = *store_.journal_;
        if (at < 0) {
            --j.unkept;
            return;
        }
        const Mark mark = j.marks[at];
        // What is undone notes nothing: the scope is closed first.
        j.depth = static_cast<int>(at);
        const bool whole = Whole(mark);
        if (whole) {
            for (std::size_t i = j.changes.size(); i-- > mark.changes;)
                std::visit([this](auto& change) { Undo(change); }, j.changes[i]);
            j.changes.erase(j.changes.begin() + static_cast<long>(mark.changes), j.changes.end());
            store_.rowCount_ = mark.rowCount;
            store_.untitled_ = mark.untitled;
            store_.modified_ = mark.modified;
            store_.titleShowsModified_ = mark.titleShowsModified;
            store_.selectionActive_ = mark.selectionActive;
        } else {
            // Cells it did not keep changed: the sheet stays as the command
            // left it, all of it, and counts as changed.
            store_.modified_ = 1;
        }
        if (j.depth == 0)
            Release();
        try {
            store_.UpdateNumColumns();
            store_.Notify(SheetChangeKind::Data);
            if (whole)
                store_.NotifyTitle();
            else
                store_.SyncModifiedMark();
        } catch (...) {
            // What is shown catches up at the next change.
        }
    }

private:
    // Whether every change since the mark can be undone: a column whose
    // cells held values as the scope began and changed in it cannot.
    bool Whole(const Mark& mark) const
    {
        const Journal& j = *store_.journal_;
        for (std::size_t i = mark.changes; i < j.changes.size(); ++i)
            if (const auto* cells = std::get_if<CellsChanged>(&j.changes[i]))
                if (!cells->wasEmpty && cells->stampBefore <= mark.stamp)
                    return false;
        return true;
    }

    void Release() noexcept
    {
        Journal& j = *store_.journal_;
        j.changes.clear();
        // A large journal's room is given back; a small one's kept for the next command.
        if (j.changes.capacity() > 4096)
            std::vector<Change>().swap(j.changes);
    }

    void Undo(RecordChanged& c) noexcept { store_.records_[c.column] = std::move(c.before); }
    void Undo(MarkChanged& c) noexcept { store_.records_[c.column].Marked = c.before; }

    void Undo(CellsChanged& c) noexcept
    {
        Series& a = store_.columns_[c.column];
        if (c.wasEmpty) {
            if (c.keepArray)
                std::fill(a.begin(), a.end(), kMissingValue);
            else
                Series().swap(a);
        }
        store_.journal_->stamps[c.column].cells = c.stampBefore;
    }

    // The cells that left wait past the end of the array: it takes them in
    // again and they go back between those that stayed. An array that is
    // not the one they wait in, or lacks their room, is not read.
    void Undo(RowsRemoved& c) noexcept
    {
        const LeavingRows leaving = c.Leaving();
        for (const RowsRemoved::Column& removed : c.columns) {
            Series& a = store_.columns_[removed.column];
            const std::size_t before = static_cast<std::size_t>(removed.sizeBefore);
            const std::size_t after = static_cast<std::size_t>(leaving.Kept(removed.sizeBefore));
            if (a.data() != removed.cells || a.size() != after || a.capacity() < before)
                continue;
            // Within its room the array grows over the cells it holds there,
            // copied onto themselves, where a resize would overwrite them.
            a.insert(a.end(), a.data() + after, a.data() + before);
            MoveLeftRowsBack(a.data(), removed.sizeBefore, leaving);
        }
    }

    void Undo(ArraySetAside& c) noexcept
    {
        store_.columns_[c.column].swap(c.cells);
        store_.journal_->stamps[c.column] = c.stamp;
    }

    // The missing rows that came in leave again; a cell the last row lost
    // comes back.
    void Undo(RowsInserted& c) noexcept
    {
        for (const RowsInserted::Column& inserted : c.columns) {
            Series& a = store_.columns_[inserted.column];
            const long size = static_cast<long>(a.size());
            long write = 0, offset = 0;
            std::size_t b = 0;
            for (long read = 0; read < size;) {
                if (b < c.blocks.size() && c.blocks[b].first < inserted.sizeBefore &&
                    read == c.blocks[b].first + offset) {
                    read += c.blocks[b].second;
                    offset += c.blocks[b].second;
                    ++b;
                    continue;
                }
                a[static_cast<std::size_t>(write++)] = a[static_cast<std::size_t>(read++)];
            }
            a.resize(static_cast<std::size_t>(write));
            if (write < inserted.sizeBefore) {
                a.resize(static_cast<std::size_t>(inserted.sizeBefore));
                a.back() = inserted.lost;
            }
        }
    }

    void Undo(ColumnInserted& c) noexcept
    {
        std::vector<ColumnRecord>& records = store_.records_;
        for (long k = c.at + 2; k <= kStoreColumns; ++k)
            records[k - 1].Name = std::move(records[k].Name);
        records[kStoreColumns].Name = std::move(c.lastName);
        std::vector<Series>& columns = store_.columns_;
        std::vector<ColumnStamp>& stamps = store_.journal_->stamps;
        long freed = c.at;
        if (c.at < c.last) {
            std::rotate(columns.begin() + c.at, columns.begin() + c.at + 1, columns.begin() + c.last + 1);
            std::rotate(stamps.begin() + c.at, stamps.begin() + c.at + 1, stamps.begin() + c.last + 1);
            freed = c.last;
        }
        columns[freed].swap(c.freeCells);
        stamps[freed] = c.freeStamp;
    }

    void Undo(ColumnDeleted& c) noexcept
    {
        std::vector<ColumnRecord>& records = store_.records_;
        for (long k = kMaxDataColumns; k >= c.index + 1; --k)
            records[k + 1].Name = std::move(records[k].Name);
        records[c.index + 1].Name = std::move(c.name);
        if (!c.held)
            return;
        std::vector<Series>& columns = store_.columns_;
        std::vector<ColumnStamp>& stamps = store_.journal_->stamps;
        columns[c.last - 1].swap(c.cells);
        stamps[c.last - 1] = c.stamp;
        std::rotate(columns.begin() + c.index, columns.begin() + c.last - 1, columns.begin() + c.last);
        std::rotate(stamps.begin() + c.index, stamps.begin() + c.last - 1, stamps.begin() + c.last);
    }

    void Undo(TitleChanged& c) noexcept
    {
        store_.title_ = std::move(c.before);
        store_.titleShowsModified_ = c.showsModified;
    }

    void Undo(FilterChanged& c) noexcept
    {
        store_.caseFilter_.swap(c.before);
        store_.selectionActive_ = c.active;
    }

    void Undo(FileChanged& c) noexcept
    {
        store_.currentFile_ = std::move(c.before);
        store_.currentFileIsWorkSheet_ = c.workSheet;
    }

    void Undo(std::unique_ptr<SheetCleared>& kept) noexcept
    {
        SheetCleared& c = *kept;
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            store_.columns_[k].swap(c.columns[k]);
            store_.journal_->stamps[k] = c.stamps[k];
        }
        for (std::size_t k = 0; k < c.records.size(); ++k)
            store_.records_[k + 1] = std::move(c.records[k]);
        store_.touchedColumns_ = std::max(store_.touchedColumns_, c.touchedColumns);
        store_.touchedRecords_ = std::max(store_.touchedRecords_, c.touchedRecords);
        store_.numColumns_ = c.numColumns;
        store_.caseFilter_.swap(c.filter);
        store_.selectionActive_ = c.selectionActive;
        store_.booked_ = c.booked;
    }

    ColumnStore& store_;
};

std::unique_ptr<platform::CommandKeeper> ColumnStore::MakeKeeper() { return std::make_unique<JournalKeeper>(*this); }

std::size_t ColumnStore::JournalLength() const { return journal_->changes.size(); }

bool ColumnStore::Journaling() const { return journal_->depth > 0; }

void ColumnStore::ReserveNotes(std::size_t count)
{
    if (!Journaling())
        return;
    std::vector<Change>& changes = journal_->changes;
    // Grown by doubling: operations note one change at a time.
    if (changes.capacity() - changes.size() < count)
        changes.reserve(std::max(changes.size() + count, 2 * changes.capacity()));
}

void ColumnStore::NoteCells(long column)
{
    if (!Journaling())
        return;
    Journal& j = *journal_;
    const std::uint64_t since = j.marks[j.depth - 1].stamp;
    if (j.stamps[column].cells > since)
        return;  // noted in this scope already
    ReserveNotes(1);
    // A column that held nothing is emptied again; where rows came into or
    // left it under an open scope its array is their way back and stays.
    const bool wasEmpty = LastValidRow(column + 1) == 0;
    const bool keepArray = j.stamps[column].rows > j.marks[0].stamp;
    j.changes.emplace_back(CellsChanged{column, j.stamps[column].cells, wasEmpty, keepArray});
    j.stamps[column].cells = ++j.lastStamp;
}

bool ColumnStore::HoldsLeftRows(long column) const
{
    const column_store_journal::Journal& j = *journal_;
    return j.depth > 0 && j.stamps[column].left > j.marks[0].stamp;
}

void ColumnStore::SetArrayAside(long column, std::size_t room)
{
    ReserveNotes(1);
    Series& a = columns_[column];
    Series copy;
    copy.reserve(std::max(room, a.size()));
    copy.assign(a.begin(), a.end());
    Journal& j = *journal_;
    ArraySetAside& note = std::get<ArraySetAside>(j.changes.emplace_back(ArraySetAside{column, {}, j.stamps[column]}));
    note.cells.swap(a);
    a.swap(copy);
    // The copy holds no rows' way back; the cells keep their stamp.
    j.stamps[column].rows = 0;
    j.stamps[column].left = 0;
}

void ColumnStore::NoteRowsRemoved(std::vector<long>& rows, long first, long count)
{
    if (!Journaling())
        return;
    // Every column that loses a cell: the rows' list moves into the note.
    RowsRemoved note;
    note.first = first;
    note.count = count;
    const long lowest = rows.empty() ? first : rows.front();
    std::size_t changed = 0;
    for (long c = 0; c < numColumns_; ++c)
        changed += static_cast<long>(columns_[c].size()) > lowest ? 1 : 0;
    note.columns.reserve(changed);
    for (long c = 0; c < numColumns_; ++c) {
        const Series& a = columns_[c];
        if (static_cast<long>(a.size()) > lowest)
            note.columns.push_back(RowsRemoved::Column{c, static_cast<long>(a.size()), a.data()});
    }
    ReserveNotes(1);
    note.rows.swap(rows);
    for (const RowsRemoved::Column& column : note.columns) {
        const std::uint64_t stamp = FreshStamp();
        journal_->stamps[column.column].rows = stamp;
        journal_->stamps[column.column].left = stamp;
    }
    journal_->changes.emplace_back(std::move(note));
}

void ColumnStore::NoteRowsInserted(const std::vector<std::pair<long, long>>& blocks,
                                   const std::vector<long>& sizesBefore)
{
    if (!Journaling())
        return;
    RowsInserted note;
    note.blocks = blocks;
    for (long c = 0; c < static_cast<long>(sizesBefore.size()); ++c) {
        const long size = sizesBefore[static_cast<std::size_t>(c)];
        if (blocks.empty() || blocks.front().first >= size)
            continue;
        // At the last row of the sheet the column keeps its size and loses its last cell.
        const double lost = size >= kMaxRows ? columns_[c][static_cast<std::size_t>(size - 1)] : kMissingValue;
        note.columns.push_back(RowsInserted::Column{c, size, lost});
    }
    ReserveNotes(1);
    for (const RowsInserted::Column& column : note.columns)
        journal_->stamps[column.column].rows = FreshStamp();
    journal_->changes.emplace_back(std::move(note));
}

void ColumnStore::NoteRecord(long column)
{
    if (!Journaling())
        return;
    ColumnRecord before = records_[column];
    ReserveNotes(1);
    journal_->changes.emplace_back(RecordChanged{column, std::move(before)});
}

void ColumnStore::NoteMark(long column)
{
    if (!Journaling())
        return;
    ReserveNotes(1);
    journal_->changes.emplace_back(MarkChanged{column, records_[column].Marked});
}

void ColumnStore::NoteTitle()
{
    if (!Journaling())
        return;
    std::string before = title_;
    ReserveNotes(1);
    journal_->changes.emplace_back(TitleChanged{std::move(before), titleShowsModified_});
}

void ColumnStore::NoteFilter()
{
    if (!Journaling())
        return;
    ReserveNotes(1);
    journal_->changes.emplace_back(FilterChanged{std::move(caseFilter_), selectionActive_});
    caseFilter_.clear();
}

void ColumnStore::NoteFile()
{
    if (!Journaling())
        return;
    std::string before = currentFile_;
    ReserveNotes(1);
    journal_->changes.emplace_back(FileChanged{std::move(before), currentFileIsWorkSheet_});
}

std::uint64_t ColumnStore::FreshStamp() { return ++journal_->lastStamp; }

namespace column_store_journal {

long LeavingRows::Kept(long size) const
{
    if (n > 0)
        return size - static_cast<long>(std::lower_bound(rows, rows + n, size) - rows);
    if (size <= first || count <= 0)
        return size;
    return first + std::max(0L, size - first - count);
}

// The rows of a list: each cell that stays is swapped with the first place
// not yet kept, so the steps undone in reverse order restore every cell.
// A range: the cells after it are swapped with its first ones where they
// fit in it, else the two turned about; either is its own way back.
long MoveLeavingRowsToEnd(double* cells, long size, const LeavingRows& leaving)
{
    if (leaving.n > 0) {
        const long* rows = leaving.rows;
        std::size_t next = 0;
        long kept = 0;
        for (long i = 0; i < size; ++i) {
            if (next < leaving.n && rows[next] == i) {
                ++next;
                continue;
            }
            if (kept != i)
                std::swap(cells[kept], cells[i]);
            ++kept;
        }
        return kept;
    }
    const long kept = leaving.Kept(size);
    if (kept == size)
        return size;
    const long first = leaving.first, end = first + (size - kept), after = size - end;
    if (after <= end - first)
        std::swap_ranges(cells + end, cells + size, cells + first);
    else
        std::rotate(cells + first, cells + end, cells + size);
    return kept;
}

void MoveLeftRowsBack(double* cells, long sizeBefore, const LeavingRows& leaving)
{
    long kept = leaving.Kept(sizeBefore);
    if (leaving.n > 0) {
        const long* rows = leaving.rows;
        const long* next = std::lower_bound(rows, rows + leaving.n, sizeBefore);
        for (long i = sizeBefore; i-- > 0;) {
            if (next != rows && *(next - 1) == i) {
                --next;
                continue;
            }
            --kept;
            if (kept != i)
                std::swap(cells[kept], cells[i]);
        }
        return;
    }
    if (kept == sizeBefore)
        return;
    const long first = leaving.first, end = first + (sizeBefore - kept), after = sizeBefore - end;
    if (after <= end - first)
        std::swap_ranges(cells + end, cells + sizeBefore, cells + first);
    else
        std::rotate(cells + first, cells + first + after, cells + sizeBefore);
}

}  // namespace column_store_journal
