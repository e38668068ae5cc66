#pragma once
// Writes the sheet, or its marked columns, as a work-sheet file: a names
// row, then one line per row, fields separated by TAB, numbers "%.9g" with
// a decimal comma, missing cells as empty fields, Windows-1252, CR LF.
// The text goes to a temporary file beside the target that replaces the
// target only when it is complete. Worker threads format blocks of rows
// where they and the blocks can be had; otherwise the rows not yet written
// go out one buffer at a time, so a save needs no more than that buffer
// beyond the sheet (std::bad_alloc only where even that cannot be had).

#include <string>

#include "platform/safe_file_replacement.h"

class ColumnStore;
class ProgressScope;

class WorkSheetWriter {
public:
    // True when the whole file was written and moved into place. Stop in a
    // stoppable progress ends the writing: false, and the target stays as it was.
    static bool Write(ColumnStore& store, const std::string& path, bool onlyMarked, ProgressScope* progress,
                      LinkAtName atLink = LinkAtName::WriteThrough);
};
