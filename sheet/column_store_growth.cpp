// The store's reservation of a command's whole growth before it writes.

#include <algorithm>
#include <map>

#include "sheet/column_store.h"
#include "sheet/memory_budget.h"

const char* GrowthRefusalText(GrowthRefusal refusal)
{
    switch (refusal) {
    case GrowthRefusal::kTooManyColumns:
        return "Too many columns. Sorry.";
    case GrowthRefusal::kTooManyRows:
        return "Too many rows.";
    case GrowthRefusal::kNotEnoughMemory:
        return kNotEnoughMemory;
    case GrowthRefusal::kNone:
        break;
    }
    return "";
}

GrowthRefusal ColumnStore::Reserve(const SheetGrowthPlan& growth)
{
    Commit();
    UpdateNumColumns();
    const long columns = numColumns_;
    // The last row matters only to inserts.
    long rows = 0;
    if (growth.InsertedColumns() > 0 || !growth.InsertedRows().empty())
        for (long c = 1; c <= columns; ++c)
            rows = std::max(rows, LastValidRow(c));

    const long inserted = std::max(0L, growth.InsertedColumns());
    // Counted in steps that cannot overflow: a plan may ask for billions.
    long appended = 0;
    for (const SheetGrowthPlan::Repeated& a : growth.Appended()) {
        if (a.length > 0)
            appended += std::min(a.count, kMaxDataColumns + 1L);
        if (appended > kMaxDataColumns)
            return GrowthRefusal::kTooManyColumns;
    }
    if (inserted > kMaxDataColumns || columns + inserted + appended > kMaxDataColumns)
        return GrowthRefusal::kTooManyColumns;
    long insertedRows = 0;
    for (const SheetGrowthPlan::Placed& block : growth.InsertedRows()) {
        insertedRows += std::min(std::max(0L, block.length), kMaxRows + 1L);
        if (rows + insertedRows > kMaxRows)
            return GrowthRefusal::kTooManyRows;
    }
    for (const SheetGrowthPlan::Repeated& a : growth.Appended())
        if (a.length > kMaxRows)
            return GrowthRefusal::kTooManyRows;
    for (const SheetGrowthPlan::Placed& at : growth.StoredAt()) {
        if (at.length > kMaxRows)
            return GrowthRefusal::kTooManyRows;
        if (at.column < 1 || at.column >= kStoreColumns)
            return GrowthRefusal::kTooManyColumns;
    }

    // The cells each array (1-based column, as it stands now) is to have
    // room for. Inserted columns take the free arrays after the last column
    // in turn, filled down to the last row (grown by the inserted rows);
    // appended columns take the arrays after those.
    std::map<long, long> room;
    const auto want = [&room](long column, long length) {
        long& r = room[column];
        r = std::max(r, length);
    };
    if (insertedRows > 0)
        for (long c = 1; c <= columns; ++c) {
            const long size = static_cast<long>(columns_[c - 1].size());
            long added = 0;
            for (const SheetGrowthPlan::Placed& block : growth.InsertedRows())
                if (block.column >= 0 && size > block.column)
                    added += std::max(0L, block.length);
            if (added > 0)
                want(c, std::min(size + added, kMaxRows));
        }
    const long filled = rows + insertedRows;
    for (long i = 1; i <= inserted; ++i)
        want(columns + i, std::max(filled, AddedLength(filled)));
    // AddColumn stores nothing of no values, so the next one takes its place.
    long next = columns + inserted + 1;
    for (const SheetGrowthPlan::Repeated& a : growth.Appended())
        for (long i = 0; i < a.count && a.length > 0; ++i)
            want(next++, AddedLength(a.length));
    for (const SheetGrowthPlan::Placed& at : growth.StoredAt())
        if (at.length > 0)
            want(at.column, AddedLength(at.length));

    std::uint64_t cells = 0;
    for (const auto& [column, length] : room)
        cells += CellsToGrow(column, length);
    // What a booking of the same command already holds counts: a command
    // that reserved its columns stores each through a reservation of its own.
    const std::uint64_t more = cells > booked_ ? cells - booked_ : 0;
    if (more > 0 && !RoomFor(more))
        return GrowthRefusal::kNotEnoughMemory;
    booked_ += more;
    return GrowthRefusal::kNone;
}

bool ColumnStore::Reservation::Ask(const SheetGrowthPlan& growth)
{
    const GrowthRefusal refusal = store_.Reserve(growth);
    if (refusal == GrowthRefusal::kNone)
        return true;
    store_.Warn(GrowthRefusalText(refusal));
    return false;
}

bool ColumnStore::Reservation::AskColumnsAsLongAs(const std::vector<long>& columns)
{
    SheetGrowthPlan plan;
    for (const long c : columns)
        plan.Append(store_.LengthOf(c));
    return Ask(plan);
}
