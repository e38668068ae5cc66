#include "platform/event_pump.h"

#include <time.h>

#include <QCoreApplication>
#include <QThread>

#include "platform/command_failure.h"
#include "platform/detail/app_state.h"
#include "platform/detail/closed_window_keys.h"
#include "platform/detail/command_chain.h"
#include "platform/detail/window_impl.h"

namespace platform {

std::uint32_t TickCountMs()
{
    // The coarse monotonic clock: its few milliseconds of resolution do for
    // ticks, and it reads in a fraction of the precise clock's time, which
    // counts where a copy or a loop asks the pump after every small block.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

bool OnInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int DispatchPendingMessages(int maxMessages)
{
    if (!QCoreApplication::instance() || maxMessages <= 0)
        return 0;
    // Without the reserve a paint or a layout that fails in the toolkit ends
    // the program: the queue waits until the reserve is held again.
    if (!MemoryAtHand())
        return 0;
    detail::AppState& s = detail::State();
    const int savedBudget = s.pumpBudget;
    const int savedDispatched = s.pumpDispatched;
    auto savedDeferred = std::move(s.pumpDeferred);
    s.pumpDeferred.clear();
    s.pumpBudget = maxMessages;
    s.pumpDispatched = 0;
    // Every event's failure is answered where it is delivered; one in the
    // toolkit's own work between them (memory that ran out there) ends only
    // this pump: the computation goes on and meets the shortage itself.
    try {
        // A command handler that pumps is a computation from now on.
        detail::MarkCommandRunBusy();
        detail::LoopScope scope(detail::LoopKind::Pump);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
    }
    const int dispatched = s.pumpDispatched;
    // What the budget left over goes back to the queue, in its order.
    auto deferred = std::move(s.pumpDeferred);
    s.pumpDeferred = std::move(savedDeferred);
    s.pumpBudget = savedBudget;
    s.pumpDispatched = savedDispatched;
    for (auto& [receiver, event] : deferred) {
        try {
            if (receiver)
                QCoreApplication::postEvent(receiver, event);
            else
                delete event;
        } catch (...) {
            delete event;
        }
    }
    return dispatched;
}

void DiscardWaitingKeys()
{
    if (!QCoreApplication::instance() || !OnInterfaceThread())
        return;
    detail::AppState& s = detail::State();
    ++s.discardingKeys;
    // The window system's events become the program's in a first pass and
    // are delivered in the next.
    for (int pass = 0; pass < 2; ++pass)
        DispatchPendingMessages(100);
    --s.discardingKeys;
}

void DiscardKeysTypedWithin(const Window& closing, std::uint32_t ms)
{
    if (!QCoreApplication::instance() || !OnInterfaceThread())
        return;
    QWidget* w = closing.Impl() ? closing.Impl()->widget.data() : nullptr;
    detail::WatchKeysAfterClose(w && w->isVisible() ? w->window() : nullptr, ms);
}

}  // namespace platform
