#pragma once
// State of the application object shared by the layer's parts (internal).

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace platform {
class BusyGuard;
class Window;
}

namespace platform::detail {

// A command handler on the way: whether its entry is refused while a
// computation runs, and whether it has pumped messages (and so is one).
struct RunningCommand {
    int id = 0;
    bool refused = false;
    bool busy = false;
    Window* window = nullptr;  // whose table it came from (none: the application's)
    int notifyDepth = 0;       // the event it runs in (AppState::notifyDepth)
};

// The kinds of loops that take events from the queue.
enum class LoopKind { Main, Modal, Pump };

struct AppState {
    int notifyDepth = 0;
    // The innermost loop and the notify depth at which it dispatches queued events.
    LoopKind loopKind = LoopKind::Main;
    int loopBaseDepth = 0;
    // Kind of the loop that delivered the outermost event now being handled.
    LoopKind outerKind = LoopKind::Main;
    bool outerPreprocessed = false;
    QEvent::Type outerType = QEvent::None;
    int sendingKeys = 0;  // keys the program sends itself skip the pre-processing
    int discardingKeys = 0;  // keys taken from the queue now go nowhere
    bool outerToWidget = false;

    // Message pump budget.
    int pumpBudget = 0;
    int pumpDispatched = 0;
    std::vector<std::pair<QPointer<QObject>, QEvent*>> pumpDeferred;

    int modalDepth = 0;
    int busyDepth = 0;
    // Calls waiting for the computation, and those whose computation ended,
    // run from the loop by idleTimer, all those due in one pass. Lists, so
    // that a call moves between them, and the guard's end hands them on,
    // without memory.
    std::list<std::function<void()>> whenIdle;
    std::list<std::function<void()>> idleDue;
    QPointer<QTimer> idleTimer;
    std::vector<RunningCommand> commandRuns;       // innermost last
    std::vector<BusyGuard*> commandRunGuards;      // one per run that has pumped
    // Runs are numbered as they start; the computation under way remembers
    // the window whose command made it (none: the application's, or a
    // computation no command started).
    long runNumber = 0;
    Window* computationStarter = nullptr;
    // The command the user gave that the work under way belongs to: the
    // outermost handler running now (a modal dialog's buttons belong to the
    // command that opened it), or a computation no command started (id 0).
    // Numbered as each begins.
    // Its command's dialog's caption (empty: not a dialog's), and the
    // caption of the first dialog whose button it took before its
    // computation began (a dialog it showed modally).
    long workNumber = 0;
    int workCommand = 0;
    std::string workCaption;
    std::string workDialogCaption;

    unsigned modifiers = 0;
    std::set<unsigned> keysDown;

    // Paints and layouts were left undone while the reserve was given back:
    // every window is painted anew once it is held again.
    bool repaintWhenMemoryReturns = false;
    // Exceptions that no handler answered and that crossed the toolkit's
    // dispatch (caught by notify).
    long failuresPastTheHandlers = 0;
    std::uint32_t lastReserveTry = 0;  // tick of the last try to take it again
    int memoryRetryTimer = 0;          // tries again while the windows wait
};

AppState& State();

// Enters a nested loop of the given kind for the lifetime of the object.
class LoopScope {
public:
    explicit LoopScope(LoopKind kind);
    ~LoopScope();
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

private:
    LoopKind savedKind_;
    int savedBase_;
};

// The application object: watches every event to count the pump's messages,
// keep the keyboard state and run the main loop's pre-processing
// (accelerators and the application's own key handling).
class ZelvoxApplication : public QApplication {
public:
    ZelvoxApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // No exception leaves here into the toolkit's loop: what escaped every
    // handler (a failure inside the toolkit itself) is said once and the
    // event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // A paint that ran out of memory: the windows wait and are painted anew
    // once the reserve can be had, as when the reserve was given back.
    void PaintWhenMemoryReturns() noexcept;

private:
    bool Deliver(QObject* receiver, QEvent* event);
};

// Keys through which a dialog moves the focus (Tab, Shift+Tab), closes
// (Escape) or presses its default button (Enter, but in a multi-line edit):
// the dialog acts on them, not the control that has the focus.
bool IsDialogNavigationKey(QObject* receiver, const QKeyEvent* k);

// Runs the main loop's key pre-processing; true when the key was consumed.
bool PreProcessKey(QWidget* target, unsigned key, unsigned modifiers);

}  // namespace platform::detail
