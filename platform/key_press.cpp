#include "platform/key_press.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/detail/app_state.h"
#include "platform/detail/window_impl.h"

namespace platform {

void SendKeyPress(Window& target, unsigned virtualKey, unsigned modifiers)
{
    QPointer<QWidget> w = target.Impl()->widget.data();
    if (!w)
        return;
    const int key = detail::QtKeyFromVirtualKey(virtualKey);
    const Qt::KeyboardModifiers mods = detail::QtModifiersFrom(modifiers);
    // Not a key of the queue: the main loop's accelerators do not act on it.
    ++detail::State().sendingKeys;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
    if (w) {
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QCoreApplication::sendEvent(w, &release);
    }
    --detail::State().sendingKeys;
}

}  // namespace platform
