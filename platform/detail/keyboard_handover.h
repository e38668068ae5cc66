#pragma once
// Which top-level window has the keyboard, and who gets it when one closes
// (internal to platform/). A window manager hands the keyboard on when a
// window goes; without one (a bare X server, kiosk and some remote
// sessions) nobody does, so the layer does it itself: before the closing
// window disappears, since the X server then ignores a later request that
// carries an older time than the focus change the disappearance caused.
// Activation is queued, so a request not yet carried out counts as done.

class QEvent;
class QObject;
class QWidget;

namespace platform::detail {

// The window that has the keyboard, or was last asked to take it.
QWidget* KeyboardWindow();
// Asks for the top-level window to become the active one.
void Activate(QWidget* top);
// Notes, as top (a top-level window) appears, which window has the
// keyboard then: a window without an owner hands it back there.
void NoteKeyboardHeir(QWidget* top);
// Called as the top-level window closing goes, before it disappears: when
// it has the keyboard, its owner (or the window noted for it, or, when that
// has gone too, the one noted for that) takes it.
void HandOnKeyboard(QWidget* closing);
// The application's notification of every event: notes when an asked-for
// activation has happened.
void WatchActivation(QObject* receiver, const QEvent* event);

}  // namespace platform::detail
