/*
 * Forwards each call to the QTabBar behind the control, which Native looks up anew; without one,
 * Add and GetSel give -1, GetCount 0, GetLabel an empty text, and changes do nothing.
 */
#include "platform/note_tab.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "platform/detail/window_impl.h"

namespace platform {

namespace {
QTabBar* Native(const Window* w) { return qobject_cast<QTabBar*>(w->Impl()->widget.data()); }
}  // namespace

int NoteTab::Add(const std::string& label)
{
    QTabBar* t = Native(this);
    if (!t)
        return -1;
    // QTabBar makes the first tab added current and signals it; blocked, so that it does not pass
    // for a choice of the user.
    QSignalBlocker block(t);
    return t->addTab(detail::ToQString(label));
}

int NoteTab::GetCount() const
{
    QTabBar* t = Native(this);
    return t ? t->count() : 0;
}

int NoteTab::GetSel() const
{
    QTabBar* t = Native(this);
    return t ? t->currentIndex() : -1;
}

void NoteTab::SetSel(int index)
{
    if (QTabBar* t = Native(this)) {
        QSignalBlocker block(t);
        t->setCurrentIndex(index);
    }
}

std::string NoteTab::GetLabel(int index) const
{
    QTabBar* t = Native(this);
    return t ? detail::FromQString(t->tabText(index)) : std::string();
}

void NoteTab::Delete(int index)
{
    if (QTabBar* t = Native(this)) {
        QSignalBlocker block(t);
        t->removeTab(index);
    }
}

}  // namespace platform
