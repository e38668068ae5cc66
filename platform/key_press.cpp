#include "platform/key_press.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/detail/window_impl.h"

namespace platform {

void SendKeyPress(Window& target, unsigned virtualKey, unsigned modifiers)
{
    QPointer<QWidget> w = target.Impl()->widget.data();
    if (!w)
        return;
    const int key = detail::QtKeyFromVirtualKey(virtualKey);
    const Qt::KeyboardModifiers mods = detail::QtModifiersFrom(modifiers);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
    if (!w)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &release);
}

}  // namespace platform
