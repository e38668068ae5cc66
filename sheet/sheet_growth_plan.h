#pragma once
// Everything one command adds to the sheet, asked for whole before the
// command changes anything: columns stored after the last one, columns
// stored over (or beyond) a given one, empty columns inserted and rows
// inserted. ColumnStore::Reserve checks the column and row limits and the
// memory budget once for all of it and gives the arrays their room, so
// that nothing the command then writes within the plan can be refused.

#include <vector>

enum class GrowthRefusal { kNone, kTooManyColumns, kTooManyRows, kNotEnoughMemory };

// The text that says why: "Too many columns. Sorry.", "Too many rows." or
// "Not enough memory. Sorry."; empty for kNone.
const char* GrowthRefusalText(GrowthRefusal refusal);

class SheetGrowthPlan {
public:
    // `count` columns of `length` values each, stored one after the other
    // after the last column (after the inserted ones).
    SheetGrowthPlan& Append(long length, long count = 1)
    {
        if (count > 0)
            appended_.push_back({length, count});
        return *this;
    }
    // Columns of these lengths stored after the last column.
    SheetGrowthPlan& AppendEach(const std::vector<long>& lengths)
    {
        for (const long length : lengths)
            Append(length);
        return *this;
    }
    // `length` values stored at `column` (1-based, as the sheet stands
    // before the inserts of this plan): a column rewritten in place grows
    // only where it gets longer.
    SheetGrowthPlan& StoreAt(long column, long length)
    {
        storedAt_.push_back({column, length});
        return *this;
    }
    // `count` empty columns inserted, each filled with missing cells down
    // to the last row.
    SheetGrowthPlan& InsertColumns(long count)
    {
        insertedColumns_ += count;
        return *this;
    }
    // `count` rows inserted before row `row` (0-based) in every column that
    // reaches it.
    SheetGrowthPlan& InsertRows(long row, long count)
    {
        insertedRows_.push_back({row, count});
        return *this;
    }

    struct Placed {
        long column;
        long length;
    };
    struct Repeated {
        long length;
        long count;
    };
    const std::vector<Repeated>& Appended() const { return appended_; }
    const std::vector<Placed>& StoredAt() const { return storedAt_; }
    long InsertedColumns() const { return insertedColumns_; }
    // (row, count) pairs.
    const std::vector<Placed>& InsertedRows() const { return insertedRows_; }

private:
    std::vector<Repeated> appended_;
    std::vector<Placed> storedAt_;
    long insertedColumns_ = 0;
    std::vector<Placed> insertedRows_;
};
