// Work-sheet files: whatever loads holds storable cells within the sheet's
// limits, loads alike in one pass and in pieces, and saves as a file that
// loads again with the same shape. A file that changes while it is read is
// read as it now is or refused; a FIFO, socket or device is refused at once.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "numeric/missing_value.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"
#include "sheet/worksheet_files.h"
#include "sheet/worksheet_parallelism.h"
#include "sheet/worksheet_reader.h"

namespace {

std::string Outcome(WorkSheetReadStatus status, const WorkSheetTable& table)
{
    std::string text = std::to_string(static_cast<int>(status));
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        text += "|" + (c < table.names.size() ? table.names[c] : std::string()) + ":" +
                fuzz::ValuesText(table.columns[c]);
    return text;
}

// The one-pass reader calls the hook after each of its reads.
void InstallOnePassHook(std::function<void(bool)> hook)
{
    WorkSheetParallelism onePass;
    onePass.blocks = 1;
    onePass.afterOnePassRead = std::move(hook);
    // Without a hook the reader works as it does in the program.
    SetWorkSheetParallelismForTesting(onePass.afterOnePassRead ? onePass : WorkSheetParallelism());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::CheckChangingAndSpecialFiles(
        "changing.dat", data, size,
        {[](const std::string& path) {
             WorkSheetTable table;
             const WorkSheetReadStatus status = WorkSheetReader(0, 0).Read(path, table, nullptr);
             return Outcome(status, table);
         },
         [](const std::string&) { return Outcome(WorkSheetReadStatus::CannotOpen, WorkSheetTable()); },
         Outcome(WorkSheetReadStatus::ChangedWhileRead, WorkSheetTable()), InstallOnePassHook});
    static ColumnStore store;
    static WorkSheetFiles files(store);
    const std::string path = fuzz::WriteScratchFile("input.dat", data, size);
    // Both loads below meet an empty sheet: the cells the last input left
    // count against the memory budget while a file is read.
    files.ClearSheet();
    const int loaded = files.LoadWorkSheet(path, 1, 0);
    // Cut into pieces for worker threads (read a few bytes at a time), the
    // file gives the same answer and the same cells.
    std::vector<Series> cells;
    std::vector<std::string> names;
    for (long c = 1; loaded && c <= store.GetNumColumns(); ++c) {
        cells.push_back(store.ColumnArray(c));
        names.push_back(store.GetColumnName(c));
    }
    files.ClearSheet();
    WorkSheetParallelism pieces;
    pieces.blocks = 3;
    pieces.threadedFromBytes = 0;
    pieces.readBytes = 7;
    SetWorkSheetParallelismForTesting(pieces);
    const int loadedInPieces = files.LoadWorkSheet(path, 1, 0);
    SetWorkSheetParallelismForTesting(WorkSheetParallelism());
    fuzz::Require(loadedInPieces == loaded, "pieces load what one pass loads");
    if (!loaded)
        return 0;
    fuzz::Require(store.GetNumColumns() == static_cast<long>(cells.size()), "pieces give the same columns");
    for (long c = 1; c <= store.GetNumColumns(); ++c) {
        const Series& column = store.ColumnArray(c);
        // Compared bit for bit; an empty column may have no storage at all.
        fuzz::Require(column.size() == cells[c - 1].size() &&
                          (column.empty() ||
                           std::memcmp(column.data(), cells[c - 1].data(), column.size() * sizeof(double)) == 0),
                      "pieces give the same cells");
        fuzz::Require(names[c - 1] == store.GetColumnName(c), "pieces give the same names");
    }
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
