/*
 * Passes each call to the Qt combo box behind the window; without one, changes do nothing and
 * queries give -1, zero or an empty string. Changes to the list or the selection block the box's
 * signals, so its listeners don't take them for a user's choice.
 */
#include "platform/combo_box.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"

namespace platform {

namespace {
QComboBox* Native(const Window* w) { return qobject_cast<QComboBox*>(w->Impl()->widget.data()); }
}  // namespace

int ComboBox::AddString(const std::string& text)
{
    QComboBox* c = Native(this);
    if (!c)
        return -1;
    QSignalBlocker block(c);
    // Qt selects the first item added to an empty list, which would replace text already typed in
    // the edit field, so that text is put back afterwards.
    const QString edit = c->currentText();
    c->addItem(detail::ToQString(text));
    if (c->isEditable())
        c->setEditText(edit);
    return c->count() - 1;
}

int ComboBox::InsertString(const std::string& text, int index)
{
    QComboBox* c = Native(this);
    if (!c)
        return -1;
    QSignalBlocker block(c);
    // An index outside the list appends: with 3 items, both -1 and 7 become 3, which is also
    // returned.
    if (index < 0 || index > c->count())
        index = c->count();
    c->insertItem(index, detail::ToQString(text));
    return index;
}

int ComboBox::DeleteString(int index)
{
    QComboBox* c = Native(this);
    if (!c || index < 0 || index >= c->count())
        return -1;
    QSignalBlocker block(c);
    c->removeItem(index);
    // The number of items left, so 0 means the last one was deleted, not a failure.
    return c->count();
}

void ComboBox::ClearList()
{
    if (QComboBox* c = Native(this)) {
        QSignalBlocker block(c);
        c->clear();
    }
}

int ComboBox::GetCount() const
{
    QComboBox* c = Native(this);
    return c ? c->count() : 0;
}

std::string ComboBox::GetString(int index) const
{
    QComboBox* c = Native(this);
    return c && index >= 0 && index < c->count() ? detail::FromQString(c->itemText(index)) : std::string();
}

int ComboBox::FindString(const std::string& prefix, int startAfter) const
{
    QComboBox* c = Native(this);
    const QString p = detail::ToQString(prefix);
    return c ? detail::FindItemCyclic(c->count(), startAfter,
                                      [&](int i) { return c->itemText(i).startsWith(p, Qt::CaseInsensitive); })
             : -1;
}

int ComboBox::GetSelIndex() const
{
    QComboBox* c = Native(this);
    return c ? c->currentIndex() : -1;
}

int ComboBox::SetSelIndex(int index)
{
    QComboBox* c = Native(this);
    if (!c)
        return -1;
    QSignalBlocker block(c);
    // An index past the end clears the selection as -1 does; the old choice is not kept.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return -1;
    }
    c->setCurrentIndex(index);
    return index;
}

}  // namespace platform
