// The sheet's header clicks, column marks, rename and delete commands.

#include <vector>

#include "platform/keyboard.h"
#include "numeric/setting_refusal.h"
#include "platform/messages.h"
#include "sheet/ItemInfo.h"
#include "sheet/TItemButton.h"
#include "sheet/TTalmoStatic.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/marked_columns.h"

namespace {

// The visible button whose menu asked for a delete (0: none). Every
// button's request is consumed, so one left over by a delete that found
// nothing to do (on an empty column) cannot redirect a later one.
long TakeDeleteRequest(const std::array<TItemButton*, THexdraVer6Window::kGridColumns>& buttons, long visible)
{
    long position = 0;
    for (long k = 1; k <= THexdraVer6Window::kGridColumns; ++k) {
        if (buttons[k - 1]->DeleteRequested() && k <= visible && !position)
            position = k;
        buttons[k - 1]->ClearDeleteRequested();
    }
    return position;
}

}  // namespace

void THexdraVer6Window::ClearColumnMarks() { store_.ClearColumnMarks(); }

void THexdraVer6Window::CmColumnButton()
{
    CommitEdit();
    const bool ctrl = platform::IsKeyDown(platform::VK_CONTROL);
    statusLabel_->SetText(ctrl ? " STRG" : " NO STRG");
    long position = 0;
    for (long k = 1; k <= visibleColumns_; ++k) {
        if (columnButtons_[k - 1]->ClickedOn()) {
            position = k;  // the rightmost wins
            columnButtons_[k - 1]->ClearClickedOn();
        }
    }
    auto releaseAll = [this] {
        for (long k = 1; k <= visibleColumns_; ++k)
            columnButtons_[k - 1]->SetSelected(0);
    };
    if (position == 0) {
        // The click released a pressed button: no column stays marked.
        store_.ClearColumnMarks();
        releaseAll();
        lastMarkedColumn_ = 0;
    } else {
        const long column = columnOffset_ + position;
        if (store_.GetColumnLength(column) != 0) {
            if (!ctrl)
                store_.ClearColumnMarks();
            store_.SetMarked(column, true);
            lastMarkedColumn_ = column;
            if (!ctrl)
                for (long k = 1; k <= visibleColumns_; ++k)
                    columnButtons_[k - 1]->SetSelected(k == position);
        } else {
            store_.ClearColumnMarks();
            releaseAll();
        }
    }
    CommitEdit();
    UpdateStatusLine();
    // The main window empties the series it loaded from earlier marks.
    if (Parent())
        Parent()->SendCommand(CmClearWorkVectorsId, platform::kAcceleratorCode);
}

void THexdraVer6Window::CmRename()
{
    for (long k = 1; k <= visibleColumns_; ++k) {
        TItemButton& button = *columnButtons_[k - 1];
        if (!button.RenameRequested())
            continue;
        const long column = columnOffset_ + k;
        std::string name = store_.GetColumnName(column);
        if (ItemInfo(this, name).Execute() == platform::IDOK && name != store_.GetColumnName(column)) {
            store_.SetColumnName(column, name);
            // A new name is a change of the sheet that Save must not lose.
            store_.SetModified();
            store_.SyncModifiedMark();
        }
        button.ClearRenameRequested();
        button.SetCaption(store_.GetColumnName(column));
    }
}

void THexdraVer6Window::DeleteOneColumn(long column)
{
    // The store moves names and values one column to the left and names
    // the freed last column "leer"; its change notice redraws the buttons.
    store_.DeleteColumn(column - 1);
}

void THexdraVer6Window::FinishDeletes(int position)
{
    cursorColumn_ = position;
    cursorRow_ = 1;
    UpdateStatusLine();
    store_.UpdateNumColumns();
    CmColumnButton();
    RefreshGrid();
}

void THexdraVer6Window::CmDeleteColumns()
{
    TakeDeleteRequest(columnButtons_, visibleColumns_);
    long pressed = 0;
    for (long k = 1; k <= visibleColumns_; ++k)
        pressed += columnButtons_[k - 1]->GetSelected() != 0;
    // Nothing to delete changes nothing, not even the modified mark.
    if (NothingMarked(pressed, this))
        return;
    CommitEdit();
    store_.SetModified();
    int position = 0;
    for (long k = visibleColumns_; k >= 1; --k) {
        TItemButton& button = *columnButtons_[k - 1];
        if (!button.GetSelected())
            continue;
        DeleteOneColumn(columnOffset_ + k);
        position = int(k);
    }
    FinishDeletes(position ? position : int(cursorColumn_));
}

void THexdraVer6Window::CmDeleteColumnsLeft()
{
    CommitEdit();
    store_.UpdateNumColumns();
    const long position = TakeDeleteRequest(columnButtons_, visibleColumns_);
    if (!position)
        return;
    const long n = columnOffset_ + position - 1;
    if (n == 0)
        return;
    columnOffset_ = rowOffset_ = 0;
    cursorColumn_ = cursorRow_ = 1;
    UpdateStatusLine();
    RefreshGrid();
    for (long i = 0; i < n; ++i)
        DeleteOneColumn(1);
    FinishDeletes(1);
}

void THexdraVer6Window::CmDeleteColumnsRight()
{
    CommitEdit();
    const long columns = store_.GetNumColumns();
    const long position = TakeDeleteRequest(columnButtons_, visibleColumns_);
    const long column = columnOffset_ + position;
    if (position && column == 1) {
        SayInvalidSetting(this, "the first column (New Sheet clears the whole sheet)");
        return;
    }
    if (!position || column > columns + 1)
        return;
    store_.SetModified();
    for (long i = 0; i < columns - column + 2; ++i)
        DeleteOneColumn(columnOffset_ + position);
    FinishDeletes(int(position));
}
