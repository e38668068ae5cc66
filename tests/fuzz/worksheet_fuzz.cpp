// Work-sheet files: whatever loads holds storable cells within the sheet's
// limits, also when appended to itself; loads alike in one pass and in
// pieces, and saves as a file that loads again with the same shape. A file
// that changes while it is read is read as it now is or refused; a FIFO,
// socket or device is refused at once. Everything runs on this thread.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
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

// One thread: the reader, the sheet and the writer give the same cells
// and bytes for every setting, and an input starts no worker.
WorkSheetParallelism OnThisThread()
{
    WorkSheetParallelism setting;
    setting.blocks = 1;
    return setting;
}

const bool kOnThisThread = (SetWorkSheetParallelismForTesting(OnThisThread()), true);
// Thousands of columns, names rows and far rows past the memory budget fit
// in 16 KB; the limit of 10,000 columns is met by the corpus replay, as the
// inputs that reach it cost several times as much here.
const bool kShortInputs = fuzz::SetLongestFuzzInput(16384);

// The one-pass reader calls the hook after each of its reads.
void InstallOnePassHook(std::function<void(bool)> hook)
{
    WorkSheetParallelism onePass = OnThisThread();
    onePass.afterOnePassRead = std::move(hook);
    SetWorkSheetParallelismForTesting(onePass);
}

ColumnStore& Store()
{
    static ColumnStore store;
    return store;
}

WorkSheetFiles& Files()
{
    static WorkSheetFiles files(Store());
    return files;
}

// Loads the file into a sheet cleared first: the cells the last input left
// would count against the memory budget while the file is read.
bool LoadIntoEmptySheet(const std::string& path)
{
    Files().ClearSheet();
    return Files().LoadWorkSheet(path, 1, 0) == 1;
}

void RequireWithinLimits()
{
    ColumnStore& store = Store();
    fuzz::Require(store.GetNumColumns() <= kStoreColumns && store.GetNumRows() <= kMaxRows, "the sheet's limits hold");
    for (long c = 1; c <= store.GetNumColumns(); ++c)
        for (double v : std::as_const(store).ColumnArray(c))
            fuzz::Require(std::isfinite(v), "every cell is a number or missing");
}

// What loads fits the sheet and saves as a file that loads again with the same shape.
void CheckLoadAndSave(const std::string& path)
{
    if (!LoadIntoEmptySheet(path))
        return;
    RequireWithinLimits();
    ColumnStore& store = Store();
    const long columns = store.GetNumColumns();
    const long rows = store.GetNumRows();
    const std::string saved = fuzz::ScratchFolder() + "saved.dat";
    fuzz::Require(Files().SaveWorkSheet(saved, 0) == 1, "a loaded sheet saves");
    // Cleared first: a sheet and a file that each fit the memory budget may not fit it together.
    fuzz::Require(LoadIntoEmptySheet(saved), "a saved sheet loads");
    fuzz::Require(store.GetNumColumns() == columns && store.GetNumRows() == rows, "reloading keeps the shape");
}

// The file appended right of its own columns, and below its rows, still
// fits the sheet. Below the rows every column grows once, and each growth
// weighs the cells of every column against the memory budget: a file of
// thousands of columns takes seconds here, so a wide one goes beside the
// columns only.
void CheckAppend(const std::string& path)
{
    constexpr long kMostColumnsBelow = 64;
    if (!LoadIntoEmptySheet(path))
        return;
    Files().AppendWorkSheet(path, Store().GetNumColumns() <= kMostColumnsBelow ? 1 : 0);
    RequireWithinLimits();
}

// Cut into pieces (read 61 bytes at a time, so reads end anywhere), the file gives the same
// answer and the same cells as in one pass.
void CheckPieces(const std::string& path)
{
    ColumnStore& store = Store();
    const bool loaded = LoadIntoEmptySheet(path);
    std::vector<Series> cells;
    std::vector<std::string> names;
    for (long c = 1; loaded && c <= store.GetNumColumns(); ++c) {
        cells.push_back(store.ColumnArray(c));
        names.push_back(store.GetColumnName(c));
    }
    WorkSheetParallelism pieces = OnThisThread();
    pieces.blocks = 3;
    pieces.threadedFromBytes = 0;
    pieces.readBytes = 61;
    pieces.piecesOnCallingThread = true;
    SetWorkSheetParallelismForTesting(pieces);
    const bool loadedInPieces = LoadIntoEmptySheet(path);
    SetWorkSheetParallelismForTesting(OnThisThread());
    fuzz::Require(loadedInPieces == loaded, "pieces load what one pass loads");
    if (!loaded)
        return;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kOnThisThread;
    (void)kShortInputs;
    std::vector<fuzz::Check> checks = fuzz::ChangingFileChecks(
        "input.dat", data, size,
        {[](const std::string& path) {
             WorkSheetTable table;
             const WorkSheetReadStatus status = WorkSheetReader(0, 0).Read(path, table, nullptr);
             return Outcome(status, table);
         },
         [](const std::string&) { return Outcome(WorkSheetReadStatus::CannotOpen, WorkSheetTable()); },
         Outcome(WorkSheetReadStatus::ChangedWhileRead, WorkSheetTable()), InstallOnePassHook});
    const std::string path = fuzz::ScratchFolder() + "input.dat";
    for (void (*check)(const std::string&) : {CheckLoadAndSave, CheckAppend, CheckPieces})
        checks.push_back([=] {
            fuzz::WriteScratchFile("input.dat", data, size);
            check(path);
            // Nothing of the input stays held (the fuzzer looks for leaks where an input keeps memory).
            Files().ClearSheet();
        });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
