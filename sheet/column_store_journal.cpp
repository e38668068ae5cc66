// The store's journal of the commands under way, and the way back.

#include "sheet/column_store_journal.h"

#include <algorithm>
#include <type_traits>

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
        store_.journal_->stamps[c.column] = c.stampBefore;
    }

    void Undo(ColumnInserted& c) noexcept
    {
        std::vector<ColumnRecord>& records = store_.records_;
        for (long k = c.at + 2; k <= kStoreColumns; ++k)
            records[k - 1].Name = std::move(records[k].Name);
        records[kStoreColumns].Name = std::move(c.lastName);
        std::vector<Series>& columns = store_.columns_;
        std::vector<std::uint64_t>& stamps = store_.journal_->stamps;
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
        std::vector<std::uint64_t>& stamps = store_.journal_->stamps;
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
    if (j.stamps[column] > j.marks[j.depth - 1].stamp)
        return;  // noted in this scope already
    ReserveNotes(1);
    j.changes.emplace_back(CellsChanged{column, j.stamps[column], LastValidRow(column + 1) == 0});
    j.stamps[column] = ++j.lastStamp;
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
