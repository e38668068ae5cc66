/*
 * Shows a movable part of the column store as a fixed grid of labels, with one editor laid over
 * the cursor's cell. A cell's place in the sheet is the cursor's place in the grid plus the view's
 * offset. Typed text lives only in the editor until CommitEdit writes it to the store, so handlers
 * commit first, then move the cursor, then redraw. Changes made elsewhere come back through the
 * store's subscription and redraw the grid from there.
 */
#include "sheet/THexdraVer6Window.h"

#include <algorithm>
#include <cmath>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/text_functions.h"
#include "platform/command_failure.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/draw/device_context.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/scroll_bar.h"
#include "platform/wait_cursor.h"
#include "sheet/TItemButton.h"
#include "sheet/TPlanEdit.h"
#include "sheet/TTalmoStatic.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_host.h"
#include "sheet/sheet_number_text.h"
#include "sheet/sheet_toolkit_binding.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_number.h"

namespace {

using platform::Color;

const Color kSheetBackground{212, 208, 200};
const Color kFrameGrey{128, 128, 128};
const Color kWhite{255, 255, 255};

constexpr long kMaxGridRow = kMaxRows;           // the cursor stops at row 1,000,000
constexpr long kMaxGridColumn = kStoreColumns;   // and at column 10,000
// Limits both what CommitEdit takes from the editor and what is selected for overtyping.
constexpr int kMaxEditChars = 14;

// Shows absolute place `target` (1-based; 0 counts as 1): within the
// first gridSize places directly, further out at the grid's last place.
void PlaceInGrid(long target, long gridSize, long& cursor, long& offset)
{
    // From 1 upwards, cursor plus offset equals target. In a grid of 20, target 5 gives cursor 5
    // and offset 0, while target 30 gives cursor 20 and offset 10.
    if (target <= gridSize) {
        cursor = std::max(1L, target);
        offset = 0;
    } else {
        cursor = gridSize;
        offset = target - gridSize;
    }
}

int Round(double x) { return static_cast<int>(std::lround(x)); }

// x of grid column c's header button and editor; x of its cell.
int ButtonX(long c) { return Round(129.0 * double(c) - 51.6); }
// One pixel to the right of the button: column 1 has its button at 77 and its cell at 78, column 2
// at 206 and 207.
int CellX(long c) { return Round(129.0 * double(c) - 50.6); }

}  // namespace

THexdraVer6Window::THexdraVer6Window(platform::Window* parent, SheetHost* host, ColumnStore& store)
    : platform::Window(parent), store_(store), files_(store), imports_(store), clipboard_(store, files_), host_(host)
{
    SetBkgndColor(kSheetBackground);

    topLabel_ = new TTalmoStaticL(this, kTopLabelId, "1/1", 77, 2, 516, 23);
    const struct {
        int id;
        const char* text;
    } buttons[6] = {{400, "Clear"}, {401, "Open"}, {403, "Reload"}, {402, "Save"}, {404, "Search"}, {405, "Replace"}};
    // Placed left to right in id order: Clear, Open, Save, Reload, Search, Replace.
    for (int i = 0; i < 6; ++i) {
        // The place follows from the id, not from the position in the array: Reload is third in
        // the array, but its id 403 puts it at 980, to the right of Save at 851.
        const int x = 593 + 129 * (buttons[i].id - 400);
        sheetButtons_[i] = new platform::Button(this, buttons[i].id, buttons[i].text, x, 1, 129, 25);
    }
    for (int c = 1; c <= kGridColumns; ++c)
        columnButtons_[c - 1] = new TItemButton(this, kFirstColumnButtonId + c - 1, store_.GetColumnName(c),
                                                ButtonX(c), 26, 129, 26, 0);
    for (int r = 1; r <= kGridRows; ++r)
        rowButtons_[r - 1] = new TItemButton(this, kFirstRowButtonId + r - 1, std::to_string(r), 1, 52 + 26 * (r - 1),
                                             76, 26, 0);
    // All the cells share one id, so a single one can be reached only through cells_.
    for (int r = 1; r <= kGridRows; ++r)
        for (int c = 1; c <= kGridColumns; ++c)
            cells_[r - 1][c - 1] = new TTalmoStatic(this, kCellId, "-", CellX(c), 53 + 26 * (r - 1), 125, 23);
    editor_ = new TPlanEdit(this, kEditorId, "-", 78, 53, 125, 23);
    hscroll_ = new platform::ScrollBar(this, kHorizontalBarId, 77, 442, 2529, 23, true);
    statusLabel_ = new TTalmoStaticL(this, kStatusLabelId, " Status", 1, 442, 75, 23);

    // The sheet's font: Arial, 14 pixels.
    for (platform::Window* w : Children())
        if (w != hscroll_)
            w->SetFont("Arial", 14);

    // Bound after the children exist, because the hooks and handlers set up here work on them.
    BindStore();
    BuildResponseTable();
    BindExchange();
}

// The store is only referenced and may outlive the window, so each hook that captured `this` is
// taken back here. The progress windows go first, as they were created with this window as parent.
THexdraVer6Window::~THexdraVer6Window()
{
    progressDialog_.reset();
    stoppableProgress_.reset();
    store_.Unsubscribe(storeToken_);
    store_.SetCommitHook(nullptr);
    store_.SetBusyHook(nullptr);
    platform::SetCommandKeeper(nullptr);
    // Another owner may have set its own questions in the meantime; those must stay.
    if (store_.Questions() == &questions_)
        store_.SetQuestions(nullptr);
}

void THexdraVer6Window::BindStore()
{
    questions_ = ToolkitSheetQuestions(this);
    store_.SetQuestions(&questions_);
    // Lets the store have text that is still in the editor written to its cell when it needs the
    // sheet complete.
    store_.SetCommitHook([this] { CommitEdit(); });
    // Every command keeps the sheet as it found it, to be taken back should
    // its memory run out.
    platform::SetCommandKeeper(&store_.Keeper());
    // The calls are not counted: a second `true` replaces both objects, and the first `false`
    // releases them.
    store_.SetBusyHook([this](bool busy) {
        if (busy) {
            waitCursor_ = std::make_unique<platform::WaitCursor>();
            busyGuard_ = std::make_unique<platform::BusyGuard>();
        } else {
            busyGuard_.reset();
            waitCursor_.reset();
        }
    });
    files_.progress.open = [this](const std::string& message) {
        progressDialog_ = std::make_unique<TFort>(message, this);
        progressDialog_->Create();
        progressDialog_->ShowWindow(platform::SW_SHOW);
    };
    // Either kind of progress window may be open, so the position goes to whichever exists.
    files_.progress.setPosition = [this](int percent) {
        if (progressDialog_)
            progressDialog_->SetPosition(percent);
        if (stoppableProgress_)
            stoppableProgress_->SetPosition(percent);
    };
    // Closes both kinds, and does no harm when neither is open.
    files_.progress.close = [this] {
        progressDialog_.reset();
        stoppableProgress_.reset();
    };
    files_.progress.openStoppable = [this](const std::string& message) {
        stoppableProgress_ = std::make_unique<KernelProgress>(this, message, KernelProgress::Buttons::kStop);
    };
    // The program's stop state too: closing the program ends a load that has not shown its progress yet.
    files_.progress.stopPressed = [this] { return StopRequested() || (stoppableProgress_ && stoppableProgress_->StopPressed()); };
    // The token is kept for the destructor, which needs it to unsubscribe.
    storeToken_ = store_.Subscribe([this](const SheetChange& change) { OnStoreChange(change); });
}

void THexdraVer6Window::BuildResponseTable()
{
    using platform::BusyPolicy;
    auto& t = Responses();
    // Given to the commands that load, save or change the sheet. The cursor commands are
    // registered without it.
    const auto refused = BusyPolicy::Refused;
    t.OnSize([this](int type, platform::Size size) { EvSize(type, size); });
    // Some actions have two ids with one effect: 11238 and 401 open a sheet, 402 and 11241 save
    // it, 400 and 108 start a new one.
    t.Command(11238, [this] { files_.CmOpenSheet(); }, refused);
    t.Command(401, [this] { files_.CmOpenSheet(); }, refused);
    t.Command(403, [this] { files_.Reload(); }, refused);
    t.Command(11279, [this] { files_.CmAddSheet(); }, refused);
    t.Command(402, this, &THexdraVer6Window::CmSave, refused);
    t.Command(11241, this, &THexdraVer6Window::CmSave, refused);
    t.Command(11278, [this] { files_.CmSaveAs(); }, refused);
    t.Command(400, [this] { files_.CmNewSheet(); }, refused);
    t.Command(108, [this] { files_.CmNewSheet(); }, refused);

    t.Command(CmMoveRightId, this, &THexdraVer6Window::CmMoveRight);
    t.Command(CmMoveLeftId, this, &THexdraVer6Window::CmMoveLeft);
    t.Command(CmMoveUpId, this, &THexdraVer6Window::CmMoveUp);
    t.Command(CmMoveDownId, this, &THexdraVer6Window::CmMoveDown);
    t.Command(CmFirstColumnId, this, &THexdraVer6Window::CmFirstColumn);
    t.Command(CmLastColumnId, this, &THexdraVer6Window::CmLastColumn);
    t.Command(CmLastCellId, this, &THexdraVer6Window::CmLastCell);
    t.Command(CmFirstCellId, this, &THexdraVer6Window::CmFirstCell);
    t.Command(CmPageDownId, this, &THexdraVer6Window::CmPageDown);
    t.Command(CmPageUpId, this, &THexdraVer6Window::CmPageUp);
    t.Command(CmLastRowId, this, &THexdraVer6Window::CmLastRow);
    t.Command(CmFirstRowId, this, &THexdraVer6Window::CmFirstRow);

    t.Command(CmColumnButtonId, this, &THexdraVer6Window::CmColumnButton);
    t.Command(11394, this, &THexdraVer6Window::CmRename, refused);
    t.Command(11395, this, &THexdraVer6Window::CmDeleteColumns, refused);
    t.Command(11175, this, &THexdraVer6Window::CmDeleteColumnsLeft, refused);
    t.Command(11173, this, &THexdraVer6Window::CmDeleteColumnsRight, refused);

    const struct {
        int id;
        int code;
    } transforms[] = {{11376, 1}, {11377, 2}, {11378, 3}, {11465, 4}, {11379, 5},  {11380, 6},
                      {11381, 7}, {11359, 8}, {11177, 9}, {11172, 10}, {11372, 11}, {11375, 12}};
    // The code is captured by value because the table is local and gone by the time a command
    // arrives.
    for (const auto& tr : transforms)
        t.Command(tr.id, [this, code = tr.code] { ApplyTransform(code); }, refused);
    t.Command(11382, this, &THexdraVer6Window::CmCounting, refused);
    t.Command(11383, this, &THexdraVer6Window::CmInterpolation, refused);

    t.OnHScroll([this](int code, int pos, platform::Window*) { EvHScroll(code, pos); });
    t.OnVScroll([this](int code, int pos, platform::Window*) { EvVScroll(code, pos); });
    // Returning true means that `colors` was filled in; for other control types it is left
    // untouched.
    t.OnCtlColor([](platform::ControlColors& colors, platform::Window*, int type) {
        switch (type) {
        case platform::CTLCOLOR_EDIT:
            colors.setText = true;
            colors.text = Color{255, 0, 0};
            colors.setBrush = true;
            colors.brush = kWhite;
            return true;
        case platform::CTLCOLOR_BTN:
            colors.transparentText = true;
            colors.setBrush = true;
            colors.brush = Color{250, 250, 100};
            return true;
        case platform::CTLCOLOR_STATIC:
            colors.setText = true;
            colors.text = Color{0, 0, 255};
            colors.transparentText = true;
            colors.setBrush = true;
            colors.brush = Color{250, 250, 200};
            return true;
        default:
            return false;
        }
    });
    t.OnMouse(platform::MouseMessage::LButtonDown,
              [this](unsigned keys, platform::Point p) { EvLButtonDown(keys, p); });
}

void THexdraVer6Window::SetupWindow()
{
    platform::Window::SetupWindow();
    // A cell typed into while an analysis runs would change the data under it.
    editor_->SetReadOnlyWhileBusy();
    editor_->SetFocus();
    // The starting range. SetScrollRanges replaces it only for sheets of more than 100 columns.
    hscroll_->SetRange(1, 100);
    files_.ClearSheet();
}

// --- store changes -----------------------------------------------------------

void THexdraVer6Window::OnStoreChange(const SheetChange& change)
{
    // The store can report changes before the window has been created, when there is nothing to
    // redraw yet.
    if (!IsCreated())
        return;
    switch (change.kind) {
    case SheetChangeKind::Data:
        RefreshGrid();
        break;
    case SheetChangeKind::ColumnAdded:
        ShowColumnAdded(change.column);
        break;
    case SheetChangeKind::Cleared:
        ResetView();
        break;
    case SheetChangeKind::Loaded:
        // The first cell, then the file's summary in the top label.
        CmFirstCell();
        SetScrollRanges();
        // CmFirstCell has already set the positions, but against the old ranges, so they are set
        // again.
        SetScrollPositions();
        // Must come last: CmFirstCell ends in the status line, which writes to this same label.
        topLabel_->SetText(change.text);
        break;
    case SheetChangeKind::Selection:
        break;
    case SheetChangeKind::Title:
        if (host_)
            host_->SetFrameTitle(change.text);
        break;
    }
}

void THexdraVer6Window::ShowColumnAdded(long)
{
    cursorRow_ = 1;
    rowOffset_ = 0;
    // A sheet wider than the view shows its last column; a narrower one
    // moves the cursor there only when the main window asks for it.
    const long n = store_.NumColumns();
    if (n > visibleColumns_ || store_.MoveCursorToNewColumn())
        PlaceInGrid(n, visibleColumns_, cursorColumn_, columnOffset_);
    RefreshGrid();
}

// Nothing is committed here. UpdateStatusLine loads the editor from the store again, so text typed
// for the old contents is dropped and not written into the emptied sheet.
void THexdraVer6Window::ResetView()
{
    cursorRow_ = cursorColumn_ = 1;
    rowOffset_ = columnOffset_ = 0;
    RedrawCells(ShownColumns());
    for (int c = 1; c <= kGridColumns; ++c) {
        columnButtons_[c - 1]->SetCaption(store_.GetColumnName(c));
        columnButtons_[c - 1]->SetSelected(0);
    }
    RedrawRowButtons();
    UpdateStatusLine();
}

// --- grid ----------------------------------------------------------------------

int THexdraVer6Window::ShownColumns() const
{
    // visibleColumns_ counts the columns that fit whole. One more is drawn cut off at the right
    // edge, if the grid has it, but the cursor never steps into that one.
    return visibleColumns_ < kGridColumns ? int(visibleColumns_) + 1 : kGridColumns;
}

void THexdraVer6Window::CellText(int r, int c)
{
    // r and c are grid places counted from 1, while the store counts from 0. With a row offset of
    // 10, grid row 1 reads store row 10, which is the sheet's row 11.
    const double v = store_.GetCell(rowOffset_ + r - 1, columnOffset_ + c - 1);
    std::string text = IsMissing(v) ? std::string("-") : SheetNumberText(v);
    text += ' ';
    cells_[r - 1][c - 1]->ShowText(text);
}

void THexdraVer6Window::RedrawCells(int columns)
{
    for (int r = 1; r <= kGridRows; ++r)
        for (int c = 1; c <= columns; ++c)
            CellText(r, c);
}

void THexdraVer6Window::RedrawColumnButtons(int columns)
{
    const ColumnRecord* records = store_.ColumnTable();
    for (int c = 1; c <= columns; ++c) {
        const long column = columnOffset_ + c;
        // With the cursor on the store's last column, the cut-off column next to it would be one
        // past the end of the table.
        if (column > kStoreColumns)
            break;
        // The store's Marked flag is the column's selection and goes to SetSelected. The button's
        // own SetMarked shows where the cursor is, and ShowStatusLine takes care of that.
        columnButtons_[c - 1]->SetSelected(records[column - 1].Marked);
        columnButtons_[c - 1]->SetCaption(records[column - 1].Name);
    }
}

void THexdraVer6Window::RedrawRowButtons()
{
    for (int r = 1; r <= kGridRows; ++r)
        rowButtons_[r - 1]->SetCaption(std::to_string(rowOffset_ + r));
}

void THexdraVer6Window::SetScrollRanges()
{
    // Sheets of up to 100 columns or 500 rows leave the ranges as they are.
    if (store_.NumColumns() > 100)
        hscroll_->SetRange(1, int(store_.NumColumns()));
    // The vertical bar belongs to the host and may be absent, unlike the horizontal one, which
    // this window creates.
    platform::ScrollBar* vbar = host_ ? host_->SheetVerticalScrollBar() : nullptr;
    if (vbar && store_.RowCount() > 500)
        vbar->SetRange(1, int(store_.RowCount()));
}

void THexdraVer6Window::SetScrollPositions()
{
    if (platform::ScrollBar* vbar = host_ ? host_->SheetVerticalScrollBar() : nullptr)
        vbar->SetPosition(int(AbsoluteRow()));
    hscroll_->SetPosition(int(AbsoluteColumn()));
}

void THexdraVer6Window::RefreshGrid()
{
    // Typed text is written first, since the status line below reloads the editor and would lose
    // it. It stays outside the block that follows because it changes the sheet and not just the
    // view.
    CommitEdit();
    // What the grid shows follows the sheet: memory that runs out for it
    // fails no change of the sheet, and the next redraw catches up.
    platform::AfterTheLastChange([this] {
        const int columns = ShownColumns();
        RedrawCells(columns);
        RedrawColumnButtons(columns);
        RedrawRowButtons();
        SetScrollRanges();
        UpdateStatusLine();
    });
}

// Writes the editor's text to the cell under the cursor. The target comes from the current cursor
// and offset, so this has to run before either changes, or the text lands in another cell. Without
// typed text only the modified mark is brought up to date.
void THexdraVer6Window::CommitEdit()
{
    if (editor_->IsModified()) {
        // Cleared before anything else: the message pump below can run handlers that commit as
        // well, and they must not write the same text again.
        editor_->ClearModify();
        store_.SetModified();
        std::string text = Utf8Prefix(editor_->GetText(), kMaxEditChars);
        // Lets a decimal comma through: "1,5" is parsed as 1.5.
        CommaToPoint(text);
        double value;
        // A lone "-" is what the grid shows for a missing cell, so typing it makes the cell
        // missing.
        if (text == "-") {
            value = kMissingValue;
        } else {
            std::string buffer = text;
            value = buffer.empty() ? 0.0 : ParseLeadingNumber(buffer.data(), buffer.size());
            // The parser returns 0 for text without a number too, so the first character decides:
            // "0.0" stores 0, while "abc" or an emptied editor stores the missing value.
            if (value == 0.0 && (text.empty() || (text[0] != '0' && text[0] != '-')))
                value = kMissingValue;
        }
        const long row = AbsoluteRow() - 1, column = AbsoluteColumn() - 1;
        // Within the store, only the memory budget refuses a cell.
        if (!store_.SetCell(row, column, value) && row < kMaxRows && column < kStoreColumns && store_.Questions())
            store_.Questions()->Warn(kNotEnoughMemory);
        // Only this cell and its row caption are redrawn. Callers that move the view redraw the
        // rest.
        CellText(int(cursorRow_), int(cursorColumn_));
        rowButtons_[cursorRow_ - 1]->SetCaption(std::to_string(AbsoluteRow()));
        PumpMessages();
    }
    store_.SyncModifiedMark();
}

void THexdraVer6Window::UpdateStatusLine()
{
    // Showing the line allocates memory, so it follows the same rule as the redraw in RefreshGrid:
    // running out of it must not fail the command.
    platform::AfterTheLastChange([this] { ShowStatusLine(); });
}

// Reloads the editor from the store, moves it over the cursor's cell and marks that cell's row and
// column. Text not yet committed is lost here, which is why callers commit first.
void THexdraVer6Window::ShowStatusLine()
{
    editor_->Clear();
    SetScrollPositions();

    const double v = store_.GetCell(AbsoluteRow() - 1, AbsoluteColumn() - 1);
    const bool missing = IsMissing(v);
    // A missing cell leaves the editor empty, although the grid shows "-" for it.
    const std::string text = missing ? std::string() : SheetNumberText(v);
    editor_->SetText(text);
    // The text was put there by the program, not typed. If it counted as modified, the next commit
    // would write the displayed digits back over the stored value.
    editor_->ClearModify();
    editor_->SetSelection(0, kMaxEditChars);
    // Grid row 1 gives y = 52, one pixel above its label at 53, so the editor covers the label.
    editor_->MoveWindow(ButtonX(cursorColumn_), int(26 * cursorRow_ + 26), 128, 25);
    editor_->SetFocus();

    const char* name = store_.GetColumnName(AbsoluteColumn());
    std::string status = "  ";
    // A column without a name may return null, which append can't take.
    status.append(std::to_string(AbsoluteRow())).append(". row / ").append(name ? name : "").append(" (");
    status.append(std::to_string(AbsoluteColumn())).append(". column): ").append(missing ? "MISSING" : text);
    topLabel_->SetText(status);

    // The previous place of the cursor isn't remembered, so all marks are removed before the two
    // new ones are set.
    for (TItemButton* b : rowButtons_)
        b->SetMarked(0);
    for (TItemButton* b : columnButtons_)
        b->SetMarked(0);
    rowButtons_[cursorRow_ - 1]->SetMarked(1);
    columnButtons_[cursorColumn_ - 1]->SetMarked(1);
}

void THexdraVer6Window::GetCellText(long column, long row, std::string& text, int decimals, int commit)
{
    // With commit set, text still being typed is part of the answer; otherwise the store's value
    // is returned as it stands.
    if (commit)
        CommitEdit();
    // Rows and columns count from 1 here. A 0 in either reads as missing and never reaches the
    // store, where it would become index -1.
    const double v = (column == 0 || row == 0) ? kMissingValue : store_.GetCell(row - 1, column - 1);
    text = FixedDecimalsText(v, decimals);
}

void THexdraVer6Window::MoveCursorTo(long row, long column)
{
    // Row 0 means no move at all, not even a commit. A column of 0 is raised to 1 below.
    if (row == 0)
        return;
    CommitEdit();
    column = std::clamp(column, 1L, kMaxGridColumn);
    row = std::clamp(row, 1L, kMaxGridRow);
    PlaceInGrid(column, visibleColumns_, cursorColumn_, columnOffset_);
    PlaceInGrid(row, kGridRows, cursorRow_, rowOffset_);
    RedrawColumnButtons(ShownColumns());
    RedrawRowButtons();
    UpdateStatusLine();
    RedrawCells(ShownColumns());
}

// Takes the cursor to row 1 of column 1 as well, so the place it had is given up.
void THexdraVer6Window::FocusEditor()
{
    CmFirstCell();
    editor_->SetFocus();
}

int THexdraVer6Window::LoadWorkSheet(const std::string& path, int clearWithoutAsking, int appendRows)
{
    return files_.LoadWorkSheet(path, clearWithoutAsking, appendRows);
}

void THexdraVer6Window::SetNewColumnMode(int moveCursorToNewColumn, int resultsToNewColumn)
{
    store_.SetNewColumnMode(moveCursorToNewColumn, resultsToNewColumn);
}

// --- cursor commands -------------------------------------------------------------

namespace {

// One step of the cursor within the grid, or of the view at its edge.
void StepForward(long& cursor, long& offset, long gridSize, long limit)
{
    // Either the cursor or the view moves, never both, so the place in the sheet changes by one
    // or, at the limit, not at all. In a grid of 20 with cursor 20 and offset 5, place 25, the
    // step raises the offset to 6.
    if (cursor < gridSize)
        ++cursor;
    else if (offset + cursor < limit)
        ++offset;
}

void StepBack(long& cursor, long& offset)
{
    // The mirror of StepForward: the view scrolls back only once the cursor stands at the first
    // grid place.
    if (cursor > 1)
        --cursor;
    else if (offset > 0)
        --offset;
}

}  // namespace

// Redraws what a cursor command's scrolling changed and the status line.
void THexdraVer6Window::ShowColumnMove()
{
    RedrawCells(ShownColumns());
    RedrawColumnButtons(ShownColumns());
    UpdateStatusLine();
}

void THexdraVer6Window::ShowRowMove()
{
    RedrawCells(ShownColumns());
    RedrawRowButtons();
    UpdateStatusLine();
}

void THexdraVer6Window::CmMoveRight()
{
    CommitEdit();
    // The limit is that of the store, not the last filled column, so the cursor can go into empty
    // columns to the right and start new data there.
    StepForward(cursorColumn_, columnOffset_, visibleColumns_, kMaxGridColumn);
    ShowColumnMove();
}

void THexdraVer6Window::CmMoveLeft()
{
    CommitEdit();
    StepBack(cursorColumn_, columnOffset_);
    ShowColumnMove();
}

void THexdraVer6Window::CmMoveUp()
{
    CommitEdit();
    StepBack(cursorRow_, rowOffset_);
    ShowRowMove();
}

void THexdraVer6Window::CmMoveDown()
{
    CommitEdit();
    StepForward(cursorRow_, rowOffset_, kGridRows, kMaxGridRow);
    ShowRowMove();
}

void THexdraVer6Window::CmPageDown()
{
    CommitEdit();
    // Single steps keep the limit rule in one place: at the last row the remaining steps do
    // nothing. From row 1 a page leads to row kGridRows + 1, with the cursor on the last grid row
    // and the view moved by one.
    for (int i = 0; i < kGridRows; ++i)
        StepForward(cursorRow_, rowOffset_, kGridRows, kMaxGridRow);
    ShowRowMove();
}

void THexdraVer6Window::CmPageUp()
{
    CommitEdit();
    // Starting from the last grid row, most of the steps only bring the cursor up to the first
    // one; the view scrolls with what is left.
    for (int i = 0; i < kGridRows; ++i)
        StepBack(cursorRow_, rowOffset_);
    ShowRowMove();
}

void THexdraVer6Window::CmFirstColumn()
{
    CommitEdit();
    cursorColumn_ = 1;
    columnOffset_ = 0;
    ShowColumnMove();
}

void THexdraVer6Window::CmLastColumn()
{
    CommitEdit();
    // An empty sheet has 0 columns, which PlaceInGrid turns into column 1.
    PlaceInGrid(store_.GetNumColumns(), visibleColumns_, cursorColumn_, columnOffset_);
    ShowColumnMove();
}

// Goes by the length of the given column, not of the whole sheet. An empty column has length 0 and
// leads to row 1.
void THexdraVer6Window::ApplyLastRowRule(long column)
{
    PlaceInGrid(store_.GetColumnLength(column), kGridRows, cursorRow_, rowOffset_);
}

void THexdraVer6Window::CmLastCell()
{
    // Comes first because it commits the typed text, which may add a column or lengthen one; the
    // counts used next already include it.
    CmLastColumn();
    ApplyLastRowRule(std::max(1L, store_.NumColumns()));
    ShowRowMove();
}

void THexdraVer6Window::CmFirstCell()
{
    // Also commits the typed text, so the row may be reset only afterwards, or the text would go
    // to row 1.
    CmFirstColumn();
    cursorRow_ = 1;
    rowOffset_ = 0;
    ShowRowMove();
}

void THexdraVer6Window::CmLastRow()
{
    CommitEdit();
    // Uses the cursor's own column, whereas CmLastCell takes the sheet's last one.
    ApplyLastRowRule(AbsoluteColumn());
    ShowRowMove();
}

void THexdraVer6Window::CmFirstRow()
{
    CommitEdit();
    cursorRow_ = 1;
    rowOffset_ = 0;
    ShowRowMove();
}

// --- messages ------------------------------------------------------------------------

void THexdraVer6Window::EvSize(int sizeType, platform::Size size)
{
    // Other kinds of size change, such as minimizing, leave the layout as it was.
    if (sizeType != platform::SIZE_RESTORED)
        return;
    const int width = size.cx;
    // Counts the columns that fit whole beside the 77 pixels of row buttons: width 800 gives 723 /
    // 129 = 5.6, rounded up to 6, less 1 is 5. At 206 or below the result would be 0 or less and
    // the cursor would have no column, so the full grid is assumed instead.
    if (width > 206)
        visibleColumns_ = std::min<long>(kGridColumns, long(std::ceil((width - 77) / 129.0)) - 1);
    else
        visibleColumns_ = kGridColumns;
    hscroll_->MoveWindow(77, 442, Round(width - 77.4), 23);
    hscroll_->ShowWindow(platform::SW_SHOW);
    for (int c = 1; c <= kGridColumns; ++c) {
        // Matches ShownColumns: the whole columns and the cut-off one stay visible, the rest are
        // hidden.
        const bool shown = visibleColumns_ >= kGridColumns || c <= visibleColumns_ + 1;
        for (int r = 1; r <= kGridRows; ++r)
            cells_[r - 1][c - 1]->ShowWindow(shown ? platform::SW_SHOW : platform::SW_HIDE);
    }
}

void THexdraVer6Window::EvHScroll(int scrollCode, int thumbPos)
{
    switch (scrollCode) {
    // A click beside the thumb moves by one column, just like the arrows. The vertical bar does
    // move by a page.
    case platform::SB_LINELEFT:
    case platform::SB_PAGELEFT:
        CmMoveLeft();
        break;
    case platform::SB_LINERIGHT:
    case platform::SB_PAGERIGHT:
        CmMoveRight();
        break;
    case platform::SB_THUMBTRACK:
        // Dragging can report the same place again; the redraw is then spared.
        if (thumbPos != AbsoluteColumn())
            MoveCursorTo(AbsoluteRow(), thumbPos);
        statusLabel_->SetText(std::string(1, ' ').append(std::to_string(thumbPos)));
        break;
    default:
        break;
    }
}

void THexdraVer6Window::EvVScroll(int scrollCode, int thumbPos)
{
    switch (scrollCode) {
    case platform::SB_LINEUP: CmMoveUp(); break;
    case platform::SB_LINEDOWN: CmMoveDown(); break;
    case platform::SB_PAGEUP: CmPageUp(); break;
    case platform::SB_PAGEDOWN: CmPageDown(); break;
    case platform::SB_THUMBTRACK:
        // A position of 0 is ignored by MoveCursorTo.
        MoveCursorTo(thumbPos, AbsoluteColumn());
        statusLabel_->SetText(std::string(1, ' ').append(std::to_string(thumbPos)));
        break;
    default: break;
    }
}

void THexdraVer6Window::EvLButtonDown(unsigned, platform::Point point)
{
    // Done while the cursor is still on the old cell, where the typed text belongs.
    CommitEdit();
    DefaultProcessing();
    long row = 0, column = 0;
    // Neighbouring ranges overlap by a few pixels and the later one wins: row 1 takes y from 51 to
    // 78 and row 2 from 77, so 77 and 78 go to row 2. A click outside all ranges leaves the 0, and
    // the cursor stays.
    for (long r = 1; r <= kGridRows; ++r)
        if (26 * r + 24 < point.y && point.y < 26 * r + 53)
            row = r;
    // Only whole columns are tried, so a click on the cut-off column doesn't move the cursor
    // there.
    for (long c = 1; c <= visibleColumns_; ++c)
        if (129.0 * c - 53.6 < point.x && point.x < 129.0 * c + 77.4)
            column = c;
    if (row && column) {
        cursorRow_ = row;
        cursorColumn_ = column;
        PumpMessages();
    }
    // The offsets haven't changed, so the cells need no redraw; moving the editor and the marks is
    // enough.
    UpdateStatusLine();
    editor_->SetFocus();
}

void THexdraVer6Window::Paint(platform::DC& dc, bool, const platform::Rect&)
{
    // The frame follows the window's width, but its height is fixed at 465, where the scroll bar
    // at 442 with its 23 pixels ends.
    const int w = GetClientRect().Width();
    auto line = [&dc](int width, Color color, int x1, int y1, int x2, int y2) {
        dc.SelectPen(platform::Pen{platform::PenStyle::Solid, width, color});
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    // Grey along the top and left and white along the bottom and right give a sunken edge. The
    // pair at x = 76 separates the corner above the row buttons from the column buttons.
    line(3, kFrameGrey, 0, 0, w, 0);
    line(3, kFrameGrey, 0, 0, 0, 465);
    line(2, kWhite, 2, 465, w - 1, 465);
    line(2, kWhite, w - 1, 0, w - 1, 465);
    line(2, kWhite, 76, 1, 76, 52);
    line(1, kFrameGrey, 1, 466, w, 466);
    line(1, kFrameGrey, w, 0, w, 465);
    line(1, kFrameGrey, 76, 0, 76, 52);
}
