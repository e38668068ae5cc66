/*
 * Answers size and cell queries on columns that may differ in length.
 */
#include "sheet/ImportedSheet.h"

#include <algorithm>

std::size_t ImportedSheet::RowCount() const
{
    std::size_t rows = 0;
    for (const auto& column : columns) {
        std::size_t n = column.values.size();
        // Stopping at rows skips cells that cannot raise the maximum: with rows 5, a column of 8
        // is checked only from its eighth value down to its sixth.
        while (n > rows && IsMissing(column.values[n - 1]))
            --n;
        rows = std::max(rows, n);
    }
    return rows;
}

double ImportedSheet::Cell(std::size_t row, std::size_t column) const
{
    if (column >= columns.size() || row >= columns[column].values.size())
        return kMissingValue;
    return columns[column].values[row];
}

std::string ImportedSheet::DefaultName(std::size_t columnNumber)
{
    return "Item " + std::to_string(columnNumber);
}
