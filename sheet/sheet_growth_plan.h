#pragma once
// Everything one command adds to the sheet, asked for whole before the
// command changes anything: columns stored after the last one, columns
// stored over (or beyond) a given one, cells set below a column's end,
// empty columns inserted, rows inserted and a new case selection. ColumnStore::Reserve checks the column and row limits and the
// memory budget once for all of it and gives the arrays their room, so
// that nothing the command then writes within the plan can be refused.

#include <vector>

#include "numeric/series.h"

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
        lastAppendedEmpty_ = false;
        return *this;
    }
    // Columns of these lengths stored after the last column.
    SheetGrowthPlan& AppendEach(const std::vector<long>& lengths)
    {
        for (const long length : lengths)
            Append(length);
        return *this;
    }
    // A column of these values stored after the last one (the ones added
    // before it in this plan included): a column without a value counts as
    // empty to the sheet, which stores the next one over it, so the two
    // take one place as long as the longer.
    SheetGrowthPlan& AppendValues(const Series& values);
    // `length` values stored at `column` (1-based, as the sheet stands
    // before the inserts of this plan): a column rewritten in place grows
    // only where it gets longer.
    SheetGrowthPlan& StoreAt(long column, long length)
    {
        storedAt_.push_back({column, length});
        return *this;
    }
    // Cells set in `column` (1-based) down to row `length`: the column's
    // array grows to that many cells, whatever the case selection.
    SheetGrowthPlan& ExtendTo(long column, long length)
    {
        extended_.push_back({column, length});
        return *this;
    }
    // A case selection of `rows` rows replaces the one in force before the
    // plan's columns are stored, so that they take their own length.
    SheetGrowthPlan& NewCaseFilter(long rows)
    {
        newCaseFilter_ = rows;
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
    const std::vector<Placed>& Extended() const { return extended_; }
    // The rows of a new case selection, or -1.
    long NewCaseFilterRows() const { return newCaseFilter_; }
    long InsertedColumns() const { return insertedColumns_; }
    // (row, count) pairs.
    const std::vector<Placed>& InsertedRows() const { return insertedRows_; }

private:
    std::vector<Repeated> appended_;
    bool lastAppendedEmpty_ = false;  // AppendValues' last column held no value
    std::vector<Placed> storedAt_;
    std::vector<Placed> extended_;
    long newCaseFilter_ = -1;
    long insertedColumns_ = 0;
    std::vector<Placed> insertedRows_;
};
