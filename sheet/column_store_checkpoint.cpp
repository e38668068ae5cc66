// The store's checkpoint of a command, and its way back to it.

#include "sheet/column_store_checkpoint.h"

#include <algorithm>
#include <unordered_set>

#include "sheet/column_store.h"

ColumnStore::Checkpoint ColumnStore::Keep() const
{
    Checkpoint kept;
    const long columns = std::min(touchedColumns_, kStoreColumns);
    kept.columns.reserve(static_cast<std::size_t>(columns));
    for (long c = 0; c < columns; ++c)
        kept.columns.push_back({columns_[c].data(), columns_[c].size()});
    kept.records.assign(records_.begin() + 1, records_.begin() + 1 + std::min(touchedRecords_, kStoreColumns));
    kept.rowCount = rowCount_;
    kept.untitled = untitled_;
    kept.modified = modified_;
    kept.titleShowsModified = titleShowsModified_;
    kept.title = title_;
    return kept;
}

bool ColumnStore::RestoreTo(const Checkpoint& kept)
{
    // The columns kept must stand in their order among those there now;
    // every other column there now is new. A column is known by its array:
    // its cells were never copied nor moved since (an array moves whole
    // when a column moves).
    const auto same = [](const Checkpoint::Column& k, const Series& now) {
        return k.size == now.size() && (k.size == 0 || k.cells == now.data());
    };
    std::unordered_set<const double*> keptArrays;
    for (const Checkpoint::Column& k : kept.columns)
        if (k.size > 0)
            keptArrays.insert(k.cells);
    const long now = std::min(touchedColumns_, kStoreColumns);
    const long was = static_cast<long>(kept.columns.size());
    std::vector<long> added;  // 0-based, ascending
    long i = 0;
    for (long j = 0; j < now; ++j) {
        const Series& column = columns_[j];
        if (i < was && same(kept.columns[i], column))
            ++i;
        else if (column.empty() || !keptArrays.contains(column.data()))
            added.push_back(j);
        else
            return false;  // a kept array out of its place or resized
    }
    for (; i < was; ++i)
        if (kept.columns[i].size > 0)
            return false;  // a kept column is gone

    BusyScope busy(*this);
    for (auto a = added.rbegin(); a != added.rend(); ++a) {
        std::rotate(columns_.begin() + *a, columns_.begin() + *a + 1, columns_.begin() + now);
        Series().swap(columns_[now - 1]);
    }
    const long records = std::max(touchedRecords_, static_cast<long>(kept.records.size()));
    for (long c = 1; c <= std::min(records, kStoreColumns); ++c) {
        const bool held = c <= static_cast<long>(kept.records.size());
        records_[c].Name = held ? kept.records[c - 1].Name : DefaultName(c);
        records_[c].Marked = held ? kept.records[c - 1].Marked : 0;
    }
    touchedRecords_ = static_cast<long>(kept.records.size());
    rowCount_ = kept.rowCount;
    untitled_ = kept.untitled;
    modified_ = kept.modified;
    UpdateNumColumns();
    Notify(SheetChangeKind::Data);
    if (title_ != kept.title) {
        title_ = kept.title;
        Notify(SheetChange{SheetChangeKind::Title, 0, title_});
    }
    titleShowsModified_ = kept.titleShowsModified;
    return true;
}

namespace {

class StoreCheckpoint final : public platform::CommandCheckpoint {
public:
    explicit StoreCheckpoint(ColumnStore& store) : store_(store), kept_(store.Keep()) {}
    void Restore() override { store_.RestoreTo(kept_); }

private:
    ColumnStore& store_;
    ColumnStore::Checkpoint kept_;
};

}  // namespace

std::unique_ptr<platform::CommandCheckpoint> ColumnStoreCheckpoint(ColumnStore& store)
{
    return std::make_unique<StoreCheckpoint>(store);
}
