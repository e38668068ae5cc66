// The store's reservation of a command's whole growth before it writes.

#include <algorithm>
#include <map>

#include "numeric/missing_value.h"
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
    for (const SheetGrowthPlan::Placed& at : growth.Extended()) {
        if (at.length > kMaxRows)
            return GrowthRefusal::kTooManyRows;
        if (at.column < 1 || at.column > kStoreColumns)
            return GrowthRefusal::kTooManyColumns;
    }
    const long newFilter = growth.NewCaseFilterRows();
    if (newFilter > kMaxRows)
        return GrowthRefusal::kTooManyRows;
    // The length AddColumn gives a column of n values once the plan's case
    // selection (if any) is in force.
    const auto added = [this, newFilter](long n) { return newFilter >= 0 ? n : AddedLength(n); };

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
        want(columns + i, std::max(filled, added(filled)));
    // AddColumn stores nothing of no values, so the next one takes its place.
    long next = columns + inserted + 1;
    for (const SheetGrowthPlan::Repeated& a : growth.Appended())
        for (long i = 0; i < a.count && a.length > 0; ++i)
            want(next++, added(a.length));
    for (const SheetGrowthPlan::Placed& at : growth.StoredAt())
        if (at.length > 0)
            want(at.column, added(at.length));
    for (const SheetGrowthPlan::Placed& at : growth.Extended())
        if (at.length > 0)
            want(at.column, at.length);

    std::uint64_t cells = 0;
    for (const auto& [column, length] : room)
        cells += CellsToGrow(column, length);
    if (newFilter > static_cast<long>(caseFilter_.capacity()))
        cells += static_cast<std::uint64_t>(newFilter) - caseFilter_.capacity();
    // What a booking of the same command already holds counts: a command
    // that reserved its columns stores each through a reservation of its own.
    const std::uint64_t more = cells > booked_ ? cells - booked_ : 0;
    if (more > 0 && !RoomFor(more))
        return GrowthRefusal::kNotEnoughMemory;
    booked_ += more;
    return GrowthRefusal::kNone;
}

ColumnStore::Reservation::Reservation(ColumnStore& store) : store_(store) { ++store_.reservations_; }

ColumnStore::Reservation::~Reservation()
{
    // A command's booking lasts while any of its reservations does.
    if (--store_.reservations_ == 0)
        store_.ReleaseReservation();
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
        plan.Append(store_.ValuesRead(c));
    return Ask(plan);
}

SheetGrowthPlan& SheetGrowthPlan::AppendValues(const Series& values)
{
    const long n = static_cast<long>(values.size());
    if (n == 0)
        return *this;  // AddColumn stores nothing of no values
    const bool empty = std::all_of(values.begin(), values.end(), [](double v) { return IsMissing(v); });
    if (lastAppendedEmpty_) {
        Repeated& last = appended_.back();
        last.length = std::max(last.length, n);
    } else {
        appended_.push_back({n, 1});
    }
    lastAppendedEmpty_ = empty;
    return *this;
}

long ColumnStore::ValuesRead(long column) const
{
    const long length = LastValidRow(column);
    if (!selectionActive_)
        return length;
    long selected = 0;
    for (long i = 0; i < length; ++i)
        selected += RowSelected(i) ? 1 : 0;
    return selected;
}

bool ColumnStore::AddColumns(const std::vector<NewColumn>& columns)
{
    SheetGrowthPlan plan;
    for (const NewColumn& c : columns)
        plan.AppendValues(*c.values);
    Reservation room(*this);
    if (!room.Ask(plan))
        return false;
    for (const NewColumn& c : columns)
        AddColumn(*c.values, c.name.c_str(), 0);
    return true;
}
