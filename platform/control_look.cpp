/*
 * Adjusts the Qt widgets behind windows that already exist. Each function does nothing while the
 * window has no widget, so it must be called after creation.
 */
#include "platform/control_look.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/detail/window_impl.h"
#include "platform/edit.h"
#include "platform/static_control.h"

namespace platform {

void CentreTextVertically(Static& label)
{
    if (auto* l = qobject_cast<QLabel*>(label.Impl()->widget.data())) {
        // Only the vertical part is replaced: right and top becomes right and centred.
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        l->setWordWrap(false);
    }
}

void DrawBorderBlack(Static& label)
{
    if (auto* l = qobject_cast<QLabel*>(label.Impl()->widget.data())) {
        // The native frame goes first, leaving the style sheet's border as the only one.
        l->setFrameStyle(QFrame::NoFrame);
        l->setStyleSheet(QStringLiteral("QLabel { border: 1px solid black; }"));
    }
}

void TakeNoFocus(Window& window)
{
    if (QWidget* w = window.Impl()->widget.data())
        w->setFocusPolicy(Qt::NoFocus);
}

void RemoveFrame(Edit& edit)
{
    if (auto* e = qobject_cast<QLineEdit*>(edit.Impl()->widget.data()))
        e->setFrame(false);
}

}  // namespace platform
