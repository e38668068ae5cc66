/*
 * Pushes a wait cursor on Qt's stack of override cursors and pops it again, so nested instances
 * undo only their own; without an application object nothing happens.
 */
#include "platform/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace platform {

WaitCursor::WaitCursor()
{
    if (qApp)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (qApp)
        QApplication::restoreOverrideCursor();
}

bool WaitCursor::Showing()
{
    return qApp && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

}  // namespace platform
