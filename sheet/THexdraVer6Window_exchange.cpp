// The sheet's exchange commands: clipboard copy and paste, search, find
// next and replace, the SPSS and QLT imports, and Save with the imports'
// question before it replaces a file.

#include <optional>
#include <string>

#include "numeric/missing_value.h"
#include "numeric/setting_refusal.h"
#include "platform/command_failure.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "sheet/SheetSearch.h"
#include "sheet/SuchenErsetzen.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/marked_columns.h"
#include "sheet/sheet_host.h"

void THexdraVer6Window::BindExchange()
{
    imports_.progress = files_.progress;
    clipboard_.progress = files_.progress;

    using platform::BusyPolicy;
    auto& t = Responses();
    const auto refused = BusyPolicy::Refused;
    t.Command(CmCopySheetId, this, &THexdraVer6Window::CmCopySheet, refused);
    t.Command(CmCopyMarkedColumnsId, this, &THexdraVer6Window::CmCopyMarkedColumns, refused);
    t.Command(CmPasteId, this, &THexdraVer6Window::CmPaste, refused);
    t.Command(CmSearchId, this, &THexdraVer6Window::CmSearch, refused);
    t.Command(CmSearchNextId, this, &THexdraVer6Window::CmSearchNext, refused);
    t.Command(CmReplaceId, this, &THexdraVer6Window::CmReplace, refused);
    t.Command(CmImportSpssId, this, &THexdraVer6Window::CmImportSpss, refused);
    t.Command(CmImportQltId, this, &THexdraVer6Window::CmImportQlt, refused);
}

void THexdraVer6Window::CmSave()
{
    CommitEdit();
    // After a QLT import the file name came from the export: the first Save
    // asks before it replaces a file of that name.
    if (!store_.Untitled() && !imports_.ConfirmSave(store_.CurrentFile()))
        return;
    files_.CmSave();
}

// --- clipboard ------------------------------------------------------------------

void THexdraVer6Window::CmCopySheet()
{
    CommitEdit();
    // An empty sheet would leave an empty clipboard in place of what it held.
    if (store_.GetNumColumns() == 0)
        return SayRefusal(this, "No column to copy: the work sheet is empty. Sorry.");
    clipboard_.Copy(0);
}

void THexdraVer6Window::CmCopyMarkedColumns()
{
    // Nothing marked would leave an empty clipboard in place of what it held.
    if (NothingMarked(store_, this))
        return;
    CommitEdit();
    clipboard_.Copy(1);
}

void THexdraVer6Window::CmPaste()
{
    CommitEdit();
    clipboard_.Paste();
}

// --- search and replace -----------------------------------------------------------

bool THexdraVer6Window::AskSearch(int mode, std::string& searchText, std::string& replaceText)
{
    SuchenErsetzen dialog(this, mode, &searchText, &replaceText);
    return dialog.Execute() == platform::IDOK;
}

void THexdraVer6Window::ShowNothingFound()
{
    platform::MessageBox(this, "Nothing found!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

void THexdraVer6Window::CmSearch()
{
    CommitEdit();
    std::string searchText, replaceText;
    if (!AskSearch(SuchenErsetzen::kSearchOnly, searchText, replaceText) || searchText.empty()) {
        searchActive_ = 0;
        UpdateStatusLine();
        RefreshGrid();
        return;
    }
    const double value = SearchTextValue(searchText);
    std::optional<SheetCell> found;
    {
        ColumnStore::BusyScope busy(store_);
        const long columns = store_.GetNumColumns();
        found = FindCellValue(store_, value, 1, 1, columns, store_.GetNumRows());
    }
    if (found) {
        MoveCursorTo(found->row, found->column);
        searchActive_ = 1;
        lastSearchValue_ = value;
        return;
    }
    RefreshGrid();
    ShowNothingFound();
}

void THexdraVer6Window::CmSearchNext()
{
    CommitEdit();
    if (!searchActive_) {
        CmSearch();
        return;
    }
    std::optional<SheetCell> found;
    {
        ColumnStore::BusyScope busy(store_);
        const long columns = store_.GetNumColumns();
        found = FindCellValue(store_, lastSearchValue_, AbsoluteColumn(), AbsoluteRow() + 1, columns,
                              store_.GetNumRows());
    }
    if (found) {
        MoveCursorTo(found->row, found->column);
        return;
    }
    // The search stays active: the next F3 looks again from the cursor.
    ShowNothingFound();
    UpdateStatusLine();
    RefreshGrid();
}

void THexdraVer6Window::CmReplace()
{
    CommitEdit();
    std::string searchText, replaceText;
    if (AskSearch(SuchenErsetzen::kSearchAndReplace, searchText, replaceText) && !searchText.empty() &&
        !replaceText.empty()) {
        const double value = SearchTextValue(searchText);
        const double replacement = SearchTextValue(replaceText);
        long replaced;
        {
            ColumnStore::BusyScope busy(store_);
            const long columns = store_.GetNumColumns();
            replaced = ReplaceCellValues(store_, value, replacement, columns, store_.GetNumRows());
        }
        if (replaced > 0)
            store_.SetModified();
        searchActive_ = 1;
        lastSearchValue_ = value;
        // What is said and shown fails no replacement; a refused one has said why.
        platform::AfterTheLastChange([&] {
            if (replaced >= 0)
                platform::MessageBox(this, std::to_string(replaced) + " replacements.", "Info",
                                     platform::MB_OK | platform::MB_ICONWARNING);
            RefreshGrid();
        });
        return;
    } else {
        searchActive_ = 0;
        UpdateStatusLine();
    }
    RefreshGrid();
}

// --- imports ----------------------------------------------------------------------

void THexdraVer6Window::CmImportSpss()
{
    // The report buffer may come later than the sheet: ask for it each time.
    imports_.SetReport(host_ ? host_->SheetReport() : nullptr);
    imports_.CmImportSpss();
}

void THexdraVer6Window::CmImportQlt() { imports_.CmImportQlt(); }

int THexdraVer6Window::ImportSpssFile(const std::string& path)
{
    imports_.SetReport(host_ ? host_->SheetReport() : nullptr);
    return imports_.ImportSpssFile(path);
}

int THexdraVer6Window::ImportQltSheet(const std::string& path, int clearWithoutAsking)
{
    return imports_.ImportQltSheet(path, clearWithoutAsking);
}
