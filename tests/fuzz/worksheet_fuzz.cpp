// Work-sheet files: whatever loads holds storable cells within the sheet's
// limits, and saves as a file that loads again with the same shape.

#include <cmath>

#include "fuzz_support.h"
#include "numeric/missing_value.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"
#include "sheet/worksheet_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ColumnStore store;
    static WorkSheetFiles files(store);
    const std::string path = fuzz::WriteScratchFile("input.dat", data, size);
    if (!files.LoadWorkSheet(path, 1, 0))
        return 0;
    const long columns = store.GetNumColumns();
    const long rows = store.GetNumRows();
    fuzz::Require(columns <= kStoreColumns && rows <= kMaxRows, "the sheet's limits hold");
    for (long c = 1; c <= columns; ++c)
        for (double v : store.ColumnArray(c))
            fuzz::Require(std::isfinite(v), "every cell is a number or missing");

    const std::string saved = fuzz::ScratchFolder() + "saved.dat";
    fuzz::Require(files.SaveWorkSheet(saved, 0) == 1, "a loaded sheet saves");
    // Cleared first: a sheet and a file that each fit the memory budget may not fit it together.
    files.ClearSheet();
    fuzz::Require(files.LoadWorkSheet(saved, 1, 0) == 1, "a saved sheet loads");
    fuzz::Require(store.GetNumColumns() == columns && store.GetNumRows() == rows, "reloading keeps the shape");

    // Appending the file right of the columns and below the rows.
    files.AppendWorkSheet(path, 1);
    return 0;
}
