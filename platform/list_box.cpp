/*
 * Implements the list box on top of a QListWidget, which holds the items, the selection and the
 * current row that serves as caret. Only the anchor is kept in the class itself. Each method
 * fetches the native list anew and returns a neutral value, such as -1, 0 or an empty string, when
 * there is none. Methods that change items, selection or caret block the list's signals while they
 * work, so that only the user's actions are reported.
 */
#include "platform/list_box.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "platform/detail/app_state.h"
#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"

namespace platform {

namespace {

// The cast gives null for a missing widget as well as for one of another class.
QListWidget* Native(const Window* w) { return qobject_cast<QListWidget*>(w->Impl()->widget.data()); }

bool ValidIndex(const QListWidget* l, int i) { return l && i >= 0 && i < l->count(); }

}  // namespace

void ListBox::CreateNative(Window* nativeParent)
{
    // The base class must run first: the list widget looked up next is the one it creates.
    Control::CreateNative(nativeParent);
    if (QListWidget* l = Native(this)) {
        // A click without Shift moves the anchor, as in the platform's lists.
        QObject::connect(l, &QListWidget::itemPressed, l, [this, l](QListWidgetItem* item) {
            // With Shift held the anchor stays, so the range keeps its fixed end while the other
            // end follows the clicks.
            if (!(detail::State().modifiers & kShift))
                anchor_ = l->row(item);
        });
    }
}

int ListBox::AddString(const std::string& text)
{
    QListWidget* l = Native(this);
    if (!l)
        return -1;
    QSignalBlocker block(l);
    const QString q = detail::ToQString(text);
    int index = l->count();
    if (l->property("zelvoxSorted").toBool()) {
        // After every item that does not sort behind it, ignoring case.
        index = 0;
        // Equal texts count as not behind, so adding "pear" to "Apple", "Pear" gives index 2. The
        // scan stops at the first item that sorts behind and so relies on the items being in order
        // already.
        while (index < l->count() && l->item(index)->text().compare(q, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    l->insertItem(index, q);
    return index;
}

int ListBox::InsertString(const std::string& text, int index)
{
    QListWidget* l = Native(this);
    if (!l)
        return -1;
    QSignalBlocker block(l);
    // Any index out of range appends. The position is taken as given, even in a sorted list.
    if (index < 0 || index > l->count())
        index = l->count();
    l->insertItem(index, detail::ToQString(text));
    return index;
}

int ListBox::DeleteString(int index)
{
    QListWidget* l = Native(this);
    if (!ValidIndex(l, index))
        return -1;
    // The other items keep their selection; the list picks no new item.
    const std::vector<int> selected = GetSelIndexes();
    QSignalBlocker block(l);
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete l->takeItem(index);
    l->clearSelection();
    // Items behind the deleted one move up by one: with 1, 3 and 4 selected, deleting 3 leaves 1
    // and 3 selected.
    for (int s : selected)
        if (s != index)
            l->item(s < index ? s : s - 1)->setSelected(true);
    return l->count();
}

void ListBox::ClearList()
{
    if (QListWidget* l = Native(this)) {
        QSignalBlocker block(l);
        l->clear();
    }
    // The old anchor would point at an item that is gone.
    anchor_ = 0;
}

int ListBox::GetCount() const
{
    QListWidget* l = Native(this);
    return l ? l->count() : 0;
}

std::string ListBox::GetString(int index) const
{
    QListWidget* l = Native(this);
    return ValidIndex(l, index) ? detail::FromQString(l->item(index)->text()) : std::string();
}

int ListBox::GetStringLen(int index) const
{
    QListWidget* l = Native(this);
    // Counts UTF-8 bytes, not characters: "é" counts as 2.
    return ValidIndex(l, index) ? int(l->item(index)->text().toUtf8().size()) : -1;
}

int ListBox::FindString(const std::string& prefix, int startAfter) const
{
    QListWidget* l = Native(this);
    const QString p = detail::ToQString(prefix);
    return l ? detail::FindItemCyclic(l->count(), startAfter,
                                      [&](int i) { return l->item(i)->text().startsWith(p, Qt::CaseInsensitive); })
             : -1;
}

int ListBox::FindExactString(const std::string& text, int startAfter) const
{
    QListWidget* l = Native(this);
    const QString t = detail::ToQString(text);
    return l ? detail::FindItemCyclic(l->count(), startAfter,
                                      [&](int i) { return l->item(i)->text().compare(t, Qt::CaseInsensitive) == 0; })
             : -1;
}

bool ListBox::IsMultipleSelection() const
{
    QListWidget* l = Native(this);
    // Every mode except SingleSelection counts as multiple.
    return l && l->selectionMode() != QAbstractItemView::SingleSelection;
}

int ListBox::GetSelIndex() const
{
    QListWidget* l = Native(this);
    if (!l)
        return -1;
    // In a multiple-selection list this is the current row, whether or not it is selected.
    if (IsMultipleSelection())
        return l->currentRow();
    const QList<QListWidgetItem*> sel = l->selectedItems();
    return sel.isEmpty() ? -1 : l->row(sel.front());
}

int ListBox::SetSelIndex(int index)
{
    QListWidget* l = Native(this);
    if (!l || IsMultipleSelection())
        return -1;
    QSignalBlocker block(l);
    // Clearing comes before the index check, so -1 or an index out of range leaves nothing
    // selected and returns -1.
    l->clearSelection();
    if (!ValidIndex(l, index))
        return -1;
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

// Without a selection the index is -1, for which GetString gives an empty string.
std::string ListBox::GetSelString() const { return GetString(GetSelIndex()); }

int ListBox::GetSelCount() const
{
    QListWidget* l = Native(this);
    return l ? int(l->selectedItems().size()) : 0;
}

std::vector<int> ListBox::GetSelIndexes() const
{
    std::vector<int> out;
    QListWidget* l = Native(this);
    if (!l)
        return out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            out.push_back(i);
    return out;
}

bool ListBox::GetSel(int index) const
{
    QListWidget* l = Native(this);
    return ValidIndex(l, index) && l->item(index)->isSelected();
}

int ListBox::SetSel(int index, bool select)
{
    QListWidget* l = Native(this);
    if (!l)
        return -1;
    QSignalBlocker block(l);
    // Index -1 stands for all items and succeeds even on an empty list.
    if (index == -1) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(select);
        return 0;
    }
    if (!ValidIndex(l, index))
        return -1;
    l->item(index)->setSelected(select);
    return 0;
}

int ListBox::SetSelItemRange(bool select, int first, int last)
{
    QListWidget* l = Native(this);
    if (!l)
        return -1;
    // The ends may come in either order and may lie outside the list: 5 to 2 in a list of 4 items
    // changes items 2 and 3.
    if (first > last)
        std::swap(first, last);
    QSignalBlocker block(l);
    for (int i = std::max(0, first); i <= last && i < l->count(); ++i)
        l->item(i)->setSelected(select);
    return 0;
}

int ListBox::GetCaretIndex() const
{
    QListWidget* l = Native(this);
    // Having no current row, -1 in Qt, is reported as 0.
    return l ? std::max(0, l->currentRow()) : 0;
}

void ListBox::SetCaretIndex(int index)
{
    QListWidget* l = Native(this);
    if (!ValidIndex(l, index))
        return;
    QSignalBlocker block(l);
    // NoUpdate moves the caret alone; the selection stays as it is.
    l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

int ListBox::GetTopIndex() const
{
    QListWidget* l = Native(this);
    if (!l || l->count() == 0)
        return 0;
    // A point just inside the viewport's corner hits the first visible item; if it hits none, 0 is
    // returned.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ListBox::SetTopIndex(int index)
{
    QListWidget* l = Native(this);
    // Near the end of the list the item may stay below the top, as scrolling stops at the last
    // item.
    if (ValidIndex(l, index))
        l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

}  // namespace platform
