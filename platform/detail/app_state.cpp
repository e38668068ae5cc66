#include "platform/detail/app_state.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QInputEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimerEvent>

#include "platform/command_failure.h"
#include "platform/detail/closed_window_keys.h"
#include "platform/detail/keyboard_handover.h"
#include "platform/detail/window_impl.h"
#include "platform/event_pump.h"
#include "platform/messages.h"

namespace platform::detail {

AppState& State()
{
    static AppState state;
    return state;
}

LoopScope::LoopScope(LoopKind kind)
{
    AppState& s = State();
    savedKind_ = s.loopKind;
    savedBase_ = s.loopBaseDepth;
    s.loopKind = kind;
    s.loopBaseDepth = s.notifyDepth;
    if (kind == LoopKind::Modal)
        ++s.modalDepth;
}

LoopScope::~LoopScope()
{
    AppState& s = State();
    if (s.loopKind == LoopKind::Modal)
        --s.modalDepth;
    s.loopKind = savedKind_;
    s.loopBaseDepth = savedBase_;
}

namespace {

// Events that can wait for the next pump: copied and queued again.
bool CanDefer(QEvent* e)
{
    if (dynamic_cast<QInputEvent*>(e) || dynamic_cast<CommandEvent*>(e) || dynamic_cast<QTimerEvent*>(e))
        return true;
    // Deferred events are copied; an update-later event's copy loses its
    // region, so only the plain update request waits for the next pump.
    return e->type() == QEvent::UpdateRequest;
}

void TrackKeyboard(QEvent* e)
{
    AppState& s = State();
    if (auto* in = dynamic_cast<QInputEvent*>(e))
        s.modifiers = ModifiersFromQt(in->modifiers());
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        const unsigned vk = VirtualKeyFromQt(k->key());
        if (vk) {
            if (e->type() == QEvent::KeyPress)
                s.keysDown.insert(vk);
            else if (!k->isAutoRepeat())
                s.keysDown.erase(vk);
        }
    }
}

bool IsKeyEvent(const QEvent* e)
{
    const QEvent::Type t = e->type();
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride || t == QEvent::Shortcut;
}

// A key the window system delivers: marked as its own, or taken from the
// queue by a native window (not a widget) that passes it on to its focus.
bool FromTheWindowSystem(const QObject* receiver, const QEvent* e, bool queued)
{
    return e->spontaneous() || (queued && !receiver->isWidgetType());
}

}  // namespace

bool IsDialogNavigationKey(QObject* receiver, const QKeyEvent* k)
{
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || !qobject_cast<QDialog*>(w->window()) || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !qobject_cast<QPlainTextEdit*>(w);
    default:
        return false;
    }
}

namespace {

// A failure inside the toolkit's own work, which no handler answered: said
// when nothing runs. While a command runs, the command goes on and meets a
// shortage of memory itself, so that it is said once.
void SayToolkitFailure(const std::exception* e) noexcept
{
    const AppState& s = State();
    if (!s.commandRuns.empty() || s.busyDepth > 0)
        return;
    // No command's work to take back.
    const CommandUndoScope apart(CommandUndoScope::Keep::kNothing);
    SayFailure(nullptr, e);
}

// Events that paint, lay out or show windows: the toolkit allocates for
// them and does not survive an allocation that fails.
bool WaitsForMemory(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::Expose:
        return true;
    default:
        return false;
    }
}

// Whether the reserve is held; where it was given back, it is taken again
// now and then (every event would try it a thousand times a second).
bool ReserveHeld(AppState& s)
{
    if (MemoryReserveHeld())
        return true;
    const std::uint32_t now = TickCountMs();
    if (static_cast<std::uint32_t>(now - s.lastReserveTry) < 50u)
        return false;
    s.lastReserveTry = now;
    return MemoryAtHand();
}

// Every window painted and laid out anew: what waited for memory. A fresh
// update request reaches each top-level window, since the toolkit asks
// for none while it thinks its last one is still on the way.
void RepaintEveryWindow() noexcept
{
    try {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            w->update();
            QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
            QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest));
        }
    } catch (...) {
    }
}

}  // namespace

bool ZelvoxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return Deliver(receiver, event);
    } catch (const std::exception& e) {
        SayToolkitFailure(&e);
    } catch (...) {
        SayToolkitFailure(nullptr);
    }
    return true;
}

void ZelvoxApplication::PaintWhenMemoryReturns() noexcept
{
    AppState& s = State();
    s.repaintWhenMemoryReturns = true;
    if (!s.memoryRetryTimer)
        s.memoryRetryTimer = startTimer(100);
}

bool ZelvoxApplication::Deliver(QObject* receiver, QEvent* event)
{
    AppState& s = State();
    // From the moment the reserve is given back until it is held again
    // nothing paints or lays out; the windows catch up after.
    if (!MemoryReserveHeld() || s.repaintWhenMemoryReturns) {
        if (ReserveHeld(s)) {
            if (s.repaintWhenMemoryReturns) {
                s.repaintWhenMemoryReturns = false;
                if (s.memoryRetryTimer)
                    killTimer(s.memoryRetryTimer);
                s.memoryRetryTimer = 0;
                RepaintEveryWindow();
            }
        } else if (WaitsForMemory(event)) {
            if (!s.repaintWhenMemoryReturns) {
                s.repaintWhenMemoryReturns = true;
                // Tried again now and then, however idle the program is.
                s.memoryRetryTimer = startTimer(100);
            }
            return true;
        }
    }
    if (event->type() == QEvent::Timer && receiver == this && s.memoryRetryTimer &&
        static_cast<QTimerEvent*>(event)->timerId() == s.memoryRetryTimer)
        return true;
    const bool queued = s.notifyDepth == s.loopBaseDepth;
    const bool fromWindowSystem = s.sendingKeys == 0 && FromTheWindowSystem(receiver, event, queued);
    const bool typedAtAClosedWindow = DropsKeyAfterClose(receiver, event, fromWindowSystem);
    if (s.sendingKeys == 0 && IsKeyEvent(event) && (s.discardingKeys > 0 || typedAtAClosedWindow)) {
        TrackKeyboard(event);  // the keyboard state still sees the key go up
        return true;
    }
    if (queued) {
        s.outerKind = s.loopKind;
        s.outerPreprocessed = false;
        s.outerType = event->type();
        s.outerToWidget = receiver->isWidgetType();
        if (s.loopKind == LoopKind::Pump && event->type() != QEvent::DeferredDelete) {
            if (s.pumpDispatched >= s.pumpBudget && CanDefer(event)) {
                // Beyond the pump's budget: the event waits in the queue.
                s.pumpDeferred.emplace_back(receiver, event->clone());
                if (auto* d = QAbstractEventDispatcher::instance())
                    d->interrupt();
                return true;
            }
            ++s.pumpDispatched;
        }
    }
    TrackKeyboard(event);
    WatchActivation(receiver, event);

    if (s.outerKind == LoopKind::Pump) {
        // No shortcuts and no dialog navigation while a computation pumps.
        if (event->type() == QEvent::Shortcut)
            return true;
        if (event->type() == QEvent::KeyPress && IsDialogNavigationKey(receiver, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (s.outerKind == LoopKind::Main && s.modalDepth == 0 && !s.outerPreprocessed && s.sendingKeys == 0 &&
               event->type() == QEvent::KeyPress &&
               (queued || (s.notifyDepth == s.loopBaseDepth + 1 && s.outerType == QEvent::KeyPress && !s.outerToWidget))) {
        // A key the main loop took from the queue: sent to the widget, or
        // passed on to it by its native window.
        if (auto* w = qobject_cast<QWidget*>(receiver)) {
            s.outerPreprocessed = true;
            auto* k = static_cast<QKeyEvent*>(event);
            if (PreProcessKey(w, VirtualKeyFromQt(k->key()), ModifiersFromQt(k->modifiers())))
                return true;
        }
    }

    ++s.notifyDepth;
    bool result = false;
    try {
        result = QApplication::notify(receiver, event);
    } catch (...) {
        --s.notifyDepth;
        ++s.failuresPastTheHandlers;
        throw;
    }
    --s.notifyDepth;
    return result;
}

}  // namespace platform::detail
