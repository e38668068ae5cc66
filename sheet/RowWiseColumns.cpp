/*
 * Moves the cells that Put left waiting into their columns once a row ends, filling skipped rows
 * with gap_, and can reserve room ahead within the budget.
 */
#include "sheet/RowWiseColumns.h"

#include "platform/huge_pages.h"

void RowWiseColumns::EndRow()
{
    for (const Waiting& w : waiting_) {
        Series& values = columns_[w.column];
        // Two values for one cell can both wait; the second finds the column long enough and
        // replaces the first.
        if (values.size() >= length_) {
            values[length_ - 1] = w.value;
            continue;
        }
        // The cells were counted when they were put; the array takes just that room.
        values.reserve(length_);
        values.resize(length_ - 1, gap_);
        values.push_back(w.value);
    }
    waiting_.clear();
}

void RowWiseColumns::ReserveRows(std::size_t rows)
{
    std::uint64_t more = 0;
    for (const Series& values : columns_)
        if (values.capacity() < rows)
            more += rows - values.capacity();
    if (!allowance_.Fits(more))
        return;
    for (Series& values : columns_) {
        values.reserve(rows);
        PreferHugePages(values.data(), values.capacity() * sizeof(double));
    }
}
