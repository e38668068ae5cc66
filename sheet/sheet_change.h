#pragma once
// What changed in the column store, sent to whoever shows it.

#include <string>

enum class SheetChangeKind {
    Data,         // cells of one or more columns changed; redraw the grid
    ColumnAdded,  // a series was stored as column `column`
    Cleared,      // the sheet was emptied; names and marks were reset
    Loaded,       // a work-sheet file was read; `text` holds the top-label summary
    Selection,    // case selection switched on or off
    Title,        // the frame title changed; `text` holds it
};

struct SheetChange {
    SheetChangeKind kind = SheetChangeKind::Data;
    long column = 0;  // 1-based, for ColumnAdded
    std::string text;
};
