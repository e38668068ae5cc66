#pragma once
// What a file reader hands to the sheet: named columns of values, built
// completely in memory so that a failed read changes nothing in the sheet.

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/missing_value.h"

struct ImportedColumn {
    std::string name;
    std::vector<double> values;  // row i at index i; kMissingValue for an empty cell
};

struct ImportedSheet {
    std::vector<ImportedColumn> columns;

    // Rows up to the last row that holds a value in any column.
    std::size_t RowCount() const;

    // Cell (0-based); kMissingValue outside the table.
    double Cell(std::size_t row, std::size_t column) const;

    // Default column name "Item %i" for the 1-based column number.
    static std::string DefaultName(std::size_t columnNumber);
};
