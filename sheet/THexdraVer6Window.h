#pragma once
// The work-sheet window: a band of 15 rows by up to 20 columns of the
// column store, with a header button above each grid column, a row button
// beside each grid row, a cell editor over the cursor cell, a horizontal
// scroll bar, a top label and a status label. It binds the store's hooks
// (commit, wait cursor, questions, changes), answers the file commands,
// the cursor commands, the header clicks and the header menu's rename,
// delete and calculation commands, and the exchange commands (clipboard,
// search and replace, SPSS and QLT imports) while the focus lies in it.

#include <array>
#include <memory>
#include <string>

#include "platform/window.h"
#include "sheet/SheetClipboard.h"
#include "sheet/SheetImports.h"
#include "sheet/column_store.h"
#include "sheet/sheet_questions.h"
#include "sheet/worksheet_files.h"

namespace platform {
class BusyGuard;
class Button;
class ScrollBar;
class WaitCursor;
}
class SheetHost;
class KernelProgress;
class TFort;
class TItemButton;
class TPlanEdit;
class TTalmoStatic;
class TTalmoStaticL;

class THexdraVer6Window : public platform::Window {
public:
    static constexpr int kGridRows = 15;
    static constexpr int kGridColumns = 20;

    // Sheet commands.
    enum : int {
        CmMoveRightId = 101, CmMoveLeftId = 102, CmMoveUpId = 103, CmMoveDownId = 104, CmFirstColumnId = 105,
        CmLastColumnId = 106, CmLastCellId = 109, CmFirstCellId = 110, CmColumnButtonId = 111,
        CmPageDownId = 112, CmPageUpId = 113, CmLastRowId = 114, CmFirstRowId = 115,
        CmClearWorkVectorsId = 23510,
        CmPasteId = 107, CmSearchId = 404, CmReplaceId = 405, CmSearchNextId = 7657,
        CmCopySheetId = 11360, CmCopyMarkedColumnsId = 11361, CmImportSpssId = 40000, CmImportQltId = 11435,
    };
    // Control ids.
    enum : int {
        kTopLabelId = 113, kStatusLabelId = 114, kHorizontalBarId = 111, kEditorId = 999, kCellId = 300,
        kFirstColumnButtonId = 116, kFirstRowButtonId = 201,
    };

    THexdraVer6Window(platform::Window* parent, SheetHost* host, ColumnStore& store = SheetColumnStore());
    ~THexdraVer6Window() override;

    void SetupWindow() override;
    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;

    ColumnStore& Store() { return store_; }
    WorkSheetFiles& Files() { return files_; }

    // --- grid
    void CommitEdit();
    // What the grid and the status line show: never fails, memory that runs
    // out for a redraw waits for the next one.
    void RefreshGrid();
    void UpdateStatusLine();
    void CellText(int gridRow, int gridColumn);
    // Writes the cell with 0 to 9 decimals into text (see FixedDecimalsText).
    void GetCellText(long column, long row, std::string& text, int decimals, int commit);
    void MoveCursorTo(long row, long column);
    void FocusEditor();

    // --- cursor commands
    void CmMoveRight();
    void CmMoveLeft();
    void CmMoveUp();
    void CmMoveDown();
    void CmFirstColumn();
    void CmLastColumn();
    void CmLastCell();
    void CmFirstCell();
    void CmPageDown();
    void CmPageUp();
    void CmLastRow();
    void CmFirstRow();

    // --- messages
    void EvSize(int sizeType, platform::Size size);
    void EvHScroll(int scrollCode, int thumbPos);
    void EvVScroll(int scrollCode, int thumbPos);
    void EvLButtonDown(unsigned modKeys, platform::Point point);

    // --- file commands and options (see WorkSheetFiles)
    int LoadWorkSheet(const std::string& path, int clearWithoutAsking, int appendRows);
    void SetNewColumnMode(int moveCursorToNewColumn, int resultsToNewColumn);
    void SetSelectionActive(int flag) { store_.SetSelectionActive(flag); }

    // --- header clicks, rename and delete
    void CmColumnButton();
    void CmRename();
    void CmDeleteColumns();
    void CmDeleteColumnsLeft();
    void CmDeleteColumnsRight();
    void ClearColumnMarks();

    // --- column calculations of the header menu
    void ApplyTransform(int code);
    void CmCounting();
    void CmInterpolation();
    void AddPredictionColumn(const double* regression, long conditionColumn, double conditionValue);
    void AddDifferenceColumn(long columnA, long columnB);

    // --- exchange: clipboard, search and replace, imports
    void CmSave();
    void CmCopySheet();
    void CmCopyMarkedColumns();
    void CmPaste();
    void CmSearch();
    void CmSearchNext();
    void CmReplace();
    void CmImportSpss();
    void CmImportQlt();
    // 1 when the file replaced the sheet (see SheetImports).
    int ImportSpssFile(const std::string& path);
    int ImportQltSheet(const std::string& path, int clearWithoutAsking);
    SheetImports& Imports() { return imports_; }
    int SearchActive() const { return searchActive_; }
    double LastSearchValue() const { return lastSearchValue_; }

    // --- state, for the main window and tests
    long CursorRow() const { return cursorRow_; }
    long CursorColumn() const { return cursorColumn_; }
    long RowOffset() const { return rowOffset_; }
    long ColumnOffset() const { return columnOffset_; }
    long VisibleColumns() const { return visibleColumns_; }
    long LastMarkedColumn() const { return lastMarkedColumn_; }
    long AbsoluteRow() const { return rowOffset_ + cursorRow_; }
    long AbsoluteColumn() const { return columnOffset_ + cursorColumn_; }
    TPlanEdit& Editor() { return *editor_; }
    TItemButton& ColumnButton(int gridColumn) { return *columnButtons_[gridColumn - 1]; }
    TItemButton& RowButton(int gridRow) { return *rowButtons_[gridRow - 1]; }
    TTalmoStatic& Cell(int gridRow, int gridColumn) { return *cells_[gridRow - 1][gridColumn - 1]; }
    TTalmoStaticL& TopLabel() { return *topLabel_; }
    TTalmoStaticL& StatusLabel() { return *statusLabel_; }
    platform::ScrollBar& HorizontalBar() { return *hscroll_; }

private:
    void ShowStatusLine();
    void BindStore();
    void OnStoreChange(const SheetChange& change);
    void BuildResponseTable();
    // Handlers of the exchange commands; the imports and the clipboard show
    // the file commands' progress dialog.
    void BindExchange();
    // Runs the search dialog in mode; false when it was cancelled.
    bool AskSearch(int mode, std::string& searchText, std::string& replaceText);
    void ShowNothingFound();
    // Grid columns the redraws cover: the partly visible one too.
    int ShownColumns() const;
    void RedrawCells(int columns);
    void RedrawColumnButtons(int columns);
    void RedrawRowButtons();
    void SetScrollRanges();
    // Both bars follow the absolute cursor cell.
    void SetScrollPositions();
    void ShowColumnAdded(long column);
    void ResetView();
    void ApplyLastRowRule(long column);
    void ShowColumnMove();
    void ShowRowMove();
    // One column deleted by the header commands, names and buttons following.
    void DeleteOneColumn(long column);
    void FinishDeletes(int position);
    // The source values of a calculation (selected rows under a selection).
    void GatherColumn(Series& out, long column);
    long StoreResult(const Series& values, const std::string& name, long sourceColumn);
    void AfterCalculations();

    ColumnStore& store_;
    WorkSheetFiles files_;
    SheetImports imports_;
    SheetClipboard clipboard_;
    SheetHost* host_;
    SheetQuestions questions_;
    int storeToken_ = 0;
    // While a store operation pumps: the wait cursor, and commands that
    // change the store stay refused.
    std::unique_ptr<platform::WaitCursor> waitCursor_;
    std::unique_ptr<platform::BusyGuard> busyGuard_;
    std::unique_ptr<TFort> progressDialog_;  // open while a file loads or saves
    std::unique_ptr<KernelProgress> stoppableProgress_;  // the same with Stop (the clipboard copy)

    long visibleColumns_ = kGridColumns;
    long cursorColumn_ = 1;
    long cursorRow_ = 1;
    long columnOffset_ = 0;
    long rowOffset_ = 0;
    long lastMarkedColumn_ = 0;

    // The last search: F3 goes on from the cursor while it is active.
    int searchActive_ = 0;
    double lastSearchValue_ = 0;

    TPlanEdit* editor_ = nullptr;
    std::array<TItemButton*, kGridRows> rowButtons_{};
    std::array<TItemButton*, kGridColumns> columnButtons_{};
    std::array<platform::Button*, 6> sheetButtons_{};
    std::array<std::array<TTalmoStatic*, kGridColumns>, kGridRows> cells_{};
    TTalmoStaticL* topLabel_ = nullptr;
    TTalmoStaticL* statusLabel_ = nullptr;
    platform::ScrollBar* hscroll_ = nullptr;

    // Work series of the calculations.
    Series work_;
    Series abscissas_;
    Series interpolated_;
};
