/*
 * Imports a file in two stages: a reader fills a separate result, and only a result marked ok
 * reaches ReplaceSheet, which clears the store and moves the columns in. Both imports refuse to
 * start while the store is busy. SPSS asks about a non-empty sheet after the read, QLT before it.
 * A path kept in askBeforeSaving_ links a QLT import to later calls of ConfirmSave.
 */
#include "sheet/SheetImports.h"

#include <cstdio>
#include <new>
#include <sys/stat.h>

#include "numeric/TOutput.h"
#include "numeric/text_functions.h"
#include "sheet/ImportedSheet.h"
#include "sheet/QltImport.h"
#include "sheet/SpssReader.h"
#include "sheet/column_store.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_title.h"
#include "numeric/text_encoding.h"
#include "sheet/utf8_text.h"

namespace {

SheetFileDialog MakeDialog(const char* title, const char* filter)
{
    SheetFileDialog d;
    d.title = title;
    d.filter = filter;
    d.defaultExtension = "dat";
    return d;
}

std::string ProgressText(const char* lead, const std::string& path)
{
    return Utf8Prefix(lead + FileTitleOf(path), 99);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

SheetImports::SheetImports(ColumnStore& store)
    : store_(store),
      spssDialog_(MakeDialog("Import SPSS SAV", "SPSS(*.sav)|*.sav|")),
      qltDialog_(MakeDialog("Import QLT Sheet", "QLT(*.csv)|*.csv|"))
{
}

void SheetImports::Warn(const std::string& text) const
{
    if (store_.Questions())
        store_.Questions()->Warn(text);
}

// Without clearWithoutAsking, a sheet with columns is given up only on a yes, and a missing
// questions object counts as no. UpdateNumColumns has to run before the test, which relies on a
// current column count.
bool SheetImports::MayReplaceSheet(int clearWithoutAsking)
{
    store_.Commit();
    store_.UpdateNumColumns();
    if (clearWithoutAsking || store_.NumColumns() == 0)
        return true;
    return store_.Questions() && store_.Questions()->AskYesNo("Work-sheet is not empty. Override?");
}

// Takes the values out of sheet by swapping, so the caller must not use its columns afterwards.
// Notify comes last, so that listeners find names, title, flags and row count already set.
void SheetImports::ReplaceSheet(ImportedSheet& sheet, const std::string& file, int untitled)
{
    store_.Clear();
    for (std::size_t k = 0; k < sheet.columns.size(); ++k) {
        const long column = static_cast<long>(k) + 1;
        store_.SetColumnName(column, sheet.columns[k].name);
        store_.ColumnArray(column).swap(sheet.columns[k].values);
    }
    store_.SetCurrentFile(file);
    store_.SetTitle(SheetTitleText(SheetTitleState::Loaded, file));
    store_.SetFileFlags(untitled, 0);
    const long rows = store_.GetNumRows();
    store_.SetRowCount(rows);
    // Two 64-bit numbers need at most 46 bytes here, ending zero included. 120 rows in 8 columns
    // give ": 120 - 8".
    char counts[64];
    std::snprintf(counts, sizeof counts, ": %ld - %ld", rows, store_.NumColumns());
    std::string status = " ";  // appended in place: GCC 12 warns wrongly on " " + a temporary
    status += FileTitleOf(file);
    status += counts;
    store_.Notify(SheetChange{SheetChangeKind::Loaded, 0, status});
}

int SheetImports::ImportSpssFile(const std::string& path)
{
    if (store_.IsBusy())
        return 0;
    ColumnStore::BusyScope busy(store_);
    // The file is read and checked before the user is asked to give up the
    // sheet: a file that is refused asks nothing.
    SpssImportResult result;
    // The scope lives only inside the try block, so it has ended before a warning or question
    // appears. After bad_alloc a fresh result drops what was read; it must start out not ok for
    // the message to be shown.
    try {
        ProgressScope scope(&progress, ProgressText("Loading SPSS SAV data from: ", path));
        result = ReadSpssFile(path, store_.CellsHeld());
    } catch (const std::bad_alloc&) {
        result = SpssImportResult();
        result.message = kNotEnoughMemory;
    }
    if (!result.ok) {
        Warn(result.message);
        return 0;
    }
    if (!MayReplaceSheet(0))
        return 0;
    // Untitled, so that Save asks for a name and never writes over the system file.
    ReplaceSheet(result.sheet, path, 1);
    // A path left by an earlier QLT import must not make a later Save ask.
    askBeforeSaving_.clear();
    if (report_) {
        // The texts come from the file: they must not act as HTML in the report.
        SendCtrlEnd(*report_);
        report_->AppendText(HtmlEscape(result.reportText));
    }
    return 1;
}

int SheetImports::ImportQltSheet(const std::string& path, int clearWithoutAsking)
{
    if (store_.IsBusy())
        return 0;
    ColumnStore::BusyScope busy(store_);
    // A yes clears nothing yet: if the read below fails, the sheet is still there.
    if (!MayReplaceSheet(clearWithoutAsking))
        return 0;
    QltImportResult result;
    try {
        ProgressScope scope(&progress, ProgressText("Loading QLT data from: ", path));
        result = ReadQltFile(
            path, [&scope](int percent) { scope.Update(static_cast<unsigned>(percent), 100); }, store_.CellsHeld());
    } catch (const std::bad_alloc&) {
        result = QltImportResult();
        result.messages = {kNotEnoughMemory};
    }
    if (!result.ok) {
        for (const auto& message : result.messages)
            Warn(message);
        return 0;
    }
    ReplaceSheet(result.sheet, result.outputPath, 0);
    askBeforeSaving_ = result.askBeforeFirstSave ? result.outputPath : std::string();
    return 1;
}

// dialog is one of the two members, so each import command remembers its own last chosen file.
std::optional<std::string> SheetImports::ChooseFile(SheetFileDialog& dialog)
{
    store_.Commit();
    auto path = store_.Questions() ? store_.Questions()->ChooseFile(dialog) : std::nullopt;
    if (path)
        dialog.initialFile = *path;  // offered again next time
    return path;
}

void SheetImports::CmImportSpss()
{
    if (const auto path = ChooseFile(spssDialog_))
        ImportSpssFile(*path);
}

void SheetImports::CmImportQlt()
{
    if (const auto path = ChooseFile(qltDialog_))
        ImportQltSheet(*path, 0);
}

bool SheetImports::ConfirmSave(const std::string& path)
{
    // Saving under another name, or where no file exists, drops the question until another QLT
    // import sets it: after "b.dat", a remembered "a.dat" is no longer asked about. A no keeps the
    // path, so the next Save to it asks again.
    if (askBeforeSaving_.empty() || path != askBeforeSaving_ || !FileExists(path)) {
        askBeforeSaving_.clear();
        return true;
    }
    if (!store_.Questions() || !store_.Questions()->AskYesNo("File already exists. Override?"))
        return false;
    askBeforeSaving_.clear();
    return true;
}
