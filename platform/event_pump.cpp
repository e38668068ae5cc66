#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/detail/app_state.h"

namespace platform {

std::uint32_t TickCountMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<std::uint32_t>(clock.elapsed());
}

int DispatchPendingMessages(int maxMessages)
{
    if (!QCoreApplication::instance() || maxMessages <= 0)
        return 0;
    detail::AppState& s = detail::State();
    const int savedBudget = s.pumpBudget;
    const int savedDispatched = s.pumpDispatched;
    auto savedDeferred = std::move(s.pumpDeferred);
    s.pumpDeferred.clear();
    s.pumpBudget = maxMessages;
    s.pumpDispatched = 0;
    {
        detail::LoopScope scope(detail::LoopKind::Pump);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const int dispatched = s.pumpDispatched;
    // What the budget left over goes back to the queue, in its order.
    auto deferred = std::move(s.pumpDeferred);
    s.pumpDeferred = std::move(savedDeferred);
    s.pumpBudget = savedBudget;
    s.pumpDispatched = savedDispatched;
    for (auto& [receiver, event] : deferred) {
        if (receiver)
            QCoreApplication::postEvent(receiver, event);
        else
            delete event;
    }
    return dispatched;
}

}  // namespace platform
