#pragma once
// Finding and replacing values in the sheet. Values are compared as
// numbers; the word MISSING stands for the missing value, and every cell
// that the missing-value rule counts as missing (absent cells included)
// matches it.

#include <optional>
#include <string>

class ColumnStore;

// kMissingValue when text contains "MISSING" (upper case, anywhere);
// otherwise the leading number of text as the C library reads it (a
// decimal point, not a comma), 0 when there is none.
double SearchTextValue(const std::string& text);

struct SheetCell {
    long row;     // 1-based
    long column;  // 1-based
};

// The first cell equal to value, looking down column startColumn from
// startRow, then down each following column from row 1; rows and columns
// bound the search (1-based, inclusive). No wrap-around.
std::optional<SheetCell> FindCellValue(const ColumnStore& store, double value, long startColumn, long startRow,
                                       long columns, long rows);

// Stores replacement in every cell of rows 1..rows of columns 1..columns
// that equals value; returns their number. The missing value matches the
// cells beyond a column's end too, which then grows down to row `rows`:
// that growth is reserved whole first, and when it is refused nothing is
// replaced, the store says why once and -1 is returned.
long ReplaceCellValues(ColumnStore& store, double value, double replacement, long columns, long rows);
