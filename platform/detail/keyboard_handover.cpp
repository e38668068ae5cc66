#include "platform/detail/keyboard_handover.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform::detail {

namespace {

constexpr const char* kKeyboardHeirProperty = "zelvoxKeyboardHeir";

QPointer<QWidget>& RequestedActive()
{
    static QPointer<QWidget> requested;
    return requested;
}

QWidget* NotedHeir(const QWidget* top)
{
    return top->property(kKeyboardHeirProperty).value<QPointer<QWidget>>().data();
}

// The owner of closing, or the window noted for it; one that has closed
// meanwhile passes on to its own heir.
QWidget* KeyboardHeir(QWidget* closing)
{
    QWidget* w = closing;
    for (int depth = 0; w && depth < 16; ++depth) {
        QWidget* heir = w->parentWidget() ? w->parentWidget()->window() : NotedHeir(w);
        if (heir == closing)
            return nullptr;
        if (!heir || heir->isVisible())
            return heir;
        w = heir;
    }
    return nullptr;
}

}  // namespace

QWidget* KeyboardWindow()
{
    QWidget* requested = RequestedActive();
    if (requested && requested->isVisible())
        return requested;
    return QApplication::activeWindow();
}

void Activate(QWidget* top)
{
    RequestedActive() = top;
    top->activateWindow();
}

void NoteKeyboardHeir(QWidget* top)
{
    QWidget* before = KeyboardWindow();
    if (before && before != top)
        top->setProperty(kKeyboardHeirProperty, QVariant::fromValue(QPointer<QWidget>(before)));
}

void HandOnKeyboard(QWidget* closing)
{
    if (!closing || !closing->isWindow() || !closing->isVisible())
        return;
    QWidget* heir = KeyboardHeir(closing);
    // A window closed at once after it appeared may not have had its
    // activation carried out yet; when it comes, it leaves nobody active.
    // So the heir asks again even while it still is the active window.
    const bool heirActive = heir && QApplication::activeWindow() == heir;
    if (!closing->isActiveWindow() && RequestedActive() != closing && !heirActive)
        return;
    if (heir)
        Activate(heir);
    else
        RequestedActive() = nullptr;
}

void WatchActivation(QObject* receiver, const QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && receiver == RequestedActive().data())
        RequestedActive() = nullptr;  // the request is carried out: the toolkit knows now
}

}  // namespace platform::detail
