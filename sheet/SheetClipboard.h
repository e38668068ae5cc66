#pragma once
// The sheet's exchange with other programs through the clipboard's plain
// text. Copy writes the whole sheet, or its marked columns, in the
// work-sheet file format (names row, TAB-separated fields, decimal comma)
// with LF line ends. Paste replaces the sheet by a table of numbers: cells
// separated by TAB, one line per row, no names row.

#include <cstdint>
#include <string_view>
#include <vector>

#include "numeric/series.h"
#include "sheet/sheet_progress.h"

class ColumnStore;
class WorkSheetFiles;

// Limits of a pasted table: cells of 135 characters or more are dropped,
// and so are cells beyond column 9,999 or row 999,999.
inline constexpr std::size_t kPasteCellChars = 135;
inline constexpr long kPasteColumns = 9999;
inline constexpr long kPasteRows = 999999;

// Column k holds the cells of column k + 1, missing where a row had none.
struct PastedTable {
    std::vector<Series> columns;
    bool fitsMemory = true;  // false: the cells would pass the memory budget; columns are empty
};

// Reads clipboard text into a table; CR is ignored, a comma reads as a
// decimal point. A cell is its leading number; "-", an empty cell and a
// cell without a number (unless it holds the digit 0) are missing, and so
// are infinite and NaN values. The progress moves with the characters read.
// cellsHeld are the cells the sheet holds meanwhile (see memory_budget.h).
PastedTable ReadPastedTable(std::string_view text, ProgressScope* progress, std::uint64_t cellsHeld = 0);

class SheetClipboard {
public:
    SheetClipboard(ColumnStore& store, WorkSheetFiles& files);

    // Puts the sheet (or its marked columns) on the clipboard by way of the
    // file "copy.txt" in the application-data folder, which is deleted
    // afterwards. A failed write is reported by the writer; 1 when the text
    // is on the clipboard.
    int Copy(int onlyMarked);

    // Replaces the sheet by the clipboard's table. Nothing happens when the
    // clipboard holds no text or the user declines to replace a non-empty
    // sheet. The new sheet is untitled and modified. 1 when pasted.
    int Paste();

    // Bound by the window to its progress dialog ("Loading from clipboard...").
    SheetProgress progress;

private:
    ColumnStore& store_;
    WorkSheetFiles& files_;
};
