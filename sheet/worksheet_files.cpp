#include "sheet/worksheet_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "sheet/column_store.h"
#include "sheet/memory_budget.h"
#include "platform/regular_file.h"
#include "sheet/sheet_title.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_parallelism.h"
#include "sheet/worksheet_reader.h"
#include "sheet/worksheet_writer.h"

namespace {

const char* const kFilter = "Work Sheet(*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|";

SheetFileDialog MakeDialog(const char* title, bool save)
{
    SheetFileDialog d;
    d.title = title;
    d.filter = kFilter;
    d.defaultExtension = "dat";
    d.save = save;
    return d;
}

std::string ProgressText(const char* format, const std::string& path)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, FileTitleOf(path));
    return Utf8Prefix(text, 99);
}

}  // namespace

WorkSheetFiles::WorkSheetFiles(ColumnStore& store)
    : store_(store),
      openDialog_(MakeDialog("Open Work Sheet", false)),
      appendDialog_(MakeDialog("Append Data", false)),
      saveDialog_(MakeDialog("Save Work Sheet", true))
{
}

void WorkSheetFiles::Warn(const std::string& text) const
{
    if (store_.Questions())
        store_.Questions()->Warn(text);
}

bool WorkSheetFiles::Ask(const std::string& text) const
{
    return store_.Questions() && store_.Questions()->AskYesNo(text);
}

bool WorkSheetFiles::ReadInto(const std::string& path, const OpenedRegularFile& file, long firstRow, long firstColumn,
                              const char* progressText, WorkSheetTable& table, bool emptyCellsMissing)
{
    // The progress dialog opens only for a file that can be read; the
    // reader reads the file so found, whatever its name leads to by then.
    WorkSheetReadStatus status;
    FileStamp stamp;
    if (!file.IsOpen() || !StampOf(file.Descriptor(), stamp))
        status = WorkSheetReadStatus::CannotOpen;
    else if (stamp.size == 0)
        status = WorkSheetReadStatus::Empty;
    else
        status = WorkSheetReadStatus::Ok;
    if (status == WorkSheetReadStatus::Ok) {
        try {
            ProgressScope scope(&progress, ProgressText(progressText, path));
            WorkSheetReader reader(firstRow, firstColumn, store_.CellsHeld());
            if (emptyCellsMissing)
                reader.SetEmptyCell(kMissingValue);
            status = reader.Read(file.Descriptor(), table, &scope);
        } catch (const std::bad_alloc&) {
            // The sheet is untouched until the whole file is in memory.
            table = WorkSheetTable();
            Warn(kNotEnoughMemory);
            return false;
        }
    }
    for (const auto& message : WorkSheetReader::Messages(status))
        Warn(message);
    return status == WorkSheetReadStatus::Ok;
}

bool WorkSheetFiles::TakesWhole(long firstRow, long column) const
{
    return firstRow == 0 && std::as_const(store_).ColumnArray(column).empty();
}

bool WorkSheetFiles::MakeRoomFor(const WorkSheetTable& table, long firstRow, long firstColumn)
{
    std::uint64_t grown = 0;
    std::uint64_t tableCells = 0;
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
        const Series& from = table.columns[j];
        tableCells += from.capacity();
        const long column = firstColumn + static_cast<long>(j) + 1;
        if (TakesWhole(firstRow, column))
            continue;
        // The column grows down to the file's last cell in it, every row
        // between its end and that cell padded with a missing one.
        std::size_t end = from.size();
        while (end > 0 && std::isnan(from[end - 1]))
            --end;
        if (end > 0)
            grown += store_.CellsToGrow(column, firstRow + static_cast<long>(end));
    }
    // The table is held until its cells are placed.
    return grown == 0 || store_.AskRoomFor(grown + tableCells);
}

bool WorkSheetFiles::Place(WorkSheetTable& table, long firstRow, long firstColumn, bool emptyCellsMissing)
{
    // An empty column takes the file's cells whole, its cells the file left
    // empty made missing on the worker threads, a block of rows at a time
    // (unless the read made them missing already: the sheet was cleared for
    // the table or held no cells, so every column is empty).
    std::vector<char> takesWhole(table.columns.size(), 0);
    constexpr std::size_t kBlockRows = 1 << 16;
    std::vector<std::pair<Series*, std::size_t>> blocks;
    // A column that holds cells gets the file's cells below or among them:
    // it grows down to the file's last cell in it.
    std::vector<std::pair<long, long>> filled;
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
        const long column = firstColumn + static_cast<long>(j) + 1;
        if (!TakesWhole(firstRow, column)) {
            const Series& from = table.columns[j];
            std::size_t end = from.size();
            while (end > 0 && std::isnan(from[end - 1]))
                --end;
            if (end > 0)
                filled.emplace_back(column, firstRow + static_cast<long>(end));
            continue;
        }
        takesWhole[j] = 1;
        for (std::size_t at = 0; !emptyCellsMissing && at < table.columns[j].size(); at += kBlockRows)
            blocks.emplace_back(&table.columns[j], at);
    }
    RunInChunks(
        blocks.size(), 1, 0,
        [&](int&, std::size_t begin, std::size_t end) {
            for (std::size_t b = begin; b < end; ++b) {
                Series& column = *blocks[b].first;
                const std::size_t last = std::min(column.size(), blocks[b].second + kBlockRows);
                for (std::size_t i = blocks[b].second; i < last; ++i)
                    column[i] = std::isnan(column[i]) ? kMissingValue : column[i];
            }
        },
        blocks.size() > 1, {}, WorkSheetBlocks());
    // The names and the columns taken whole can be taken back; the cells
    // set among those a column holds cannot, so every column they fill is
    // grown first and noted last, and the cells then take nothing more: no
    // column gets the file's rows unless all of them do.
    if (!filled.empty() && !store_.HoldRewrite(filled, 0))
        return false;
    for (std::size_t k = 0; k < table.names.size(); ++k)
        store_.SetColumnName(firstColumn + 1 + static_cast<long>(k), table.names[k]);
    for (std::size_t j = 0; j < table.columns.size(); ++j)
        if (takesWhole[j])
            store_.ColumnArray(firstColumn + static_cast<long>(j) + 1).swap(table.columns[j]);
    if (filled.empty())
        return true;
    if (!store_.PrepareRewrite(filled))
        return false;
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
        if (takesWhole[j])
            continue;
        const long column = firstColumn + static_cast<long>(j);  // 0-based
        const Series& from = table.columns[j];
        for (std::size_t i = from.size(); i-- > 0;)
            if (!std::isnan(from[i]))
                store_.SetCell(firstRow + static_cast<long>(i), column, from[i]);
    }
    return true;
}

void WorkSheetFiles::FinishLoad(const std::string& path)
{
    const long rows = store_.GetNumRows();
    store_.SetRowCount(rows);
    char counts[64];
    std::snprintf(counts, sizeof counts, ": %ld - %ld", rows, store_.NumColumns());
    SheetChange change{SheetChangeKind::Loaded, 0, " "};
    change.text.append(FileTitleOf(path)).append(counts);
    store_.Notify(change);
}

int WorkSheetFiles::LoadWorkSheet(const std::string& path, int clearWithoutAsking, int appendRows)
{
    if (store_.IsBusy())
        return 0;
    const OpenedRegularFile file(path);
    return LoadOpened(path, file, clearWithoutAsking, appendRows);
}

int WorkSheetFiles::LoadOpened(const std::string& path, const OpenedRegularFile& file, int clearWithoutAsking,
                               int appendRows)
{
    if (store_.IsBusy())
        return 0;
    ColumnStore::BusyScope busy(store_);
    store_.Commit();
    store_.UpdateNumColumns();
    long firstRow = 0;
    bool clearFirst = false;
    if (appendRows) {
        firstRow = store_.GetNumRows();
    } else if (clearWithoutAsking) {
        clearFirst = true;
    } else if (store_.NumColumns() > 0) {
        if (!Ask("Work-sheet is not empty. Override?"))
            return 0;
        clearFirst = true;
    }
    // Columns read into a sheet cleared for them, or into one that holds
    // no cells at all, replace its columns whole.
    const bool replacesColumns = clearFirst || (!appendRows && store_.CellsHeld() == 0);
    WorkSheetTable table;
    if (!ReadInto(path, file, firstRow, 0, "Loading data from: %s", table, replacesColumns))
        return 0;
    // A cleared sheet takes the table's columns whole.
    if (!clearFirst && !MakeRoomFor(table, firstRow, 0))
        return 0;
    if (clearFirst)
        store_.Clear();
    // A file whose cells could not be placed is not the sheet's file.
    if (!Place(table, firstRow, 0, replacesColumns))
        return 0;
    if (appendRows) {
        // Rows appended from a file make a sheet that no file holds yet.
        store_.SetTitle(SheetTitleText(SheetTitleState::NotSaved));
        store_.SetFileFlags(1, 1);
    } else {
        store_.SetCurrentFile(path, true);
        store_.SetTitle(SheetTitleText(SheetTitleState::Loaded, path));
        store_.SetFileFlags(0, 0);
    }
    FinishLoad(path);
    return 1;
}

int WorkSheetFiles::AppendWorkSheet(const std::string& path, int belowExistingRows)
{
    if (store_.IsBusy())
        return 0;
    ColumnStore::BusyScope busy(store_);
    store_.Commit();
    const long firstColumn = store_.GetNumColumns();
    const long firstRow = belowExistingRows ? store_.GetNumRows() : 0;
    const OpenedRegularFile file(path);
    WorkSheetTable table;
    if (!ReadInto(path, file, firstRow, firstColumn, "Append data from: %s", table) ||
        !MakeRoomFor(table, firstRow, firstColumn))
        return 0;
    if (!Place(table, firstRow, firstColumn))
        return 0;
    store_.SetTitle(SheetTitleText(SheetTitleState::NotSaved));
    store_.SetFileFlags(1, 1);
    FinishLoad(path);
    return 1;
}

int WorkSheetFiles::SaveWorkSheet(const std::string& path, int onlyMarked)
{
    if (store_.IsBusy())
        return 0;
    // A cell still being edited is a change of the sheet, taken back as any other.
    store_.Commit();
    bool written = false, outOfMemory = false;
    // The writer needs only a small buffer beyond the sheet; where even that
    // cannot be had, the file is left as it was.
    std::optional<ColumnStore::BusyScope> busy;
    try {
        busy.emplace(store_);
        ProgressScope scope(&progress, ProgressText("Saving %s", path));
        written = WorkSheetWriter::Write(store_, path, onlyMarked != 0, &scope);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (!written)
        Warn(outOfMemory ? "Not enough memory. Sorry. The file was not saved." : "File could not be saved. Sorry.");
    return written ? 1 : 0;
}

void WorkSheetFiles::ClearSheet() { store_.Clear(); }

void WorkSheetFiles::CmNewSheet()
{
    if (store_.GetNumColumns() > 0 && !Ask("Work sheet is not empty. Clearing?"))
        return;
    ClearSheet();
}

void WorkSheetFiles::CmOpenSheet()
{
    store_.Commit();
    const auto path = store_.Questions() ? store_.Questions()->ChooseFile(openDialog_) : std::nullopt;
    if (!path)
        return;
    openDialog_.initialFile = *path;
    LoadWorkSheet(*path, 0, 0);
}

void WorkSheetFiles::CmAddSheet()
{
    store_.Commit();
    const auto path = store_.Questions() ? store_.Questions()->ChooseFile(appendDialog_) : std::nullopt;
    if (!path)
        return;
    appendDialog_.initialFile = *path;
    // The sheet's own file stays what Reload reads; the sheet is untitled now.
    AppendWorkSheet(*path, 0);
}

void WorkSheetFiles::Reload()
{
    const std::string path = store_.CurrentFile();
    if (path.size() < 5) {
        Warn("No work sheet to reload: open one first. Sorry.");
        return;
    }
    if (!store_.CurrentFileIsWorkSheet()) {
        // Read as a work sheet, an imported system file would replace the
        // data with nonsense and become the file that Save writes over.
        Warn("Only a work-sheet file can be reloaded. Sorry.");
        return;
    }
    // Read is the file found here, also when its name leads elsewhere once
    // the question is answered.
    const OpenedRegularFile file(path);
    if (!file.IsOpen()) {
        Warn("File could not be opened. Sorry.");
        return;
    }
    if (store_.Modified() && !Ask("Work-sheet is not empty. Override?"))
        return;
    if (!LoadOpened(path, file, 1, 0))
        return;
    store_.SetTitle(SheetTitleText(SheetTitleState::Reload, path));
    store_.SetFileFlags(0, 0);
}

void WorkSheetFiles::CmSave()
{
    if (store_.Untitled()) {
        CmSaveAs();
        return;
    }
    store_.Commit();
    const std::string path = store_.CurrentFile();
    if (!SaveWorkSheet(path, 0))
        return;
    store_.SetCurrentFile(path, true);
    store_.SetTitle(SheetTitleText(SheetTitleState::Saved, path));
    store_.SetFileFlags(0, 0);
}

void WorkSheetFiles::CmSaveAs()
{
    store_.Commit();
    const auto path = store_.Questions() ? store_.Questions()->ChooseFile(saveDialog_) : std::nullopt;
    if (!path)
        return;
    saveDialog_.initialFile = *path;
    struct stat info;
    if (stat(path->c_str(), &info) == 0 && !Ask("File already exists. Override?"))
        return;
    if (!SaveWorkSheet(*path, 0))
        return;
    store_.SetCurrentFile(*path, true);
    store_.SetTitle(SheetTitleText(SheetTitleState::Saved, *path));
    store_.SetFileFlags(0, 0);
}
