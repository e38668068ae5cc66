#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 1;
}

}  // namespace platform
