#pragma once
// Columns that a text reader fills row by row, weighed against the memory
// budget. A cell that lies below its column's end would make the column
// that long at once; such cells wait until their row is complete, so a row
// far below the others is refused before any column grows for it.

#include <cstddef>
#include <vector>

#include "numeric/series.h"
#include "sheet/memory_budget.h"

class RowWiseColumns {
public:
    // gap is what the cells between a column's end and a later value hold.
    RowWiseColumns(std::vector<Series>& columns, double gap, std::uint64_t alreadyHeld = 0)
        : columns_(columns), gap_(gap), allowance_(alreadyHeld)
    {
    }

    // Stores value at (row, column), both 0-based; rows never go back.
    // False, storing nothing, when the cells would pass the budget.
    bool Put(std::size_t row, std::size_t column, double value)
    {
        if (columns_.size() <= column)
            columns_.resize(column + 1);
        Series& values = columns_[column];
        if (values.size() > row) {
            values[row] = value;
            return true;
        }
        if (!allowance_.Take(row + 1 - values.size()))
            return false;
        if (values.size() == row)
            values.push_back(value);
        else
            waiting_.push_back({column, value});
        length_ = row + 1;
        return true;
    }

    // Call at the end of every row (and of the text).
    void EndRow();

    // Reserves rows in every column when they fit the budget (a guess of
    // the final length spares the columns their repeated growth).
    void ReserveRows(std::size_t rows);

private:
    struct Waiting {
        std::size_t column;
        double value;
    };

    std::vector<Series>& columns_;
    double gap_;
    CellAllowance allowance_;
    std::vector<Waiting> waiting_;
    std::size_t length_ = 0;  // the row of the waiting cells, plus one
};
