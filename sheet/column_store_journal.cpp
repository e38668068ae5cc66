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
        if (c.wasEmpty)
            Series().swap(store_.columns_[c.column]);
        store_.journal_->stamps[c.column].cells = c.stampBefore;
    }

    // The cells that left go back between those that stayed, from the last
    // row up, in the room the array kept (rows leaving never shrink it).
    void Undo(RowsRemoved& c) noexcept
    {
        for (RowsRemoved::Column& removed : c.columns) {
            Series& a = store_.columns_[removed.column];
            long kept = static_cast<long>(a.size()) - 1;
            a.resize(static_cast<std::size_t>(removed.sizeBefore));
            long taken = static_cast<long>(removed.cells.size()) - 1;
            auto row = std::upper_bound(c.rows.begin(), c.rows.end(), removed.sizeBefore - 1);
            for (long p = removed.sizeBefore - 1; p >= 0; --p) {
                if (row != c.rows.begin() && *(row - 1) == p) {
                    a[static_cast<std::size_t>(p)] = removed.cells[static_cast<std::size_t>(taken--)];
                    --row;
                } else {
                    a[static_cast<std::size_t>(p)] = a[static_cast<std::size_t>(kept--)];
                }
            }
        }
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
        Series().swap(columns[freed]);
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
    // A column that rows left or came into in the scope is not taken for
    // empty, whatever it holds now: its array is the rows' way back.
    const bool wasEmpty = LastValidRow(column + 1) == 0 && j.stamps[column].rows <= since;
    j.changes.emplace_back(CellsChanged{column, j.stamps[column].cells, wasEmpty});
    j.stamps[column].cells = ++j.lastStamp;
}

void ColumnStore::NoteRowsRemoved(const std::vector<char>& remove, long rows, long first, long count)
{
    if (!Journaling())
        return;
    // The rows that leave, ascending: of the mask, or first .. first + count - 1.
    RowsRemoved note;
    if (count > 0) {
        long longest = 0;
        for (long c = 0; c < numColumns_; ++c)
            longest = std::max(longest, static_cast<long>(columns_[c].size()));
        for (long r = first; r < std::min(longest, first + std::min(count, kMaxRows)); ++r)
            note.rows.push_back(r);
    } else {
        for (long r = 0; r < rows; ++r)
            if (remove[static_cast<std::size_t>(r)])
                note.rows.push_back(r);
    }
    for (long c = 0; c < numColumns_; ++c) {
        const Series& a = columns_[c];
        const long size = static_cast<long>(a.size());
        if (note.rows.empty() || note.rows.front() >= size)
            continue;
        RowsRemoved::Column& column = note.columns.emplace_back(RowsRemoved::Column{c, size, {}});
        for (const long r : note.rows)
            if (r < size)
                column.cells.push_back(a[static_cast<std::size_t>(r)]);
    }
    ReserveNotes(1);
    for (const RowsRemoved::Column& column : note.columns)
        journal_->stamps[column.column].rows = FreshStamp();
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
